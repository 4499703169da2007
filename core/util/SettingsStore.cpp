/*
 * Keeps the settings in an ordered map from key to typed value and moves them to and from their
 * file form. The setters go through Entry, which makes a missing entry, while the getters go
 * through FindEntry and never add one. Load reads each entry whole through a bounded reader and
 * merges it only then, so a file cut short leaves no half-read entry. Save writes the layout that
 * Load reads, and the two must change together.
 */
#include "core/util/SettingsStore.h"

#include "core/util/BinaryStream.h"
#include "core/util/CodePage.h"
#include "core/util/StreamStrings.h"

#include <optional>

namespace talvorn {

namespace {

// Only the field the type code names is copied. An entry that held a text and was then set to 5
// still carries the text, but its copy has just the 5. An unknown type copies the code alone.
CSettingValue CopyOfValue(const CSettingValue& value)
{
    CSettingValue copy;
    copy.m_type = value.m_type;
    switch (value.m_type) {
    case CSettingValue::typeInt: copy.m_int = value.m_int; break;
    case CSettingValue::typeString: copy.m_text = value.m_text; break;
    case CSettingValue::typeBlob: copy.m_block = value.m_block; break;
    default: break;
    }
    return copy;
}

// Reads the settings file's pieces, refusing any that the data cuts short, so
// a damaged count or length never reads past the end or allocates more than
// the stream holds.
class CBoundedReader {
public:
    explicit CBoundedReader(CFile& stream) : m_stream(stream) { }

    // The check against the bytes left comes first, so a refused read consumes nothing.
    bool Bytes(void* buffer, size_t count)
    {
        return GetBytesLeft(m_stream) >= count && ReadExact(m_stream, buffer, count) == count;
    }

    std::optional<uint32_t> U32()
    {
        unsigned char bytes[4];
        if (!Bytes(bytes, 4)) return std::nullopt;
        // The lowest byte comes first: 01 02 00 00 gives 0x0201, or 513. The top byte is widened
        // before its shift because 0x80 or more shifted by 24 does not fit a signed int.
        return static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | static_cast<uint32_t>(bytes[3]) << 24;
    }

    // The word-length string form in UTF-8; the text ends at its first zero byte.
    std::optional<std::wstring> Text()
    {
        unsigned char lengthBytes[2];
        if (!Bytes(lengthBytes, 2)) return std::nullopt;
        std::string bytes(static_cast<size_t>(lengthBytes[0] | lengthBytes[1] << 8), '\0');
        if (!Bytes(bytes.data(), bytes.size())) return std::nullopt;
        // The stored length counts the closing zero, so "abc" arrives as 4 bytes and is cut to 3
        // here. A length of 0 gives an empty text.
        bytes.resize(bytes.find('\0') == std::string::npos ? bytes.size() : bytes.find('\0'));
        return CodePageToWide(bytes, kCodePageUtf8);
    }

    std::optional<SettingBlob> Block()
    {
        const std::optional<uint32_t> count = U32();
        // The count is checked before the vector is made, since the allocation would otherwise
        // follow whatever number the file holds.
        if (!count || *count > GetBytesLeft(m_stream)) return std::nullopt;
        SettingBlob block(*count);
        if (!Bytes(block.data(), block.size())) return std::nullopt;
        return block;
    }

private:
    CFile& m_stream;
};

} // namespace

CSettingsStore::CSettingsStore(const CSettingsStore& other) { *this = other; }

CSettingsStore& CSettingsStore::operator=(const CSettingsStore& other)
{
    // Without this test, assigning a store to itself would clear the entries it is about to copy.
    if (&other == this) return *this;
    m_entries.clear();
    for (const auto& [key, value] : other.m_entries)
        m_entries.emplace(key, CopyOfValue(value));
    return *this;
}

// A new entry starts as the integer 0 until the caller fills it. The reference stays good while
// other keys come and go, as map nodes do not move.
CSettingValue& CSettingsStore::Entry(std::wstring_view key)
{
    const auto found = m_entries.find(key);
    if (found != m_entries.end()) return found->second;
    return m_entries.emplace(std::wstring(key), CSettingValue()).first->second;
}

void CSettingsStore::SetInt(std::wstring_view key, int32_t value)
{
    CSettingValue& entry = Entry(key);
    entry.m_type = CSettingValue::typeInt;
    entry.m_int = value;
}

void CSettingsStore::SetString(std::wstring_view key, std::wstring_view text)
{
    CSettingValue& entry = Entry(key);
    entry.m_type = CSettingValue::typeString;
    entry.m_text = text;
}

void CSettingsStore::SetBlob(std::wstring_view key, const void* bytes, size_t count)
{
    CSettingValue& entry = Entry(key);
    entry.m_type = CSettingValue::typeBlob;
    const auto* begin = static_cast<const unsigned char*>(bytes);
    // A null pointer stores an empty block whatever count says.
    entry.m_block.assign(begin, begin + (bytes != nullptr ? count : 0));
}

// The default serves missing keys only. If a new key was set to the text "7", its integer field is
// still 0, so GetInt with default 5 returns 0.
int32_t CSettingsStore::GetInt(std::wstring_view key, int32_t defaultValue) const
{
    const CSettingValue* entry = FindEntry(key);
    return entry != nullptr ? entry->m_int : defaultValue;
}

bool CSettingsStore::GetBool(std::wstring_view key, bool defaultValue) const
{
    const CSettingValue* entry = FindEntry(key);
    return entry != nullptr ? entry->m_int != 0 : defaultValue;
}

// A missing key and an empty text look the same here; GetStringDefault can tell them apart through
// its default.
std::wstring CSettingsStore::GetString(std::wstring_view key) const
{
    const CSettingValue* entry = FindEntry(key);
    return entry != nullptr ? entry->m_text : std::wstring();
}

std::wstring CSettingsStore::GetStringDefault(std::wstring_view key, std::wstring_view defaultText) const
{
    const CSettingValue* entry = FindEntry(key);
    return entry != nullptr ? entry->m_text : std::wstring(defaultText);
}

const SettingBlob& CSettingsStore::GetBlob(std::wstring_view key) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const SettingBlob emptyBlock;
    const CSettingValue* entry = FindEntry(key);
    return entry != nullptr ? entry->m_block : emptyBlock;
}

// The pointer is good until the entry is removed or the store is cleared or assigned to.
const CSettingValue* CSettingsStore::FindEntry(std::wstring_view key) const
{
    const auto found = m_entries.find(key);
    return found != m_entries.end() ? &found->second : nullptr;
}

CSettingValue* CSettingsStore::FindEntry(std::wstring_view key)
{
    const auto found = m_entries.find(key);
    return found != m_entries.end() ? &found->second : nullptr;
}

void CSettingsStore::RemoveKey(std::wstring_view key)
{
    const auto found = m_entries.find(key);
    if (found != m_entries.end()) m_entries.erase(found);
}

void CSettingsStore::RemoveAll() { m_entries.clear(); }

// The visitor must not remove the entry it is being shown, as the loop still stands on it.
void CSettingsStore::ForEach(
    const std::function<void(const std::wstring& key, const CSettingValue& value)>& visit) const
{
    for (const auto& [key, value] : m_entries)
        visit(key, value);
}

bool CSettingsStore::Load(CFile& stream)
{
    CBoundedReader reader(stream);
    const std::optional<uint32_t> count = reader.U32();
    if (!count) return false;
    // A count that is negative as a signed number means no entries.
    if (static_cast<int32_t>(*count) <= 0) return true;
    // The count is not compared with the stream's size; a count that is too large ends at the
    // first read that fails.
    for (uint32_t i = 0; i < *count; ++i) {
        std::optional<std::wstring> key = reader.Text();
        signed char type = 0;
        if (!key || !reader.Bytes(&type, 1)) return false;

        // The value is gathered here and not in the map, so each early return below leaves the
        // store as the previous entry left it.
        CSettingValue read;
        read.m_type = type;
        switch (type) {
        case CSettingValue::typeInt: {
            const std::optional<uint32_t> value = reader.U32();
            if (!value) return false;
            read.m_int = static_cast<int32_t>(*value);
            break;
        }
        case CSettingValue::typeString: {
            std::optional<std::wstring> text = reader.Text();
            if (!text) return false;
            read.m_text = std::move(*text);
            break;
        }
        case CSettingValue::typeBlob: {
            std::optional<SettingBlob> block = reader.Block();
            if (!block) return false;
            read.m_block = std::move(*block);
            break;
        }
        default:
            // An unknown type carries no value bytes; the entry keeps its
            // fields and takes the code.
            break;
        }

        // A key that occurs twice in the file ends with its later value, because the second pass
        // finds the same entry.
        CSettingValue& entry = Entry(*key);
        // Drops the text or block of the old type, so that GetString or GetBlob does not return it
        // after the type changes. An old integer is not reset.
        if (entry.m_type == CSettingValue::typeString)
            entry.m_text.clear();
        else if (entry.m_type == CSettingValue::typeBlob)
            entry.m_block.clear();
        entry.m_type = read.m_type;
        switch (read.m_type) {
        case CSettingValue::typeInt: entry.m_int = read.m_int; break;
        case CSettingValue::typeString: entry.m_text = std::move(read.m_text); break;
        case CSettingValue::typeBlob: entry.m_block = std::move(read.m_block); break;
        default: break;
        }
    }
    return true;
}

void CSettingsStore::Save(CFile& stream) const
{
    // The map's key order fixes the order of the entries, so equal contents give the same sequence
    // in the file.
    WriteRaw32(stream, static_cast<uint32_t>(m_entries.size()));
    for (const auto& [key, value] : m_entries) {
        WriteWordLengthString(stream, key, kCodePageUtf8);
        // The file holds the low byte of the type code; the value written is
        // the one a reader of that byte expects.
        const signed char type = static_cast<signed char>(value.m_type & 0xFF);
        stream.Write(&type, 1);
        // Switching on the byte keeps value and code in step: a type of 258 has the low byte 2 and
        // is written as a block.
        switch (type) {
        case CSettingValue::typeInt: WriteRaw32(stream, static_cast<uint32_t>(value.m_int)); break;
        case CSettingValue::typeString: WriteWordLengthString(stream, value.m_text, kCodePageUtf8); break;
        case CSettingValue::typeBlob:
            WriteRaw32(stream, static_cast<uint32_t>(value.m_block.size()));
            stream.Write(value.m_block.data(), value.m_block.size());
            break;
        // No value bytes follow an unknown code, which matches what Load expects.
        default: break;
        }
    }
}

} // namespace talvorn
