#pragma once
// The game stream of the one-byte move code: the moves of a game's whole
// tree, main line first, each line closed by 255, a 254 before a move that
// has variations and before every variation but the last of its move. Every
// byte passes through the coder's byte transform with a running key.
//
// Decoding treats the bytes as untrusted: every move is checked against the
// rules before it enters the tree, the nesting of variations is bounded, and
// decoding stops at the first bad move reporting the data as damaged; the
// moves decoded before it stay.

#include "core/binary/MoveByteTransforms.h"
#include "core/binary/PieceIndexBoard.h"
#include "core/chess/Position.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace talvorn {

class CGame;
class CMoveLine;

// Deepest variation nesting (a variation of a variation ... of the main line)
// the decoders build, and most variation starts that may be open at once.
constexpr int kMaxVariationDepth = 200;
constexpr size_t kMaxOpenVariationStarts = 20000;

enum DecodeStepResult : int {
    DecodeStepEnd = 0,            // end of the input
    DecodeStepMove = 1,           // a move was read
    DecodeStepVariationStart = 2, // 254
    DecodeStepLineEnd = 4,        // 255
    DecodeStepBadByte = 8,        // a byte that names no move on the codec board
};

class CGameMoveCoder {
public:
    // Native records: scan mode 0, escape order 0, escape high byte first,
    // key 0 with step 0 and the native substitution.
    static CGameMoveCoder Native();
    // Plain bytes in the online records' numbering: scan mode 1, escape
    // order 1, escape low byte first, no transform.
    static CGameMoveCoder Online();

    // The whole tree as a game stream; lines whose moves do not follow from
    // the start position are still coded (their moves escaped as needed).
    void EncodeTree(const CPosition& start, const CMoveLine& mainLine, std::vector<uint8_t>& out);
    // Rebuilds the tree below an empty main line from a game stream and
    // completes every node's move data. Returns false when the data is
    // damaged: a bad or illegal move, variations nested too deeply, or the
    // stream ends before its closing 255 (an empty stream is a game without
    // moves).
    bool DecodeTree(const CPosition& start, CMoveLine& mainLine, const uint8_t* bytes, size_t length);

    // The same for a game: its whole tree from its start position. Decoding
    // replaces the game's moves and leaves it at its start.
    void EncodeGame(const CGame& game, std::vector<uint8_t>& out);
    bool DecodeGame(CGame& game, const uint8_t* bytes, size_t length);
    // An online game record into the game's main line (see the free
    // function of the same name below).
    static bool DecodeMoveBytes(CGame& game, const uint8_t* bytes, size_t length);

    // Reads the next item of the input: a move (escaped or not) for the side
    // to move, a variation start, a line end or the end; skips unused bytes.
    int DecodeStep(ChessMove& move, bool blackToMove);
    void EmitByte(uint8_t byte);
    void EncodeStep(const ChessMove& move);
    void PushBoard();
    bool PopBoard();

    uint8_t m_escapeOrder = 0;
    int m_scanMode = kScanUpward;
    bool m_escapeHighByteFirst = true;
    MoveByteTransform m_encodeTransform = IdentityMoveByte;
    intptr_t m_encodeUserValue = 0;
    MoveByteTransform m_decodeTransform = IdentityMoveByte;
    intptr_t m_decodeUserValue = 0;
    uint8_t m_initialKey = 0;
    // Decoding completes every node's move data (piece, capture, check and
    // mate flags); a reader that only replays the moves goes without.
    bool m_completeMoveData = true;
    uint8_t m_key = 0;
    uint8_t m_keyStep = 0;

    CPieceIndexBoard m_board;
    std::vector<CPieceIndexBoard> m_savedBoards;

    const uint8_t* m_begin = nullptr;
    const uint8_t* m_end = nullptr;
    const uint8_t* m_cursor = nullptr;
    std::vector<uint8_t> m_output;

private:
    bool ReadByte(uint8_t& byte);
};

// Decodes an online game record (a 0 byte, then scrambled move bytes, main
// line only) into the empty main line. Returns false when a move is not
// legal or names no man: decoding stops there, the moves before it stay.
bool DecodeMoveBytes(const CPosition& start, CMoveLine& mainLine, const uint8_t* bytes, size_t length);
// Writes an online game record of a main line (the inverse of
// DecodeMoveBytes, used by tools and tests).
std::vector<uint8_t> EncodeMoveBytes(const CPosition& start, const CMoveLine& mainLine);

} // namespace talvorn
