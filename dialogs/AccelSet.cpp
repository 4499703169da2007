/*
 * Turns keyboard shortcuts between their stored bytes, a list of records and readable text.
 * Loading tries the settings block first and falls back to the accelerator resource when that
 * yields no record; storing writes the list back in the same layout. The naming functions take
 * their words from the string table through the resource chain. Lookups walk the list from the
 * front, so the earliest matching record wins.
 */
#include "dialogs/AccelSet.h"

#include <cstdio>

namespace talvorn {
namespace {

// One record is a flags byte, a spare byte, then the key, the command and a spare word of two
// bytes each.
constexpr size_t kRecordSize = 8;

// Low byte first: the bytes 34 12 (hex) give 0x1234, whatever the byte order of the machine.
uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void PutWord(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

std::wstring String(const CResourceChain& chain, uint32_t id)
{
    return FindResourceString(chain, id).value_or(std::wstring());
}

std::wstring Formatted(const CResourceChain& chain, uint32_t id, unsigned n)
{
    std::wstring format = String(chain, id);
    if (format.empty()) return {};
    // The string itself is the format, so it may ask for no more than one unsigned number. The 16
    // extra characters leave room for its digits and the closing zero.
    std::vector<wchar_t> text(format.size() + 16);
    std::swprintf(text.data(), text.size(), format.c_str(), n);
    return text.data();
}

// Keys named by one string each.
struct NamedKey {
    unsigned key;
    uint32_t string;
};
constexpr NamedKey kNamedKeys[] = {
    {8, 4001},   {9, 4002},   {12, 4003},  {13, 4004},  {18, 4007},  {19, 4008},  {20, 4009},  {27, 4010},
    {32, 4011},  {33, 4012},  {34, 4013},  {35, 4014},  {36, 4015},  {37, 4016},  {38, 4017},  {39, 4018},
    {40, 4019},  {41, 4020},  {42, 4021},  {43, 4022},  {44, 4023},  {45, 4024},  {46, 4025},  {47, 4026},
    {106, 4037}, {107, 4030}, {108, 4031}, {109, 4032}, {110, 4033}, {111, 4034}, {144, 4035}, {145, 4036},
};

} // namespace

// Appends to the list without clearing it; LoadAccelSet empties it first.
void ParseAccelBlob(std::span<const unsigned char> blob, AccelList& list)
{
    if (blob.size() < 4) return;
    const uint32_t count = Word(blob.data()) | static_cast<uint32_t>(Word(blob.data() + 2)) << 16;
    // A block of 24 bytes has 20 after the count, which is 2 whole records; with a stored count of
    // 5, two are read and the last 4 bytes ignored.
    const size_t whole = (blob.size() - 4) / kRecordSize;
    const size_t records = std::min<size_t>(count, whole);
    for (size_t i = 0; i < records; ++i) {
        const unsigned char* p = blob.data() + 4 + i * kRecordSize;
        CAcceleratorRecord record;
        record.m_flags = static_cast<uint8_t>(p[0] & kAccelFlagMask);
        record.m_key = Word(p + 2);
        record.m_command = Word(p + 4);
        if (record.m_key != 0) list.push_back(record);
    }
}

std::vector<unsigned char> WriteAccelBlob(const AccelList& list)
{
    std::vector<unsigned char> out;
    const auto count = static_cast<uint32_t>(list.size());
    // The 32-bit count goes out as two words, low one first, matching how ParseAccelBlob joins
    // them.
    PutWord(out, count & 0xFFFF);
    PutWord(out, count >> 16);
    for (const CAcceleratorRecord& record : list) {
        out.push_back(record.m_flags);
        out.push_back(0);
        PutWord(out, record.m_key);
        PutWord(out, record.m_command);
        PutWord(out, 0);
    }
    return out;
}

void LoadDefaultAccelerators(const CResourceChain& chain, AccelList& list)
{
    for (const CAcceleratorRecord& record :
         ParseAcceleratorResource(chain.Find(RT_ACCELERATOR, kDefaultAcceleratorsId)))
        list.push_back(record);
}

void LoadAccelSet(const CSettingsStore& settings, const CResourceChain& chain, AccelList& list)
{
    list.clear();
    ParseAccelBlob(settings.GetBlob(kAccelSetKey), list);
    // An empty list stored by StoreAccelSet is a block with count 0, so it too comes back as the
    // default set.
    if (list.empty()) LoadDefaultAccelerators(chain, list);
}

void StoreAccelSet(CSettingsStore& settings, const AccelList& list)
{
    const std::vector<unsigned char> blob = WriteAccelBlob(list);
    settings.SetBlob(kAccelSetKey, blob.data(), blob.size());
}

bool IsSameAccelKey(const CAcceleratorRecord& a, const CAcceleratorRecord& b)
{
    // The mask is applied to both sides, so a record with the no-highlight bit matches one without
    // it.
    return a.m_key == b.m_key && (a.m_flags & ~FNOINVERT) == (b.m_flags & ~FNOINVERT);
}

int FindAccel(const AccelList& list, const CAcceleratorRecord& record)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (IsSameAccelKey(list[i], record)) return static_cast<int>(i);
    return -1;
}

std::wstring KeyName(unsigned virtualKey, const CResourceChain& chain)
{
    // Higher bits are dropped before the ranges are tested: 0x170 becomes 0x70, which is 112 and
    // named as function key 1.
    const unsigned key = virtualKey & 0xFF;
    if (key == 0) return {};
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::wstring(1, static_cast<wchar_t>(key));
    // The subtractions turn a code into the number on the key: 112 to 135 give 1 to 24, and below,
    // 96 to 105 give 0 to 9 and 193 to 198 give 1 to 6.
    if (key >= 112 && key <= 135) return Formatted(chain, 4027, key - 111);
    if (key >= 96 && key <= 105) return Formatted(chain, 4028, key - 96);
    if (key >= 193 && key <= 198) return Formatted(chain, 4029, key - 192);
    for (const NamedKey& named : kNamedKeys)
        if (named.key == key) return String(chain, named.string);
    // A key with no name of its own is shown by its code.
    return Formatted(chain, 4038, key);
}

std::wstring AccelText(const CAcceleratorRecord& record, const CResourceChain& chain)
{
    std::wstring text;
    if (record.m_flags & FALT) text += String(chain, 4000) + L"+";
    if (record.m_flags & FCONTROL) text += String(chain, 4006) + L"+";
    if (record.m_flags & FSHIFT) text += String(chain, 4005) + L"+";
    // Without the virtual-key flag m_key is a character, and looking it up as a key code would
    // name the wrong key.
    if (record.m_flags & FVIRTKEY)
        text += KeyName(record.m_key, chain);
    else
        text += static_cast<wchar_t>(record.m_key);
    return text;
}

std::wstring AccelListText(const AccelList& list, const CResourceChain& chain)
{
    std::wstring text;
    for (const CAcceleratorRecord& record : list) {
        if (!text.empty()) text += L", ";
        text += AccelText(record, chain);
    }
    return text;
}

unsigned FindCharacterCommand(const AccelList& list, wchar_t typed, bool control, bool alt)
{
    if (typed == 0) return 0;
    // Ctrl and Alt must match exactly: a shortcut for "+" alone is not found while Ctrl is held.
    const uint8_t modifiers = (control ? FCONTROL : 0) | (alt ? FALT : 0);
    for (const CAcceleratorRecord& record : list)
        if (!(record.m_flags & FVIRTKEY) && record.m_key == static_cast<unsigned>(typed) &&
            (record.m_flags & (FCONTROL | FALT)) == modifiers)
            return record.m_command;
    return 0;
}

} // namespace talvorn
