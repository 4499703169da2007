// The options the engine describes to the host and the effect of setting
// each of them.
#include <cstdlib>
#include <string>

#include "engines/quendra/EngineLifecycle.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/HashTable.h"
#include "engines/quendra/OpeningBook.h"
#include "engines/quendra/Strength.h"

namespace quendra {

namespace {

// The engine's option texts by their numbers; the two builds number them
// differently.
struct OptionText {
    int id;
    const char16_t* text;
};
constexpr OptionText kOptionTexts[] = {
    {100, u"Play Style"}, {101, u"Combinations"}, {102, u"Position Learning"},
    {107, u"Active"},     {108, u"Aggressive"},   {109, u"Solid"},
};
constexpr OptionText kOptionTexts121[] = {
    {101, u"Play Style"},   {102, u"Selectivity"},   {103, u"Pruning"},
    {104, u"Combinations"}, {105, u"Extend Search"}, {106, u"Position Learning"},
    {107, u"Active"},       {108, u"Aggressive"},    {109, u"Solid"},
};

std::u16string Text(int id)
{
    if constexpr (kVariant121) {
        for (const OptionText& t : kOptionTexts121)
            if (t.id == id) return t.text;
    } else {
        for (const OptionText& t : kOptionTexts)
            if (t.id == id) return t.text;
    }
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

void SetFlag(uint32_t flag, const std::string& value)
{
    if (value == "true") g_engine.engineFlags |= flag;
    if (value == "false") g_engine.engineFlags &= ~flag;
}

// "true" / "false" of a check option applied at once when ready, else kept
// in `pending` for IsReady; false when applying it failed.
bool SetCheckWhenReady(const std::string& value, bool (*apply)(bool), int& pending)
{
    if (value != "true" && value != "false") return true;
    if (g_engine.ready) return apply(value == "true");
    pending = value == "true" ? 1 : 0;
    return true;
}

// False when switching learning off could not write the learning file.
bool SetLearning(const std::string& value)
{
    return SetCheckWhenReady(value, ApplyPositionLearning, g_engine.pendingPositionLearning);
}

// "OwnBook": whether the engine plays moves from its own book; the host
// keeps the name out of the options it lists for the user.
constexpr const char16_t* kOwnBookLine = u"option name OwnBook type check default true";
constexpr int kLastOptionIndex = 9;

void SetOwnBookOption(const std::string& value)
{
    SetCheckWhenReady(
        value,
        [](bool on) {
            SetOwnBook(on);
            return true;
        },
        g_engine.pendingOwnBook);
}

bool DescribeOption121(int index, std::u16string* line)
{
    static constexpr const char16_t* kFixedLines[] = {
        u"option name Hash type spin min 1 max 2048 default 1",
        u"option name Clear Hash type button",
        u"option name MultiPV type spin min 1 max 127 default 1",
    };
    if (index < 0 || index > kLastOptionIndex) return false;
    switch (index) {
    case 0:
    case 1:
    case 2: *line = kFixedLines[index]; break;
    case 3:
        *line = u"option name " + Text(101) + u" type combo default " + Text(107) + u" var " + Text(107) + u" var " +
            Text(108) + u" var " + Text(109);
        break;
    case 4: *line = u"option name " + Text(102) + u" type spin min 0 max 7 default 7"; break;
    case 5: *line = u"option name " + Text(103) + u" type spin min 0 max 16 default 10"; break;
    case 6: *line = u"option name \"" + Text(104) + u"\" type check default false"; break;
    case 7: *line = u"option name \"" + Text(105) + u"\" type check default true"; break;
    case 8: *line = u"option name \"" + Text(106) + u"\" type check default true"; break;
    default: *line = kOwnBookLine; break;
    }
    return true;
}

// The options both builds name alike; false for any other name.
bool SetSharedOption(const std::string& name, const std::string& value)
{
    if (name == "MultiPV") {
        const long n = ReadNumber(value);
        if (n >= 1 && n <= 127) g_engine.multiPv = static_cast<int>(n);
    } else if (name == "Hash") {
        SetHash(ReadNumber(value));
    } else if (name == "Clear Hash") {
        if (g_engine.ready) ClearHashTables(0);
    } else if (name == "OwnBook") {
        SetOwnBookOption(value);
    } else {
        return false;
    }
    return true;
}

// 12.1's names, first match deciding; numbers out of range, and any text a
// check or combo option does not know, are ignored.
void SetOption121(const std::string& name, const std::string& value)
{
    if (SetSharedOption(name, value)) return;
    if (name == Utf8Of(Text(101))) {
        for (int style = 0; style < 3; ++style)
            if (value == Utf8Of(Text(107 + style))) {
                SetStyle(style);
                break;
            }
    } else if (name == Utf8Of(Text(102))) {
        const long n = ReadNumber(value);
        if (n >= 0 && n <= 7)
            g_engine.engineFlags =
                (g_engine.engineFlags & ~kFlagSelectivityMask) | (static_cast<uint32_t>(n) << kFlagSelectivityShift);
    } else if (name == Utf8Of(Text(103))) {
        const long n = ReadNumber(value);
        if (n >= 0 && n <= 16) g_engine.searchParameters[kPruningBaseParameter] = static_cast<int>(16 * n);
    } else if (name == Utf8Of(Text(104))) {
        SetFlag(kFlagCombinations, value);
    } else if (name == Utf8Of(Text(105))) {
        SetFlag(kFlagExtendSearch, value);
    } else if (name == Utf8Of(Text(106))) {
        SetLearning(value);
    }
}

} // namespace

bool DescribeEngineOption(int index, std::u16string* line)
{
    if constexpr (kVariant121) return DescribeOption121(index, line);
    static constexpr const char16_t* kFixedLines[] = {
        u"option name Hash type spin min 1 max 2048 default 1",
        u"option name Clear Hash type button",
        u"option name MultiPV type spin min 1 max 127 default 1",
        u"option name UCI_SearchMoves type check default true",
        u"option name UCI_LimitStrength type check default false",
        u"option name UCI_Elo type spin min 1000 max 2500 default 1800",
    };
    if (index < 0 || index > kLastOptionIndex) return false;
    if (index < 6) {
        *line = kFixedLines[index];
    } else if (index == 6) {
        *line = u"option name " + Text(100) + u" type combo default " + Text(107) + u" var " + Text(107) + u" var " +
            Text(108) + u" var " + Text(109);
    } else if (index == 7) {
        *line = u"option name \"" + Text(101) + u"\" type check default false";
    } else if (index == 8) {
        *line = u"option name \"" + Text(102) + u"\" type check default true";
    } else {
        *line = kOwnBookLine;
    }
    return true;
}

int SetEngineOption(const char16_t* name16, const char16_t* value16)
{
    std::string name, value;
    if (!ToUtf8(name16, &name) || !ToUtf8(value16, &value)) return 0;
    if constexpr (kVariant121) {
        SetOption121(name, value);
        return 1;
    }
    // The host saves what was learned when it closes, so it can tell the user
    // when the file could not be written; no option list describes this one.
    if (name == "Save Learning") return SaveWhatWasLearned() ? 1 : 0;
    if (SetSharedOption(name, value)) return 1;
    if (name == "UCI_Elo") {
        SetStrengthElo(static_cast<int>(ReadNumber(value)));
    } else if (name == "UCI_LimitStrength") {
        if (value == "true") LimitStrengthOn();
        if (value == "false") LimitStrengthOff();
    } else if (name == Utf8Of(Text(100))) {
        if (value == Utf8Of(Text(107))) SetStyle(0);
        if (value == Utf8Of(Text(108))) SetStyle(1);
        if (value == Utf8Of(Text(109))) SetStyle(2);
    } else if (name == Utf8Of(Text(101))) {
        SetFlag(kFlagCombinations, value);
    } else if (name == Utf8Of(Text(102))) {
        if (!SetLearning(value)) return 0;
    }
    return 1;
}

} // namespace quendra
