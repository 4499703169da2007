/*
 * Builds the coach's remark by formatting the move and setting it into a pattern from the string
 * tables, and builds the training result by adding score lines to a text.
 */
#include "dialogs/PlayDialogTexts.h"

#include "core/chess/MoveNode.h"
#include "core/chess/MoveTextFormatter.h"
#include "platform/ResourceReaders.h"

namespace talvorn {

namespace {

std::wstring FormatWithArgument(const std::wstring& pattern, const std::wstring& argument)
{
    std::wstring text = pattern;
    // Replaces the first "%s" only; a pattern without one comes back unchanged. Other percent
    // signs stay plain text.
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}

} // namespace

std::wstring PlayDialogText(const CResourceChain& chain, unsigned id)
{
    // With no string found, the remark becomes empty too, as there is no place to put the move.
    return FindResourceString(chain, id).value_or(std::wstring());
}

std::wstring CoachRemarkText(const CResourceChain& chain, const CMoveNode& node)
{
    RegisterNotationStrings();
    CMoveTextFormatter formatter;
    formatter.LoadPieceLetters();
    formatter.LoadSymbols();
    std::wstring move;
    formatter.FormatMove(node, move);
    return FormatWithArgument(PlayDialogText(chain, kStringCoachRemark), move);
}

std::wstring CoachRemarkText(const CResourceChain& chain, const CMoveNode& node, int ply)
{
    RegisterNotationStrings();
    CMoveTextFormatter formatter;
    formatter.LoadPieceLetters();
    formatter.LoadSymbols();
    std::wstring move;
    // Two plies share a move number: plies 23 and 24 both give 12.
    formatter.FormatMoveWithNumber(node, (ply + 1) / 2, move);
    return FormatWithArgument(PlayDialogText(chain, kStringCoachRemark), move);
}

std::wstring TrainingResultText(const std::wstring& text, const std::vector<CScorePart>& score)
{
    std::wstring result = text;
    // The line break precedes each value, so an empty score leaves the text unchanged.
    for (const CScorePart& part : score)
        result += L"\n" + std::to_wstring(part.value);
    return result;
}

} // namespace talvorn
