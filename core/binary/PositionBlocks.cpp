/*
 * Converts a chess position to and from fixed-size byte blocks. The writers fill a zeroed buffer
 * by offset and send it with one Write call. The reader copies the bytes into a PositionSetup,
 * lets the position rebuild itself from that and only then judges the result, so the caller's old
 * position is lost even when the block is refused.
 */
#include "core/binary/PositionBlocks.h"

#include "core/binary/PackedBoard.h"
#include "core/chess/Position.h"
#include "core/util/BinaryStream.h"

namespace talvorn {

void WriteSetupBlock(CFile& stream, const CPosition& position)
{
    unsigned char bytes[kSetupBlockSize] = {};
    for (int square = 0; square < 64; ++square)
        bytes[square] = static_cast<unsigned char>(position.GetPiece(square));
    const uint32_t side = static_cast<uint32_t>(position.GetSideToMove() & 1);
    // Bytes 65 to 67 stay zero from the initialiser and complete the 32-bit side field.
    bytes[64] = static_cast<unsigned char>(side);
    const int file = position.GetEnPassantFile();
    // File 4 is stored as 5, which leaves 0 free to mean no en-passant file.
    bytes[68] = static_cast<unsigned char>(file >= 0 && file < kNoEnPassant ? file + 1 : 0);
    bytes[69] = static_cast<unsigned char>(position.GetCastling() & kAllCastling);
    stream.Write(bytes, sizeof bytes);
}

bool ReadSetupBlock(CFile& stream, CPosition& position)
{
    unsigned char bytes[kSetupBlockSize] = {};
    ReadExact(stream, bytes, sizeof bytes);
    PositionSetup setup;
    bool codesValid = true;
    for (int square = 0; square < 64; ++square) {
        if (IsPieceCodeOrEmpty(bytes[square]))
            setup.board[square] = bytes[square];
        else
            codesValid = false;
    }
    // All four bytes count: a 1 in byte 65 alone gives 256, which the side <= 1 test below
    // rejects.
    const uint32_t side = bytes[64] | bytes[65] << 8 | bytes[66] << 16 | static_cast<uint32_t>(bytes[67]) << 24;
    setup.sideToMove = side != 0 ? 1 : 0;
    setup.enPassantFile = bytes[68] == 0 || bytes[68] > 8 ? kNoEnPassant : bytes[68] - 1;
    setup.castling = bytes[69] & kAllCastling;
    setup.reversiblePlies = 0;
    setup.moveNumber = 1;
    position.SetFromSetup(setup);
    position.FixUpRights();
    position.UpdateDerived();
    if (codesValid && side <= 1 && position.IsValidSetup()) return true;
    // The refused setup is already in the position, so it must be replaced before returning.
    position.SetStartPosition();
    return false;
}

void WriteBoardBlock(CFile& stream, const CPosition& position)
{
    unsigned char bytes[kBoardBlockSize] = {};
    bytes[0] = static_cast<unsigned char>(position.GetSideToMove() & 1);
    for (int square = 0; square < 64; ++square)
        bytes[1 + square] = static_cast<unsigned char>(position.GetPiece(square));
    stream.Write(bytes, sizeof bytes);
}

} // namespace talvorn
