/*
 * Holds the latest depth, current move and ponder move, and builds the status line from them. A
 * change is stored, its own piece of text is formatted, and Compose joins the three pieces. A new
 * width replaces the formats, so all pieces are formatted again. A best move only sets flags; the
 * old ponder move stays visible until TakeNewSearch is called.
 */
#include "views/EngineOutputModel.h"

#include "core/util/StringTable.h"
#include "engineplay/EngineChess.h"
#include "views/EngineNotifier.h"
#include "views/EngineTextFormat.h"
#include "views/EngineViewStrings.h"

#include <algorithm>

namespace talvorn {

CEngineStatusFormats ChooseEngineStatusFormats(int w)
{
    // Must come before the strings are loaded below.
    RegisterEngineViewStrings();
    CEngineStatusFormats formats;
    formats.m_ponder = L"[%s]";
    // Below 16 characters the second argument, the current move, is left out. At 30 it appears as
    // the bare move, and from 42 on with its number and the count of legal moves.
    formats.m_status = w < 16 ? L"%1 %3" : L"%1 %2 %3";
    const unsigned depth = w < 24 ? IdsDepthShort : w < 32 ? IdsDepthOnly : w < 42 ? IdsDepthNodes : IdsDepthWide;
    formats.m_depth = LoadResourceString(depth);
    if (w >= 42) formats.m_currentMove = L"% 5s (%d/%d)";
    return formats;
}

CEngineOutputModel::CEngineOutputModel()
{
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
    m_formats = ChooseEngineStatusFormats(0);
}

void CEngineOutputModel::SetWidthInChars(int widthInChars)
{
    m_formats = ChooseEngineStatusFormats(widthInChars);
    FormatCurrentMove();
    FormatDepth();
    FormatPonder();
    Compose();
}

bool CEngineOutputModel::OnDepth(int depth, int selectiveDepth, int64_t nodesPerSecond, bool engineOn)
{
    // Rounds to the nearest thousand: 1499 gives 1 and 1500 gives 2. The comparison below uses the
    // rounded value, so smaller changes in speed cause no new text.
    int64_t kilo = (nodesPerSecond + 500) / 1000;
    if (!engineOn) depth = selectiveDepth = 0, kilo = 0;
    if (depth == m_depth && selectiveDepth == m_selectiveDepth && kilo == m_kiloNodesPerSecond) return false;
    m_depth = depth;
    m_selectiveDepth = selectiveDepth;
    m_kiloNodesPerSecond = kilo;
    FormatDepth();
    Compose();
    return true;
}

bool CEngineOutputModel::OnCurrentMove(ChessMove move, int moveNumber, int legalMoveCount, const CPosition& searched)
{
    ChessMove legal[kMaxMoves];
    const int count = CollectLegalMoves(searched, legal);
    // A move that is not legal in the given position is refused before CompleteMoveNode would play
    // it there.
    if (move.IsNull() || std::find(legal, legal + count, move) == legal + count) return false;
    m_current = CompleteMoveNode(searched, move);
    m_currentNumber = moveNumber;
    m_currentLegalCount = legalMoveCount;
    FormatCurrentMove();
    Compose();
    return true;
}

void CEngineOutputModel::OnBestMove()
{
    m_newSearch = true;
    m_ponderClear = true;
}

bool CEngineOutputModel::OnPonderStarted(const CMoveNode& expected, bool analysing)
{
    if (analysing) return false;
    // Pondering has begun again, so the clearing that the best move asked for must not wipe the
    // new move.
    m_ponderClear = false;
    m_ponder = expected.IsNullMove() ? CMoveNode() : CMoveNode(expected);
    FormatPonder();
    Compose();
    return true;
}

void CEngineOutputModel::ClearPonder()
{
    m_ponder = CMoveNode();
    FormatPonder();
    Compose();
}

bool CEngineOutputModel::TakeNewSearch()
{
    // Taking the flag resets it, so one best move announces one new search however often this is
    // called.
    const bool newSearch = m_newSearch;
    m_newSearch = false;
    if (m_ponderClear) {
        m_ponderClear = false;
        ClearPonder();
    }
    return newSearch;
}

void CEngineOutputModel::Clear()
{
    m_depth = m_selectiveDepth = 0;
    m_kiloNodesPerSecond = 0;
    m_current = CMoveNode();
    m_ponder = CMoveNode();
    FormatDepth();
    FormatCurrentMove();
    FormatPonder();
    Compose();
}

void CEngineOutputModel::ShowEngineOff()
{
    Clear();
    // Set after Clear, because its Compose rewrites the status and resets the engine-off flag.
    m_status = LoadResourceString(IdsEngineOff);
    m_engineOff = true;
}

void CEngineOutputModel::FormatDepth()
{
    m_depthText.clear();
    if (m_depth == 0 && m_selectiveDepth == 0 && m_kiloNodesPerSecond == 0) return;
    // Depth 12 with selective depth 20 gives "12" and "/20"; a selective depth of 0 leaves no
    // slash.
    const std::wstring selective = m_selectiveDepth != 0 ? L"/" + std::to_wstring(m_selectiveDepth) : std::wstring();
    m_depthText = InsertArguments(m_formats.m_depth,
                                  {std::to_wstring(m_depth), selective, std::to_wstring(m_kiloNodesPerSecond)});
}

void CEngineOutputModel::FormatCurrentMove()
{
    m_currentText.clear();
    if (m_current.IsNullMove()) return;
    std::wstring move;
    m_formatter.FormatMove(m_current, move);
    m_currentText = m_formats.m_currentMove.empty()
        ? move
        : FormatText(m_formats.m_currentMove.c_str(), move.c_str(), m_currentNumber, m_currentLegalCount);
}

void CEngineOutputModel::FormatPonder()
{
    m_ponderText.clear();
    if (m_ponder.IsNullMove()) return;
    std::wstring move;
    m_formatter.FormatMove(m_ponder, move);
    m_ponderText = FormatText(m_formats.m_ponder.c_str(), move.c_str());
}

void CEngineOutputModel::Compose()
{
    // Composing replaces the engine-off text, so the flag goes with it.
    m_engineOff = false;
    m_status = InsertArguments(m_formats.m_status, {m_depthText, m_currentText, m_ponderText});
}

} // namespace talvorn
