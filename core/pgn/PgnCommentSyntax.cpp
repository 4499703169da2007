#include "core/pgn/PgnCommentSyntax.h"

#include "core/pgn/PgnCommentCommands.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace talvorn {

namespace {

bool IsCommandSpace(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }

std::wstring_view TrimCommandText(std::wstring_view text)
{
    while (!text.empty() && IsCommandSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsCommandSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

size_t SkipCommandSpace(std::wstring_view text, size_t pos)
{
    while (pos < text.size() && IsCommandSpace(text[pos]))
        ++pos;
    return pos;
}

// The text between the quotes of a quoted argument; a doubled double quote
// stands for one (the writer doubles them, so that the quotes stay paired).
std::wstring Unquote(std::wstring_view quoted)
{
    std::wstring text;
    text.reserve(quoted.size());
    for (size_t i = 0; i < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == L'"' && i + 1 < quoted.size() && quoted[i + 1] == L'"') ++i;
    }
    return text;
}

// Reads up to the first "," or "]" outside double quotes, or the end.
std::wstring ReadCommandArgument(std::wstring_view text, size_t& pos)
{
    pos = SkipCommandSpace(text, pos);
    const size_t start = pos;
    bool quoted = false;
    while (pos < text.size()) {
        const wchar_t c = text[pos];
        if (c == L'"')
            quoted = !quoted;
        else if (!quoted && (c == L',' || c == L']'))
            break;
        ++pos;
    }
    std::wstring_view raw = text.substr(start, pos - start);
    if (raw.size() >= 2 && raw.front() == L'"' && raw.back() == L'"') return Unquote(raw.substr(1, raw.size() - 2));
    return std::wstring(TrimCommandText(raw));
}

} // namespace

// Where the command starting at each position of a text ends, for all
// positions at once, found from the text's end backwards. Reading a command
// is a walk that switches between outside and inside double quotes and
// ends at a "]" outside them (or at a final ","): its end from a position
// and a state is the end from the next position, so one pass finds them all.
class CommentCommandFinder::Ends {
public:
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    explicit Ends(std::wstring_view text) : m_text(text)
    {
        const size_t n = text.size();
        m_outside.assign(n + 1, kNone);
        m_nameEnd.assign(n + 1, static_cast<uint32_t>(n));
        m_nextNonSpace.assign(n + 1, static_cast<uint32_t>(n));
        // The end from the next position inside quotes; only the outside
        // ends are looked up later.
        uint32_t inside = kNone;
        for (size_t i = n; i-- > 0;) {
            const wchar_t c = text[i];
            const auto at = static_cast<uint32_t>(i);
            m_nameEnd[i] = IsCommandSpace(c) || c == L']' ? at : m_nameEnd[i + 1];
            m_nextNonSpace[i] = IsCommandSpace(c) ? m_nextNonSpace[i + 1] : at;
            if (c == L'"') {
                m_outside[i] = std::exchange(inside, m_outside[i + 1]);
            } else {
                if (c == L']')
                    m_outside[i] = at + 1;
                else if (c == L',' && i + 1 == n)
                    m_outside[i] = static_cast<uint32_t>(n);
                else
                    m_outside[i] = m_outside[i + 1];
            }
        }
    }

    // The end of the command whose "[%" ends just before `start`; kNone
    // when it is not complete (ParseCommentCommand's rules).
    uint32_t EndOf(size_t start) const
    {
        const size_t nameEnd = m_nameEnd[start];
        if (nameEnd == start) return kNone;
        const size_t pos = m_nextNonSpace[nameEnd];
        if (pos >= m_text.size()) return kNone;
        if (m_text[pos] == L']') return static_cast<uint32_t>(pos + 1);
        return m_outside[pos];
    }

private:
    std::wstring_view m_text;
    std::vector<uint32_t> m_outside;
    std::vector<uint32_t> m_nameEnd;
    std::vector<uint32_t> m_nextNonSpace;
};

bool ParseCommentCommand(std::wstring_view text, size_t start, CommentCommand& command, size_t& end)
{
    size_t pos = start;
    while (pos < text.size() && !IsCommandSpace(text[pos]) && text[pos] != L']')
        ++pos;
    command.name.assign(TrimCommandText(text.substr(start, pos - start)));
    command.arguments.clear();
    if (command.name.empty()) return false;
    pos = SkipCommandSpace(text, pos);
    if (pos >= text.size()) return false;
    if (text[pos] == L']') {
        end = pos + 1;
        return true;
    }
    for (;;) {
        std::wstring argument = ReadCommandArgument(text, pos);
        if (pos >= text.size()) return false;
        command.arguments.push_back(std::move(argument));
        if (text[pos] == L']') {
            end = pos + 1;
            return true;
        }
        ++pos; // the ","
        if (pos >= text.size()) {
            end = pos;
            return true;
        }
    }
}

CommentCommandFinder::CommentCommandFinder(std::wstring_view text) : m_text(text) { }

CommentCommandFinder::~CommentCommandFinder() = default;

bool CommentCommandFinder::Read(size_t start, CommentCommand& command, size_t& end)
{
    if (m_ends && m_ends->EndOf(start) == Ends::kNone) return false;
    if (ParseCommentCommand(m_text, start, command, end)) return true;
    if (!m_ends) m_ends = std::make_unique<Ends>(m_text);
    return false;
}

} // namespace talvorn
