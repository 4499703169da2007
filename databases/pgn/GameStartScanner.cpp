#include "databases/pgn/GameStartScanner.h"

#include <string_view>

namespace talvorn {

CGameStartScanner::CGameStartScanner(int unitBytes, bool bigEndian, uint64_t offset, bool atTextStart)
    : m_unitBytes(unitBytes), m_bigEndian(bigEndian), m_offset(offset)
{
    m_atTextStart = atTextStart;
    if (!atTextStart) {
        m_crCount = 0;
        m_lfCount = 0;
        m_lineStart = false;
        m_tailWordStart = false;
    }
}

int CGameStartScanner::MissingLineBreaks() const
{
    // An escape line at the end is ended, and an empty line follows it.
    if (m_escapeLine) return 2;
    if (m_lineStart && (m_crCount >= 2 || m_lfCount >= 2)) return 0;
    return m_lineStart && (m_crCount == 1 || m_lfCount == 1) ? 1 : 2;
}

bool CGameStartScanner::TailIsResult() const
{
    char bytes[8];
    for (int i = 0; i < m_tailLength; ++i)
        bytes[i] = static_cast<char>(m_tail >> (8 * (m_tailLength - 1 - i)));
    std::string_view tail(bytes, static_cast<size_t>(m_tailLength));
    while (!tail.empty() && tail.back() == ' ')
        tail.remove_suffix(1);
    // The tail holds at most the last 8 characters of the line's last word
    // run; a result must be the whole of its word.
    for (const std::string_view result : {"1-0", "0-1", "1/2-1/2", "*"}) {
        if (tail.size() < result.size() || tail.substr(tail.size() - result.size()) != result) continue;
        if (tail.size() > result.size()) return tail[tail.size() - result.size() - 1] == ' ';
        return m_tailWordStart;
    }
    return false;
}

inline void CGameStartScanner::Unit(uint32_t c, uint64_t offset, std::vector<uint64_t>& starts)
{
    const uint32_t previous = m_previous;
    m_previous = c;
    // A line that starts with "%" is an escape line, there for other
    // programs: it is passed over as if it were not there, its line break
    // with it, so that the lines around it keep their meaning.
    if (m_escapeLine) {
        if (c == '\n' || c == '\r') {
            m_escapeLine = false;
            m_swallowLineFeed = c == '\r';
        }
        return;
    }
    if (m_swallowLineFeed) {
        m_swallowLineFeed = false;
        if (c == '\n') return;
    }
    if (c == '%' && (previous == '\n' || previous == '\r' || m_atTextStart)) {
        m_escapeLine = true;
        m_atTextStart = false;
        return;
    }
    m_atTextStart = false;
    if (c == '\n' || c == '\r') {
        m_lastBreak = c == '\r' ? "\r" : previous == '\r' ? "\r\n" : "\n";
        if (!m_lineStart) m_afterResult = TailIsResult();
        (c == '\n' ? m_lfCount : m_crCount) += 1;
        m_lineStart = true;
        m_tail = 0;
        m_tailLength = 0;
        m_tailWordStart = true;
        return;
    }
    if (c == ' ' || c == '\t') {
        // Blanks keep the line-break counters: a line of blanks is empty.
        if (!m_lineStart && m_tailLength > 0 && TailBack() != ' ') PushTail(' '); // the word break
        return;
    }
    if (c == '[' && m_lineStart && (m_crCount >= 2 || m_lfCount >= 2 || m_afterResult)) starts.push_back(offset);
    m_crCount = 0;
    m_lfCount = 0;
    m_lineStart = false;
    m_afterResult = false;
    if (m_tailLength == 8) m_tailWordStart = false;
    PushTail(c < 128 ? static_cast<char>(c) : '?');
}

void CGameStartScanner::Feed(const uint8_t* bytes, size_t count, std::vector<uint64_t>& starts)
{
    if (m_unitBytes == 1) {
        for (size_t i = 0; i < count; ++i)
            Unit(bytes[i], m_offset + i, starts);
        m_offset += count;
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        m_pending[m_pendingCount++] = bytes[i];
        if (m_pendingCount < 2) continue;
        m_pendingCount = 0;
        const uint32_t unit = m_bigEndian ? (m_pending[0] << 8 | m_pending[1]) : (m_pending[1] << 8 | m_pending[0]);
        Unit(unit, m_offset + i - 1, starts);
    }
    m_offset += count;
}

} // namespace talvorn
