/*
 * Turns FEN text into a loaded search block and turns moves and positions into values a test can
 * compare. Text goes through HostBoardFromFen into a HostBoard, which LoadFen imports into a
 * block, usually one from NewBlock. Generated moves become strings that can be sorted, and a
 * PositionFields taken before and after a change shows whether the block was restored.
 */
#pragma once
// Helpers of the engine's tests: positions from FEN text through the core's
// reader, move texts, and snapshots of the position fields.

#include "core/chess/Position.h"
#include "core/util/CodePage.h"
#include "engines/skarrow/Board.h"
#include "engines/skarrow/BoardSetup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace talvorn { }

namespace skarrow::testing {

// The board tables are built before the block is handed out, so a caller can load a position into
// it straight away. The caller owns the block.
inline std::unique_ptr<SearchBlock> NewBlock()
{
    BuildBoardTables();
    auto block = std::make_unique<SearchBlock>();
    std::memset(static_cast<void*>(block.get()), 0, sizeof(SearchBlock));
    return block;
}

// Host form of a FEN text; false when the core's reader refuses it.
inline bool HostBoardFromFen(const std::string& fen, HostBoard& host)
{
    using namespace talvorn;
    CPosition position;
    if (!position.ReadFEN(CodePageToWide(fen, kCodePageUtf8))) return false;
    const PositionSetup setup = position.GetSetup();
    std::memcpy(host.squares, setup.board, 64);
    host.sideToMove = setup.sideToMove;
    host.castling = setup.castling;
    // The reader counts files from 0, while the host form keeps 0 for no en passant file, so valid
    // files shift up by one: the e-file, 4, becomes 5, and -1 becomes 0.
    host.enPassantFile = setup.enPassantFile >= 0 && setup.enPassantFile < 8 ? setup.enPassantFile + 1 : 0;
    return true;
}

// Sets the block up from FEN text with the root state at ply 1; returns the
// side to move, -1 when refused.
inline int LoadFen(SearchBlock& block, const std::string& fen)
{
    if (fen == "startpos") {
        LoadStartPosition(block);
        block.plyState[1] = block.plyState[0];
        return kWhite;
    }
    HostBoard host{};
    // A refused text returns before the block is touched, so the block keeps its earlier position.
    // Check for -1 before using the result as a side index.
    if (!HostBoardFromFen(fen, host)) return -1;
    const int side = ImportBoard(block, host);
    block.plyState[1] = block.plyState[0];
    return side;
}

// Reads just two characters, so a pointer into a longer move text works: "c2c3" plus 2 gives c3.
inline int SquareFromText(const char* text) { return SquareOf(text[0] - 'a', text[1] - '1'); }

inline std::string MoveText(SearchMove move)
{
    std::string text;
    for (int square : {MoveFrom(move), MoveTo(move)}) {
        text += static_cast<char>('a' + FileOf(square));
        text += static_cast<char>('1' + RankOf(square));
    }
    // The piece code indexes the string, whose leading space fills slot 0 for no promotion; code 2
    // appends n.
    if (MovePromotion(move)) text += " pnbrqk"[MovePromotion(move)];
    return text;
}

// The generator writes from the pointer it is given and returns one past its last move; the texts
// keep that order.
template <typename Generator>
std::vector<std::string> MoveTexts(Generator generate)
{
    SearchMove moves[kPlyMoveRoom];
    SearchMove* end = generate(moves);
    std::vector<std::string> texts;
    for (SearchMove* move = moves; move != end; ++move)
        texts.push_back(MoveText(*move));
    return texts;
}

inline std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The position fields PlayMove and TakeBackMove keep.
struct PositionFields {
    Bitboard pieces[2][7];
    Bitboard rooksQueens;
    Bitboard bishopsQueens;
    uint64_t hashKey;
    uint64_t pawnHashKey;
    int32_t material;
    int32_t kingSquare[2];
    int8_t board[64];
    int8_t pieceCount[2][7];
    int8_t majorWeight[2];
    int8_t minorCount[2];
    uint8_t totalPieces;
    int32_t repetitionCount[2];

    // A field added to the struct must also be copied here, otherwise it stays zero in every
    // snapshot and differences in it go unnoticed.
    static PositionFields Of(const SearchBlock& block)
    {
        PositionFields fields;
        // Equality compares raw bytes, so the padding, such as the gap between totalPieces and
        // repetitionCount, has to be zeroed too.
        std::memset(&fields, 0, sizeof(fields));
        std::memcpy(fields.pieces, block.pieces, sizeof(fields.pieces));
        fields.rooksQueens = block.rooksQueens;
        fields.bishopsQueens = block.bishopsQueens;
        fields.hashKey = block.hashKey;
        fields.pawnHashKey = block.pawnHashKey;
        fields.material = block.material;
        fields.kingSquare[0] = block.kingSquare[0];
        fields.kingSquare[1] = block.kingSquare[1];
        std::memcpy(fields.board, block.board, sizeof(fields.board));
        std::memcpy(fields.pieceCount, block.pieceCount, sizeof(fields.pieceCount));
        std::memcpy(fields.majorWeight, block.majorWeight, 2);
        std::memcpy(fields.minorCount, block.minorCount, 2);
        fields.totalPieces = block.totalPieces;
        fields.repetitionCount[0] = block.repetitionCount[0];
        fields.repetitionCount[1] = block.repetitionCount[1];
        return fields;
    }
    bool operator==(const PositionFields& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

} // namespace skarrow::testing
