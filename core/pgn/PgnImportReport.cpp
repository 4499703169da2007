/*
 * Puts into words what went wrong with an imported game. DescribeImportProblem collects the
 * findings of the stream and the reader and joins them into one text, or returns nothing when
 * there are none. ImportReportLine then sets the game's number and players before that text, or
 * before the fixed one from DescribeRejectedGame. Everything is built from the arguments, with no
 * state kept between calls.
 */
#include "core/pgn/PgnImportReport.h"

#include "core/chess/SetupProblem.h"

#include <vector>

namespace talvorn {

namespace {

std::wstring MoveText(const PgnUnreadMove& move)
{
    return std::to_wstring(move.moveNumber) + (move.blackMove ? L"..." : L".") + move.text;
}

// How much of the game is kept when the reading ended before `move`.
std::wstring KeptUpTo(const PgnUnreadMove& move, bool movesKept)
{
    // Tested first, since a failure at White's move 1 would otherwise give "kept up to move 0".
    if (!movesKept) return L"kept without moves";
    if (move.blackMove) return L"kept up to White's move " + std::to_wstring(move.moveNumber);
    // When 4.Bxc7 fails, move 3 is the last complete one; when 4...Bxc7 fails, White's move 4
    // still stands.
    return L"kept up to move " + std::to_wstring(move.moveNumber - 1);
}

} // namespace

std::optional<std::wstring> DescribeImportProblem(const PgnStreamGame& streamed, const PgnGameParts& parts)
{
    // An unusable start leaves no moves, so this problem is reported alone.
    if (parts.badStart)
        return L"its start position cannot be used (" +
            (parts.startProblem.empty() ? std::wstring(kUnreadableFenProblem) : parts.startProblem) +
            L"); kept without moves";
    std::vector<std::wstring> problems;
    if (parts.firstUnresolved)
        problems.push_back(L"move " + MoveText(*parts.firstUnresolved) + L" cannot be played; " +
                           KeptUpTo(*parts.firstUnresolved, !parts.mainLine.IsEmpty()));
    if (!parts.cutVariations.empty()) {
        const PgnUnreadMove& first = parts.cutVariations.front();
        std::wstring cut = L"move " + MoveText(first);
        // Equal texts mean the variation fails at its very first move, so nothing of it remains.
        // This relies on `variation` having MoveText's format.
        if (MoveText(first) == first.variation)
            cut += L" of a variation cannot be played; the variation is left out";
        else
            cut += L" of the variation " + first.variation + L" cannot be played; the variation is " +
                KeptUpTo(first, true);
        // Only the first cut is described; three cuts add "(and 2 more variations cut)".
        if (parts.cutVariations.size() > 1)
            cut += L" (and " + std::to_wstring(parts.cutVariations.size() - 1) +
                (parts.cutVariations.size() == 2 ? L" more variation cut)" : L" more variations cut)");
        problems.push_back(std::move(cut));
    }
    if (streamed.cutShort) problems.push_back(L"its text cannot be read to its end; kept as far as it can be read");
    // Being cut off takes precedence over general damage, so an open comment is not reported
    // twice.
    if (streamed.cutOff)
        problems.push_back(L"its text is cut off inside a comment; kept as read, with the result *");
    else if (streamed.damaged)
        problems.push_back(L"a comment is left open or a text is too long; kept as read");
    if (problems.empty()) return std::nullopt;
    std::wstring text = problems.front();
    for (size_t i = 1; i < problems.size(); ++i)
        text += L"; " + problems[i];
    return text;
}

std::wstring DescribeRejectedGame() { return L"its text cannot be read; not kept"; }

std::wstring ImportReportLine(long long number, const std::wstring& white, const std::wstring& black,
                              const std::wstring& problem)
{
    std::wstring line = L"game " + std::to_wstring(number);
    // One missing name becomes "?"; with both missing the brackets go too.
    if (!white.empty() || !black.empty())
        line += L" (" + (white.empty() ? L"?" : white) + L" - " + (black.empty() ? L"?" : black) + L")";
    return line + L": " + problem;
}

} // namespace talvorn
