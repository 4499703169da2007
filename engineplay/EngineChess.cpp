#include "engineplay/EngineChess.h"

#include "core/chess/CoordinateMove.h"

namespace talvorn {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

bool ReadEngineMove(std::string_view& text, ChessMove& move)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // The view always ends where its zero-terminated text ends.
    const char* start = text.data() + i;
    const char* end = ParseCoordinateMove(start, move);
    if (end == start) return false;
    // Anything after the move in its word is ignored.
    size_t rest = static_cast<size_t>(end - text.data());
    while (rest < text.size() && !IsBlank(text[rest]))
        ++rest;
    text.remove_prefix(rest);
    return true;
}

void AppendCoordinateMove(std::wstring& text, ChessMove move) { FormatCoordinateMove(text, move); }

int CollectLegalMoves(const CPosition& position, ChessMove* moves)
{
    CPosition copy = position;
    ChessMove* end = copy.GenerateMoves(copy.GetSideToMove(), false, moves);
    return static_cast<int>(copy.FilterLegalMoves(moves, end) - moves);
}

void PlayMove(CPosition& position, ChessMove move)
{
    CMoveUndo undo;
    position.MakeMove(move, undo);
}

bool IsStandardStartPosition(const CPosition& position)
{
    CPosition start;
    start.SetStartPosition();
    return position == start;
}

std::wstring PositionToFen(const CPosition& position) { return position.WriteFEN(); }

int FindChessMove(const ChessMove* moves, int count, ChessMove move)
{
    for (int i = 0; i < count; ++i)
        if (moves[i] == move) return i;
    return -1;
}

} // namespace talvorn
