#include "databases/native/PlayerNameMatch.h"

#include "core/util/CodePage.h"
#include "core/util/TextUtilities.h"

#include <algorithm>
#include <mutex>

namespace talvorn {

namespace {

struct CaseClasses {
    std::array<uint8_t, 256> byClass{}; // the lowest byte of each byte's class
    std::array<uint8_t, 256> lowest{};
    std::array<uint8_t, 256> highest{};
};

// Single-byte code pages fold every byte's character; with UTF-8 as the
// system code page only ASCII letters fold (a character of several bytes
// compares by its bytes).
CaseClasses BuildCaseClasses(unsigned codePage)
{
    std::array<wchar_t, 256> folded{};
    for (int b = 0; b < 256; ++b) {
        wchar_t ch = static_cast<wchar_t>(b);
        if (codePage != kCodePageUtf8) {
            const std::wstring decoded = CodePageToWide(std::string(1, static_cast<char>(b)), codePage);
            if (decoded.size() == 1) ch = decoded[0];
        } else if (b >= 0x80) {
            ch = static_cast<wchar_t>(0x10000 + b); // a class of its own
        }
        folded[static_cast<size_t>(b)] = ch < 0x10000 ? FoldCase(ch) : ch;
    }
    CaseClasses classes;
    for (int b = 0; b < 256; ++b) {
        int low = b;
        int high = b;
        for (int c = 0; c < 256; ++c) {
            if (folded[static_cast<size_t>(c)] != folded[static_cast<size_t>(b)]) continue;
            low = std::min(low, c);
            high = std::max(high, c);
        }
        classes.byClass[static_cast<size_t>(b)] = static_cast<uint8_t>(low);
        classes.lowest[static_cast<size_t>(b)] = static_cast<uint8_t>(low);
        classes.highest[static_cast<size_t>(b)] = static_cast<uint8_t>(high);
    }
    return classes;
}

CaseClasses ClassesOfSystemCodePage()
{
    static std::mutex lock;
    static unsigned builtFor = 0;
    static CaseClasses classes;
    const std::lock_guard<std::mutex> guard(lock);
    const unsigned codePage = GetSystemAnsiCodePage();
    if (builtFor != codePage) {
        classes = BuildCaseClasses(codePage);
        builtFor = codePage;
    }
    return classes;
}

// The first n bytes of text (all of it when shorter) against bound.
int ComparePrefix(const std::string& text, const std::string& bound) { return text.compare(0, bound.size(), bound); }

} // namespace

CPlayerNameMatch::CPlayerNameMatch(const std::wstring& name)
{
    PlayerRecord key;
    key.SetFromName(name);
    m_last = key.m_last;
    m_first = key.m_first;
    const size_t comma = name.find(L',');
    m_wholeLast = comma != std::wstring::npos && comma != 0;
    const CaseClasses classes = ClassesOfSystemCodePage();
    m_class = classes.byClass;
    for (const char ch : m_last) {
        const auto byte = static_cast<uint8_t>(ch);
        m_lowest.push_back(static_cast<char>(classes.lowest[byte]));
        m_highest.push_back(static_cast<char>(classes.highest[byte]));
    }
}

bool CPlayerNameMatch::StartsWith(const std::string& stored, const std::string& key) const
{
    if (stored.size() < key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (m_class[static_cast<uint8_t>(stored[i])] != m_class[static_cast<uint8_t>(key[i])]) return false;
    }
    return true;
}

bool CPlayerNameMatch::Matches(const PlayerRecord& record) const
{
    if (m_wholeLast && record.m_last.size() != m_last.size()) return false;
    return StartsWith(record.m_last, m_last) && StartsWith(record.m_first, m_first);
}

bool CPlayerNameMatch::MayMatchBefore(const PlayerRecord& record) const { return record.m_last >= m_lowest; }

bool CPlayerNameMatch::MayMatchAfter(const PlayerRecord& record) const
{
    return ComparePrefix(record.m_last, m_highest) <= 0;
}

} // namespace talvorn
