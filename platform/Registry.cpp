/*
 * Keeps a registry of keys and values in memory and reads and writes it as UTF-8 text, with [key]
 * sections above name=value lines. The tree is stored flat: m_keys maps a normalised, case-folded
 * full path to a Key holding the path as first spelled and its values, so subkeys are found by
 * path prefix. Lookups and changes fold their arguments the same way and work under m_mutex.
 * Loading replaces the whole content, and changes reach a file only through Save.
 */
#include "platform/Registry.h"

#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <set>

namespace talvorn {

namespace {

std::wstring_view Trim(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t' || text.front() == L'\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == L'\r'))
        text.remove_suffix(1);
    return text;
}

// Reads a quoted text at the start of `text`; on success removes it (with its
// quotes) from `text`.
std::optional<std::wstring> ReadQuoted(std::wstring_view& text)
{
    if (text.empty() || text.front() != L'"') return std::nullopt;
    std::wstring result;
    for (size_t i = 1; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'"') {
            text.remove_prefix(i + 1);
            return result;
        }
        // The character after a backslash stands for itself unless it is n, r or t, which covers
        // \" and \\. A backslash at the very end is kept as text, but then the closing quote is
        // missing and the read fails with `text` unchanged.
        if (c == L'\\' && i + 1 < text.size()) {
            c = text[++i];
            switch (c) {
            case L'n': c = L'\n'; break;
            case L'r': c = L'\r'; break;
            case L't': c = L'\t'; break;
            default: break;
            }
        }
        result += c;
    }
    return std::nullopt;
}

// The inverse of ReadQuoted. Line breaks have to be escaped because LoadFromText splits the text
// at newlines before it looks at quotes.
std::wstring Quote(const std::wstring& text)
{
    std::wstring result = L"\"";
    for (wchar_t c : text) {
        switch (c) {
        case L'"': result += L"\\\""; break;
        case L'\\': result += L"\\\\"; break;
        case L'\n': result += L"\\n"; break;
        case L'\r': result += L"\\r"; break;
        case L'\t': result += L"\\t"; break;
        default: result += c;
        }
    }
    return result + L'"';
}

std::optional<uint32_t> ParseHex(std::wstring_view text)
{
    // Eight digits fill 32 bits, so this limit keeps value from overflowing. "1f" gives 1 * 16 +
    // 15 = 31.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (wchar_t c : text) {
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

} // namespace

CRegistry& CRegistry::Program()
{
    // Built once, on the first call, and never deleted, so the reference stays good while other
    // static objects are destroyed at exit.
    static CRegistry* registry = [] {
        auto* created = new CRegistry;
        try {
            created->Load(GetProgramFolder() + L"/" + kRegistryFileName);
        } catch (const CException&) {
            // An unreadable registry behaves as an empty one.
        }
        return created;
    }();
    return *registry;
}

// Lowers A to Z only; other letters keep their case and stay distinct. The length does not change,
// and GetSubKeyNames depends on that when it uses the length of a folded prefix as an offset into
// the original path.
std::wstring CRegistry::Fold(std::wstring_view text)
{
    std::wstring result(text);
    for (auto& c : result)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return result;
}

std::wstring CRegistry::Normalise(std::wstring_view key)
{
    std::wstring result;
    for (wchar_t c : key) {
        // Drops leading and doubled backslashes, and the loop below drops trailing ones: "\A\\B\"
        // becomes "A\B". Different spellings of a path thus meet in one map entry.
        if (c == L'\\' && (result.empty() || result.back() == L'\\')) continue;
        result += c;
    }
    while (!result.empty() && result.back() == L'\\')
        result.pop_back();
    return result;
}

bool CRegistry::Load(const std::wstring& path)
{
    CFile file;
    int error = 0;
    if (!file.TryOpen(path, CFile::modeRead, &error)) {
        // A missing file counts as an empty registry. Any other error is raised before the stored
        // keys are touched.
        if (error == ENOENT) {
            Clear();
            return false;
        }
        CFileException::ThrowErrno(error, path);
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    // Cut to the bytes that were really read, so no zero padding reaches the parser.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    LoadFromText(bytes);
    return true;
}

void CRegistry::Save(const std::wstring& path) const
{
    // The text is a finished snapshot, so the lock is not held while the file is written.
    const std::string text = SaveToText();
    ReplaceFileAtomically(path, [&](CFile& file) { file.Write(text.data(), text.size()); });
}

void CRegistry::LoadFromText(std::string_view utf8)
{
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    const std::wstring text = Utf8ToWide(utf8);
    std::lock_guard lock(m_mutex);
    m_keys.clear();
    Key* current = nullptr;
    size_t start = 0;
    // A last line without a newline ends at the text's size; start then becomes size + 1 and the
    // loop stops. A line that cannot be parsed is skipped by itself and the rest is still read.
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line = Trim(std::wstring_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == L';' || line.front() == L'#') continue;
        if (line.front() == L'[') {
            // Reset before the header is checked, so values below a malformed header are dropped
            // and not added to the key before it.
            current = nullptr;
            if (line.back() != L']') continue;
            const std::wstring path = Normalise(line.substr(1, line.size() - 2));
            if (path.empty()) continue;
            // A section that appears twice adds to the same key, which keeps the first spelling of
            // its path.
            Key& key = m_keys[Fold(path)];
            if (key.m_path.empty()) key.m_path = path;
            current = &key;
            continue;
        }
        if (current == nullptr) continue;
        std::wstring name;
        // "@" leaves name empty: the key's unnamed value, which SaveToText writes back as "@".
        if (line.front() == L'@') {
            line.remove_prefix(1);
        } else {
            auto quoted = ReadQuoted(line);
            if (!quoted) continue;
            name = std::move(*quoted);
        }
        line = Trim(line);
        if (line.empty() || line.front() != L'=') continue;
        line = Trim(line.substr(1));
        Value value;
        if (auto quoted = ReadQuoted(line)) {
            // Any text after the closing quote makes the whole line invalid.
            if (!Trim(line).empty()) continue;
            value = std::move(*quoted);
        } else if (line.substr(0, 6) == L"dword:") {
            auto number = ParseHex(line.substr(6));
            if (!number) continue;
            value = *number;
        } else {
            continue;
        }
        // Of two lines with the same folded name the later one wins, with its own spelling of the
        // name.
        current->m_values[Fold(name)] = {name, std::move(value)};
    }
}

void CRegistry::ForEachValue(
    const std::function<void(const std::wstring& key, const std::wstring& name, const Value& value)>& visit) const
{
    // Held during the visits too, so a slow visitor delays other threads that need the registry.
    std::lock_guard lock(m_mutex);
    for (const auto& [folded, key] : m_keys)
        for (const auto& [foldedName, entry] : key.m_values)
            visit(key.m_path, entry.first, entry.second);
}

std::string CRegistry::SaveToText() const
{
    std::lock_guard lock(m_mutex);
    std::wstring text;
    for (const auto& [folded, key] : m_keys) {
        text += L'[' + key.m_path + L"]\n";
        for (const auto& [foldedName, entry] : key.m_values) {
            const auto& [name, value] = entry;
            text += name.empty() ? std::wstring(L"@") : Quote(name);
            text += L'=';
            if (const auto* s = std::get_if<std::wstring>(&value)) {
                text += Quote(*s);
            } else {
                wchar_t hex[16];
                // Padded to eight digits, the most ParseHex accepts: 31 is written as
                // dword:0000001f. These 14 characters and the terminator fit into hex.
                swprintf(hex, 16, L"dword:%08x", static_cast<unsigned>(std::get<uint32_t>(value)));
                text += hex;
            }
            text += L'\n';
        }
    }
    return WideToUtf8(text);
}

bool CRegistry::KeyExists(const std::wstring& key) const
{
    const std::wstring folded = Fold(Normalise(key));
    if (folded.empty()) return false;
    std::lock_guard lock(m_mutex);
    auto it = m_keys.lower_bound(folded);
    if (it == m_keys.end()) return false;
    return it->first == folded || it->first.starts_with(folded + L'\\');
}

std::vector<std::wstring> CRegistry::GetSubKeyNames(const std::wstring& key) const
{
    const std::wstring prefix = Fold(Normalise(key)) + L'\\';
    std::vector<std::wstring> names;
    std::set<std::wstring> seen;
    std::lock_guard lock(m_mutex);
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.starts_with(prefix); ++it) {
        const std::wstring& path = it->second.m_path;
        // Takes the one path part after the prefix. For "Software" the prefix is 9 characters
        // long, so "Software\App\Recent" gives the characters from 9 up to the backslash at 12,
        // "App". Deeper keys repeat that name, and `seen` lets it through once whatever its case.
        const size_t end = path.find(L'\\', prefix.size());
        std::wstring name =
            path.substr(prefix.size(), end == std::wstring::npos ? std::wstring::npos : end - prefix.size());
        if (seen.insert(Fold(name)).second) names.push_back(std::move(name));
    }
    // Compares the original spelling by character code, so "Zeta" comes before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<CRegistry::Value> CRegistry::GetValue(const std::wstring& key, const std::wstring& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(Fold(Normalise(key)));
    if (it == m_keys.end()) return std::nullopt;
    auto value = it->second.m_values.find(Fold(name));
    if (value == it->second.m_values.end()) return std::nullopt;
    return value->second.second;
}

std::optional<std::wstring> CRegistry::GetString(const std::wstring& key, const std::wstring& name) const
{
    auto value = GetValue(key, name);
    // Nothing is converted: a number stored under this name gives the same empty result as a
    // missing value.
    if (!value || !std::holds_alternative<std::wstring>(*value)) return std::nullopt;
    return std::get<std::wstring>(*value);
}

std::optional<uint32_t> CRegistry::GetDword(const std::wstring& key, const std::wstring& name) const
{
    auto value = GetValue(key, name);
    if (!value || !std::holds_alternative<uint32_t>(*value)) return std::nullopt;
    return std::get<uint32_t>(*value);
}

// Finds or creates the key for the setters. The caller must already hold m_mutex. A path of
// nothing but backslashes normalises to empty and throws, so no key with an empty path is stored.
CRegistry::Key& CRegistry::TouchKey(const std::wstring& key)
{
    const std::wstring path = Normalise(key);
    if (path.empty()) throw CInvalidArgException(L"empty registry key");
    Key& entry = m_keys[Fold(path)];
    if (entry.m_path.empty()) entry.m_path = path;
    return entry;
}

void CRegistry::CreateKey(const std::wstring& key)
{
    std::lock_guard lock(m_mutex);
    TouchKey(key);
}

void CRegistry::SetString(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    std::lock_guard lock(m_mutex);
    // Replaces a value of either type, and the name's spelling with it.
    TouchKey(key).m_values[Fold(name)] = {name, value};
}

void CRegistry::SetDword(const std::wstring& key, const std::wstring& name, uint32_t value)
{
    std::lock_guard lock(m_mutex);
    TouchKey(key).m_values[Fold(name)] = {name, value};
}

void CRegistry::DeleteValue(const std::wstring& key, const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    auto it = m_keys.find(Fold(Normalise(key)));
    // The key stays, even when its last value is gone; a missing key or value is ignored.
    if (it != m_keys.end()) it->second.m_values.erase(Fold(name));
}

void CRegistry::DeleteKey(const std::wstring& key)
{
    const std::wstring folded = Fold(Normalise(key));
    if (folded.empty()) return;
    std::lock_guard lock(m_mutex);
    // The key and its subkeys are erased separately, since a key such as "app data" can sort
    // between "app" and "app\x". The backslash in the prefix keeps "application" when "app" is
    // deleted.
    m_keys.erase(folded);
    const std::wstring prefix = folded + L'\\';
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.starts_with(prefix);)
        it = m_keys.erase(it);
}

void CRegistry::Clear()
{
    std::lock_guard lock(m_mutex);
    m_keys.clear();
}

} // namespace talvorn
