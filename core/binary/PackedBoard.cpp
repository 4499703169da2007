/*
 * Packs 64 piece codes into two fixed-size bit layouts and turns either one back into a position.
 * The encoders feed the squares to a bit writer in ascending order. The decoders differ only in
 * how they fetch one square, and share a template that fills a set-up, applies it to the position
 * and then judges it.
 */
#include "core/binary/PackedBoard.h"

#include "core/binary/BitStream.h"
#include "core/chess/Position.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace talvorn {

// Accepts 1-6 and 9-14 besides 0; the codes 7, 8 and 15 fail on their low three bits.
bool IsPieceCodeOrEmpty(unsigned code)
{
    const unsigned kind = code & 7u;
    return code == 0 || (code < 16 && kind >= 1 && kind <= 6);
}

void EncodePackedBoard256(const uint8_t board[64], uint8_t out[kPackedBoard256Size])
{
    CBitWriter writer;
    for (int square = 0; square < 64; ++square)
        writer.WriteNibble(board[square]);
    const std::vector<uint8_t> bytes = writer.GetBytes();
    std::memcpy(out, bytes.data(), kPackedBoard256Size);
}

bool EncodePackedBoard192(const uint8_t board[64], uint8_t out[kPackedBoard192Size])
{
    // Clearing first covers both a refusal and a short result: two men need 64 + 8 = 72 bits, so
    // bytes 9 to 23 stay zero.
    std::memset(out, 0, kPackedBoard192Size);
    const int men = static_cast<int>(std::count_if(board, board + 64, [](uint8_t code) { return code != 0; }));
    // 64 occupancy bits and 32 codes of 4 bits make exactly 192 bits; a 33rd man would need 196.
    if (men > kPackedBoard192MaxMen) return false;
    CBitWriter writer;
    for (int square = 0; square < 64; ++square) {
        if (board[square] != 0) {
            writer.WriteBit(1);
            writer.WriteNibble(board[square]);
        } else {
            writer.WriteBit(0);
        }
    }
    const std::vector<uint8_t> bytes = writer.GetBytes();
    std::memcpy(out, bytes.data(), std::min(bytes.size(), kPackedBoard192Size));
    return true;
}

namespace {

template <class ReadSquare>
bool DecodePackedBoard(CPosition& position, int sideToMove, int castling, int enPassantFile, ReadSquare readSquare)
{
    PositionSetup setup;
    setup.sideToMove = sideToMove != 0 ? 1 : 0;
    setup.castling = castling & kAllCastling;
    setup.enPassantFile = (enPassantFile >= 0 && enPassantFile < 8) ? enPassantFile : kNoEnPassant;
    setup.reversiblePlies = 0;
    setup.moveNumber = 1;
    bool codesValid = true;
    for (int square = 0; square < 64; ++square) {
        const unsigned code = readSquare();
        if (IsPieceCodeOrEmpty(code)) {
            setup.board[square] = static_cast<uint8_t>(code);
        } else {
            setup.board[square] = 0;
            codesValid = false;
        }
    }
    position.SetFromSetup(setup);
    // Has to follow SetFromSetup, since the rights are fitted to the men just placed.
    position.FixUpRights();
    position.UpdateDerived();
    return codesValid && position.IsValidSetup();
}

} // namespace

bool DecodePackedBoard256(CPosition& position, const uint8_t bytes[kPackedBoard256Size], int sideToMove, int castling,
                          int enPassantFile)
{
    CBitReader reader(bytes, kPackedBoard256Size);
    return DecodePackedBoard(position, sideToMove, castling, enPassantFile, [&] { return reader.ReadNibble(); });
}

bool DecodePackedBoard192(CPosition& position, const uint8_t bytes[kPackedBoard192Size], int sideToMove, int castling,
                          int enPassantFile)
{
    CBitReader reader(bytes, kPackedBoard192Size);
    // The nibble is read only after a 1 bit, so an empty square uses up a single bit.
    return DecodePackedBoard(position, sideToMove, castling, enPassantFile,
                             [&]() -> unsigned { return reader.ReadBit() != 0 ? reader.ReadNibble() : 0u; });
}

} // namespace talvorn
