#pragma once
// A chess position held by value: the board, the state fields, derived tables
// that the rules read instead of scanning the board, and the placement keys
// with the key history that the repetition rule needs.

#include "core/chess/ChessMove.h"
#include "core/chess/GameResult.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

class CMoveNode;

// The six leading fields of a position: the form in which a position crosses
// threads.
struct PositionSetup {
    uint8_t board[64] = {};
    int32_t enPassantFile = kNoEnPassant;
    int32_t sideToMove = 0;
    int32_t castling = 0;
    int32_t reversiblePlies = 0;
    int32_t moveNumber = 1;
};

// What the notation needs to know about a move in the position before it.
struct MoveNotationInfo {
    uint8_t piece = 0;
    uint8_t promotion = 0;
    bool capture = false;
    bool kingSideCastling = false;
    bool queenSideCastling = false;
    bool showFromFile = false;
    bool showFromRank = false;
};

class CPosition {
public:
    static constexpr int kHistorySize = 600;

    CPosition();
    explicit CPosition(const PositionSetup& setup);
    explicit CPosition(std::wstring_view fen);
    CPosition(const CPosition& other);
    CPosition& operator=(const CPosition& other);

    // Equal placement, side to move, en-passant file and castling rights; the
    // counters are not compared.
    bool operator==(const CPosition& other) const;

    void SetStartPosition();
    bool SetFromSetup(const PositionSetup& setup);
    PositionSetup GetSetup() const;
    // Rebuilds the derived tables and keys after the board or the state
    // fields were written directly; clears the used key history.
    void UpdateDerived();

    std::wstring WriteFEN() const;
    // Parses FEN text. Fields missing at the end of the text take their
    // defaults (White to move, no castling, no en passant, counters 0 and 1).
    // On a syntax error returns false and leaves the position unusable.
    bool ReadFEN(std::wstring_view text);
    void FixUpRights();
    bool IsValidSetup() const;
    int GetPlausibleCastling() const;
    int GetEnPassantFiles() const;
    void MirrorFiles(bool keepCastling);

    // Move generation. The output buffer has room for kMaxMoves moves; the
    // generator never writes more (further moves are dropped).
    ChessMove* GenerateMoves(int side, bool capturesOnly, ChessMove* out) const;
    ChessMove* GeneratePieceMoves(int piece, int square, bool capturesOnly, ChessMove* out,
                                  const ChessMove* limit) const;
    // Squares of the side's pieces attacking the square; the list has room
    // for kMaxAttackers entries.
    int* GetAttackers(int square, int side, int* out) const;
    bool IsSquareAttacked(int square, int side) const;
    // Squares holding `piece`, in square order; `out` has room for 64.
    int FindPieces(int piece, int* out) const;
    // Whether the knight, bishop, rook or queen on `from` attacks `to`: a
    // knight's jump, or a line of the slider's kind with nothing between.
    bool PieceAttacks(int from, int to) const;
    bool IsInCheck() const;

    // Shortcuts for replaying a line of legal moves, where facts about the
    // position are known from the move before.
    // Legality of a pseudo-legal move of a man of the side to move, when the
    // side to move is known not to be in check and has exactly one king.
    bool IsLegalMoveOutOfCheck(const ChessMove& move);
    // IsInCheck() right after `move` was made (with `undo` its record), when
    // before it the king of the side now to move was not attacked: only the
    // man that moved and the lines it opened can give check.
    bool IsInCheckAfterMove(const ChessMove& move, const CMoveUndo& undo) const;

    void MakeMove(const ChessMove& move, CMoveUndo& undo);
    void UnmakeMove(const ChessMove& move, const CMoveUndo& undo);
    void UnmakeMove(const CMoveNode& node, const CMoveUndo& undo);
    // Completes the node from this position, makes its move and sets its
    // check and mate flags; returns the game-result code (-1: goes on).
    GameResult PlayMove(CMoveNode& node, CMoveUndo& undo, bool full);
    // PlayMove and take-back: the position is unchanged afterwards.
    GameResult TestMove(CMoveNode& node, bool full);

    // Moves the legal moves of [begin, end) to the front in their order.
    ChessMove* FilterLegalMoves(ChessMove* begin, ChessMove* end);
    bool HasLegalMove(ChessMove* begin, ChessMove* end);
    int GetLegalMoves(std::vector<ChessMove>& moves);
    // Number of legal moves of the side to move.
    int CountLegalMoves();
    bool SideToMoveHasLegalMove();
    bool IsLegalMove(const ChessMove& move);
    bool IsLegalMove(const CMoveNode& node);

    // Whether the knight, bishop, rook or queen of the side to move on
    // `from`, which attacks `to`, may move there: its king is not left
    // attacked (the man is not pinned off that line, a check is answered).
    // With other than one king of the side to move, true.
    bool MayMovePieceTo(int from, int to) const;

    // Notation facts of a move in this position (the position before it).
    MoveNotationInfo DescribeMove(const ChessMove& move) const;
    // The same when the caller has already found the squares of all men of
    // the mover's code that attack the target (the mover among them).
    MoveNotationInfo DescribeMove(const ChessMove& move, const int* attackers, int attackerCount) const;
    // In the position after a move: sets check and mate and returns the
    // game-result code (-1 while the game goes on). Without full only the
    // check flag is found.
    GameResult EvaluateResult(bool full, bool& check, bool& mate);

    // Number of earlier positions equal to this one within the reversible
    // plies (same placement, side to move, castling rights and en passant).
    int GetRepetitionCount() const;
    bool IsThreefoldRepetition() const { return GetRepetitionCount() > 1; }
    bool IsInsufficientMaterial() const;

    static int GetPieceValue(int piece);
    // The first piece beyond `through` on the line from `target`, when it is
    // a queen or a rook/bishop moving along that kind of line; -1 otherwise.
    int FindXRayAttacker(int target, int through) const;

    bool CouldReach(const CPosition& target) const;
    bool MoveRulesOutTarget(const ChessMove& move, const CPosition& target) const;

    // Accessors.
    int GetPiece(int square) const { return m_board[square]; }
    int GetSideToMove() const { return m_sideToMove; }
    int GetCastling() const { return m_castling; }
    int GetEnPassantFile() const { return m_enPassantFile; }
    int GetReversiblePlies() const { return m_reversiblePlies; }
    // Move numbers stay within 1 to kMaxMoveNumber when positions are set up.
    static constexpr int32_t kMaxMoveNumber = INT32_MAX / 2;
    int GetMoveNumber() const { return m_moveNumber; }
    int GetKingSquare(int side) const { return m_kingSquare[side]; }
    int GetPieceCount(int piece) const { return m_pieceCount[piece]; }
    uint32_t GetHashKey() const { return m_hashKey; }
    // Placement key of 64 bits combined with castling rights and en passant.
    uint64_t GetStateKey() const;

    // The record. Fields 1-6 are the setup; the rest is derived from them.
    uint8_t m_board[64];
    int32_t m_enPassantFile;
    int32_t m_sideToMove;
    int32_t m_castling;
    int32_t m_reversiblePlies;
    int32_t m_moveNumber;
    int32_t m_kingSquare[2];
    int32_t m_pieceCount[15];
    uint32_t m_hashKey;
    // Keys of the earlier positions, kept as a ring by ply: the entry for the
    // position j plies back is HistoryIndex(j). Only the last
    // min(counter, kHistorySize) entries are meaningful. A ring by ply (not an
    // array indexed by the counter) keeps the entries of a position intact
    // while moves after an irreversible move are made and taken back.
    uint32_t m_hashHistory[kHistorySize];
    int32_t m_bishopColours[4]; // White light, White dark, Black light, Black dark
    uint8_t m_pawnFiles[16];    // byte side * 8 + file, bit = rank
    // Second, 64-bit placement key and its history: a repetition is confirmed
    // by it after the 32-bit key matched.
    uint64_t m_placementKey64;
    uint64_t m_stateHistory[kHistorySize];
    int32_t m_historyTop; // slot of the next entry

    int UsedHistory() const;
    int HistoryIndex(int pliesBack) const { return (m_historyTop - pliesBack + kHistorySize) % kHistorySize; }

private:
    void RecomputeKeys();
    bool IsLegalSlow(const ChessMove& move);
    // Legality of a move of a man of the side to move, exactly one king of
    // that side on the board.
    bool IsLegalOwnMove(const ChessMove& move);
    ChessMove* FilterLegal(ChessMove* begin, ChessMove* end, bool stopAtFirst);
    void MovePiece(int from, int to, int piece);
};

// True when the repetition count is above 1, the material is insufficient,
// the counter has reached 100 or the side to move has no legal move.
bool IsGameOver(CPosition& position);

// Outcome of an exchange on `target` started by the piece on `from`
// (from == target: the piece standing there is attacked): 1 material is lost,
// 2 even, 3 safe or gaining.
int StaticExchangeOutcome(const uint8_t board[64], int from, int target);
// Per square: 0, or the exchange outcome for a piece that an enemy piece can
// capture.
void ComputeHangingPieces(const uint8_t board[64], int out[64]);

} // namespace talvorn
