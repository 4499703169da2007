#include "core/pgn/PgnImportReport.h"

#include "core/chess/SetupProblem.h"

namespace talvorn {

namespace {

std::wstring MoveText(const PgnUnreadMove& move)
{
    return std::to_wstring(move.moveNumber) + (move.blackMove ? L"..." : L".") + move.text;
}

// How much of the game is kept when the reading ended before `move`.
std::wstring KeptUpTo(const PgnUnreadMove& move, bool movesKept)
{
    if (!movesKept) return L"kept without moves";
    if (move.blackMove) return L"kept up to White's move " + std::to_wstring(move.moveNumber);
    return L"kept up to move " + std::to_wstring(move.moveNumber - 1);
}

} // namespace

std::optional<std::wstring> DescribeImportProblem(const PgnStreamGame& streamed, const PgnGameParts& parts)
{
    if (parts.badStart)
        return L"its start position cannot be used (" +
            (parts.startProblem.empty() ? std::wstring(kUnreadableFenProblem) : parts.startProblem) +
            L"); kept without moves";
    const bool movesKept = !parts.mainLine.IsEmpty();
    if (parts.firstUnresolved)
        return L"move " + MoveText(*parts.firstUnresolved) + L" cannot be played; " +
            KeptUpTo(*parts.firstUnresolved, movesKept);
    if (streamed.cutShort) return L"its text cannot be read to its end; kept as far as it can be read";
    if (streamed.damaged) return L"a comment is left open or a text is too long; kept as read";
    return std::nullopt;
}

std::wstring DescribeRejectedGame() { return L"its text cannot be read; not kept"; }

std::wstring ImportReportLine(long long number, const std::wstring& white, const std::wstring& black,
                              const std::wstring& problem)
{
    std::wstring line = L"game " + std::to_wstring(number);
    if (!white.empty() || !black.empty())
        line += L" (" + (white.empty() ? L"?" : white) + L" - " + (black.empty() ? L"?" : black) + L")";
    return line + L": " + problem;
}

} // namespace talvorn
