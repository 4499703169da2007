// The options the engine describes to the host and the effect of setting
// each of them.
#include <cstdlib>
#include <string>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/Strength.h"

namespace quendra {

namespace {

// The engine's option texts by their numbers.
struct OptionText {
    int id;
    const char16_t* text;
};
constexpr OptionText kOptionTexts[] = {
    {100, u"Play Style"}, {101, u"Combinations"}, {102, u"Position Learning"},
    {107, u"Active"},     {108, u"Aggressive"},   {109, u"Solid"},
};

std::u16string Text(int id)
{
    for (const OptionText& t : kOptionTexts)
        if (t.id == id) return t.text;
    return {};
}

constexpr size_t kMaxOptionTextBytes = 80;

// UTF-16 to UTF-8 within the byte limit; false when it does not fit or is
// not well-formed.
bool ToUtf8(const char16_t* text, std::string* out)
{
    out->clear();
    if (!text) return false;
    for (const char16_t* p = text; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (p[1] < 0xDC00 || p[1] > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (c >> 6)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (c >> 12)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (c >> 18)));
            out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        if (out->size() >= kMaxOptionTextBytes) return false;
    }
    return true;
}

std::string Utf8Of(const std::u16string& text)
{
    std::string out;
    ToUtf8(text.c_str(), &out);
    return out;
}

// Leading decimal digits with an optional sign; text that is no number reads as 0.
long ReadNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

void SetHash(long megabytes)
{
    if (megabytes < 1 || megabytes > 2048) return;
    const int kilobytes = static_cast<int>(megabytes) * 1024;
    if (!g_engine.ready) {
        g_engine.pendingHashKB = kilobytes;
        return;
    }
    if (kilobytes != g_hash.sizeKB) ResizeHashTables(kilobytes);
}

void SetStyle(int style)
{
    g_engine.engineFlags = (g_engine.engineFlags & ~kFlagStyleMask) | (static_cast<uint32_t>(style) << kFlagStyleShift);
    g_engine.searchFlags = (g_engine.searchFlags & ~kFlagStyleMask) | (static_cast<uint32_t>(style) << kFlagStyleShift);
}

} // namespace

bool DescribeEngineOption(int index, std::u16string* line)
{
    static constexpr const char16_t* kFixedLines[] = {
        u"option name Hash type spin min 1 max 2048 default 1",
        u"option name Clear Hash type button",
        u"option name MultiPV type spin min 1 max 127 default 1",
        u"option name UCI_SearchMoves type check default true",
        u"option name UCI_LimitStrength type check default false",
        u"option name UCI_Elo type spin min 1000 max 2500 default 1800",
    };
    if (index < 0 || index > 8) return false;
    if (index < 6) {
        *line = kFixedLines[index];
    } else if (index == 6) {
        *line = u"option name " + Text(100) + u" type combo default " + Text(107) + u" var " + Text(107) + u" var " +
            Text(108) + u" var " + Text(109);
    } else if (index == 7) {
        *line = u"option name \"" + Text(101) + u"\" type check default false";
    } else {
        *line = u"option name \"" + Text(102) + u"\" type check default true";
    }
    return true;
}

int SetEngineOption(const char16_t* name16, const char16_t* value16)
{
    std::string name, value;
    if (!ToUtf8(name16, &name) || !ToUtf8(value16, &value)) return 0;
    if (name == "MultiPV") {
        const long n = ReadNumber(value);
        if (n >= 1 && n <= 127) g_engine.multiPv = static_cast<int>(n);
    } else if (name == "Hash") {
        SetHash(ReadNumber(value));
    } else if (name == "Clear Hash") {
        if (g_engine.ready) ClearHashTables(0);
    } else if (name == "UCI_Elo") {
        SetStrengthElo(static_cast<int>(ReadNumber(value)));
    } else if (name == "UCI_LimitStrength") {
        if (value == "true") LimitStrengthOn();
        if (value == "false") LimitStrengthOff();
    } else if (name == Utf8Of(Text(100))) {
        if (value == Utf8Of(Text(107))) SetStyle(0);
        if (value == Utf8Of(Text(108))) SetStyle(1);
        if (value == Utf8Of(Text(109))) SetStyle(2);
    } else if (name == Utf8Of(Text(101))) {
        if (value == "true") g_engine.engineFlags |= kFlagCombinations;
        if (value == "false") g_engine.engineFlags &= ~kFlagCombinations;
    } else if (name == Utf8Of(Text(102))) {
        if (value == "true" || value == "false") {
            if (g_engine.ready)
                ApplyPositionLearning(value == "true");
            else
                g_engine.pendingPositionLearning = value == "true" ? 1 : 0;
        }
    }
    return 1;
}

} // namespace quendra
