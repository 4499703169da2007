/*
 * Turns a game's move tree into a byte stream and back. A move byte has meaning only for the men
 * as they stand before that move, so encoder and decoder each keep a piece-index board and must
 * step it, and the running key, in the same way. Variations use explicit stacks, not recursion:
 * 254 saves the board, 255 restores it, and a 255 with nothing saved closes the game. The decoder
 * also plays each move on a rules position before keeping it. The free functions handle the online
 * record, which has a main line only.
 */
#include "core/binary/GameMoveCoder.h"

#include "core/binary/MoveDataReplay.h"
#include "core/chess/Game.h"
#include "core/chess/MoveLine.h"

#include <utility>

namespace talvorn {

namespace {

// The promotion bits of an escaped move mean something only for a pawn.
ChessMove FitEscapedMove(ChessMove move, const CPosition& position)
{
    // The position must still be the one before the move, since the man is looked up on the from
    // square.
    if (move.promotion != 0 && KindOf(position.GetPiece(move.from)) != kPawn) move.promotion = 0;
    return move;
}

// Enters a move at the cursor (line, ply): appended at the end of the line,
// else as a new variation of the move that stands there.
bool EnterMove(CMoveLine*& line, int& ply, int& depth, const ChessMove& move)
{
    // With the cursor at ply 3 of a line of five moves, that place is taken: the move starts a new
    // variation there, and the cursor ends at ply 1 of the variation. With the cursor at ply 5 the
    // move is simply appended.
    if (ply < line->GetSize()) {
        // Tested before anything is added, so a refused move leaves the tree and the cursor as
        // they were.
        if (depth >= kMaxVariationDepth) return false;
        CMoveNode& node = line->GetAt(ply);
        line = node.AddVariation(line, ply);
        ply = 0;
        ++depth;
    }
    line->AppendNode(CMoveNode(move));
    ++ply;
    return true;
}

} // namespace

CGameMoveCoder CGameMoveCoder::Native()
{
    // The key step keeps its default of 0, which makes the key count moves instead of bytes (see
    // EncodeStep).
    CGameMoveCoder coder;
    coder.m_escapeOrder = 0;
    coder.m_scanMode = kScanUpward;
    coder.m_escapeHighByteFirst = true;
    coder.m_encodeTransform = NativeEncodeMoveByte;
    coder.m_decodeTransform = NativeDecodeMoveByte;
    return coder;
}

CGameMoveCoder CGameMoveCoder::Online()
{
    // The transforms keep their identity defaults, so the key has no effect on the output.
    CGameMoveCoder coder;
    coder.m_escapeOrder = 1;
    coder.m_scanMode = kScanDownward;
    coder.m_escapeHighByteFirst = false;
    return coder;
}

void CGameMoveCoder::EmitByte(uint8_t byte)
{
    // The byte is transformed with the key as it stands and the key moves on afterwards; ReadByte
    // must keep the same order.
    m_output.push_back(m_encodeTransform(byte, m_encodeUserValue, m_key));
    m_key = static_cast<uint8_t>(m_key + m_keyStep);
}

void CGameMoveCoder::EncodeStep(const ChessMove& move)
{
    const uint8_t byte = m_board.EncodeMove(move);
    EmitByte(byte);
    if (byte == kMoveByteEscape) {
        const uint16_t escaped = EncodeEscapedMove(move, m_escapeOrder);
        const uint8_t high = static_cast<uint8_t>(escaped >> 8);
        const uint8_t low = static_cast<uint8_t>(escaped & 0xFF);
        EmitByte(m_escapeHighByteFirst ? high : low);
        EmitByte(m_escapeHighByteFirst ? low : high);
    }
    // Comes after EncodeMove, because the code names the man by the board before the move.
    m_board.ApplyMove(move);
    // With step 0 the key moves once per move: the three bytes of an escaped move share one key,
    // and 254 and 255 leave it unchanged. With another step EmitByte has already advanced it.
    // Restoring a board does not restore the key, which runs on through the variations and wraps
    // after 255.
    if (m_keyStep == 0) ++m_key;
}

void CGameMoveCoder::PushBoard() { m_savedBoards.push_back(m_board); }

bool CGameMoveCoder::PopBoard()
{
    // An empty stack is no error in itself: DecodeTree takes it as the sign that the main line's
    // own 255 has arrived.
    if (m_savedBoards.empty()) return false;
    m_board = m_savedBoards.back();
    m_savedBoards.pop_back();
    return true;
}

void CGameMoveCoder::EncodeTree(const CPosition& start, const CMoveLine& mainLine, std::vector<uint8_t>& out)
{
    m_output.clear();
    m_key = m_initialKey;
    m_board.SetPosition(start, m_scanMode);
    m_savedBoards.clear();

    // Lines still to be written, last in, first out. For moves A B C where B has the variations V1
    // and V2, the stream is A 254 B C 255 254 V1 255 V2 255: as many 254s as variations, and one
    // more 255.
    std::vector<const CMoveLine*> lines{&mainLine};
    while (!lines.empty()) {
        const CMoveLine* line = lines.back();
        lines.pop_back();
        if (const CMoveLine* parent = line->GetParent(); parent != nullptr && line != &mainLine) {
            const int branch = line->GetBranchIndex();
            if (branch >= 0 && branch < parent->GetSize()) {
                const CMoveNode& owner = parent->GetAt(branch);
                const int index = owner.IndexOfVariation(line);
                // The last variation needs no 254, as no later line has to return to the same
                // board.
                if (index >= 0 && index + 1 < owner.GetVariationCount()) {
                    EmitByte(kMoveByteVariationStart);
                    PushBoard();
                }
            }
        }
        for (int i = 0; i < line->GetSize(); ++i) {
            const CMoveNode& node = line->GetAt(i);
            if (node.GetVariationCount() > 0) {
                // Saved before the move is coded, because the variations replace this move and
                // start from the board in front of it.
                EmitByte(kMoveByteVariationStart);
                PushBoard();
                // Pushed in reverse so that the first variation is taken off the stack first and
                // the stored order matches the tree.
                for (int v = node.GetVariationCount() - 1; v >= 0; --v)
                    lines.push_back(node.GetVariation(v));
            }
            EncodeStep(node.GetMove());
        }
        EmitByte(kMoveByteLineEnd);
        // The result is ignored: the pop that finds the stack empty is the one after the final
        // line.
        PopBoard();
    }
    out = std::move(m_output);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    m_output.clear();
}

bool CGameMoveCoder::ReadByte(uint8_t& byte)
{
    if (m_cursor == nullptr || m_cursor >= m_end) return false;
    byte = m_decodeTransform(*m_cursor++, m_decodeUserValue, m_key);
    m_key = static_cast<uint8_t>(m_key + m_keyStep);
    return true;
}

int CGameMoveCoder::DecodeStep(ChessMove& move, bool blackToMove)
{
    for (;;) {
        uint8_t byte;
        if (!ReadByte(byte)) return DecodeStepEnd;
        if (byte == kMoveByteVariationStart) return DecodeStepVariationStart;
        if (byte == kMoveByteLineEnd) return DecodeStepLineEnd;
        // Bytes above the escape code that are neither mark carry no move; the loop goes on to the
        // next byte.
        if (byte > kMoveByteEscape) continue;
        if (byte == kMoveByteEscape) {
            uint8_t first, second;
            // An escape cut short counts as the end of the input, which DecodeTree reports as
            // damage.
            if (!ReadByte(first) || !ReadByte(second)) return DecodeStepEnd;
            // The bytes 0x12 0x34 give 0x1234 with the high byte first, else 0x3412.
            const uint16_t value = m_escapeHighByteFirst ? static_cast<uint16_t>(first << 8 | second)
                                                         : static_cast<uint16_t>(second << 8 | first);
            move = DecodeEscapedMove(value, m_escapeOrder);
            return DecodeStepMove;
        }
        if (byte == kMoveByteNull) {
            move = ChessMove();
            return DecodeStepMove;
        }
        return m_board.DecodeMove(byte, blackToMove, move) ? DecodeStepMove : DecodeStepBadByte;
    }
}

bool CGameMoveCoder::DecodeTree(const CPosition& start, CMoveLine& mainLine, const uint8_t* bytes, size_t length)
{
    // The cursor and rules position at a 254. The list grows and shrinks together with
    // m_savedBoards, so once PopBoard succeeds there is an entry to take.
    struct OpenStart {
        CMoveLine* line;
        int ply;
        int depth;
        PositionSetup position;
    };

    mainLine.RemoveAll();
    m_begin = m_cursor = bytes;
    m_end = bytes != nullptr ? bytes + length : bytes;
    m_key = m_initialKey;
    m_board.SetPosition(start, m_scanMode);
    m_savedBoards.clear();

    std::vector<OpenStart> openStarts;
    CPosition position(start);
    CMoveLine* line = &mainLine;
    int ply = 0;
    int depth = 0;
    // Without any bytes the first step is already the end, and the result stays true. Otherwise
    // only the closing 255 sets it.
    bool sound = length == 0;
    for (;;) {
        ChessMove move;
        const int step = DecodeStep(move, position.GetSideToMove() != 0);
        if (step == DecodeStepEnd || step == DecodeStepBadByte) break;
        if (step == DecodeStepVariationStart) {
            // Bounds the memory a stream of nothing but 254s could claim, as each open start holds
            // a board and a position.
            if (openStarts.size() >= kMaxOpenVariationStarts) break;
            PushBoard();
            openStarts.push_back({line, ply, depth, position.GetSetup()});
            continue;
        }
        if (step == DecodeStepLineEnd) {
            if (!PopBoard()) {
                sound = true;
                break;
            }
            const OpenStart& open = openStarts.back();
            // Back to the ply where the 254 stood. In A 254 B C 255 D 255 the cursor returns to
            // ply 1, where B stands, so D becomes a variation of B.
            line = open.line;
            ply = open.ply;
            depth = open.depth;
            position.SetFromSetup(open.position);
            openStarts.pop_back();
            continue;
        }
        move = FitEscapedMove(move, position);
        // The legality test comes first, so an illegal move never reaches the tree.
        if (!position.IsLegalMove(move) || !EnterMove(line, ply, depth, move)) break;
        CMoveUndo undo;
        // Position, codec board and key advance together, as in EncodeStep; if one lagged, the
        // next byte would be read as a different move.
        position.MakeMove(move, undo);
        m_board.ApplyMove(move);
        if (m_keyStep == 0) ++m_key;
    }
    m_savedBoards.clear();
    // The coder keeps no pointer into the caller's bytes after the call.
    m_begin = m_cursor = m_end = nullptr;
    // Also runs after damage, so the moves that stay have complete data.
    if (m_completeMoveData) ReplayMoveData(start, mainLine);
    return sound;
}

bool DecodeMoveBytes(const CPosition& start, CMoveLine& mainLine, const uint8_t* bytes, size_t length)
{
    mainLine.RemoveAll();
    // No record, or one that does not begin with 0, gives an empty line and true, not a report of
    // damage.
    if (bytes == nullptr || length == 0 || bytes[0] != 0) return true;
    std::vector<uint8_t> plain(length - 1);
    // The offset is the place in the record, counted with the leading 0, so record byte k lands in
    // plain[k - 1].
    for (size_t k = 1; k < length; ++k)
        plain[k - 1] = OnlineUnscrambleByte(bytes[k], k);

    CPieceIndexBoard board;
    board.SetPosition(start, kScanDownward);
    CPosition position(start);
    bool sound = true;
    for (size_t i = 0; i < plain.size(); ++i) {
        const uint8_t byte = plain[i];
        ChessMove move;
        if (byte == kMoveByteNull) {
            move = ChessMove();
        } else if (byte < kMoveByteEscape) {
            if (!board.DecodeMove(byte, position.GetSideToMove() != 0, move)) {
                sound = false;
                break;
            }
        } else if (byte == kMoveByteEscape && i + 2 < plain.size()) {
            const uint16_t value = static_cast<uint16_t>(plain[i + 1] | plain[i + 2] << 8);
            move = FitEscapedMove(DecodeEscapedMove(value, 1), position);
            // Steps over the two escape bytes: an escape at 4 uses 5 and 6, and the loop goes on
            // at 7.
            i += 2;
        } else {
            // A byte above the escape code, or an escape without both of its bytes, ends the line
            // without marking it as damaged.
            break;
        }
        if (!position.IsLegalMove(move)) {
            sound = false;
            break;
        }
        mainLine.AppendNode(CMoveNode(move));
        CMoveUndo undo;
        position.MakeMove(move, undo);
        board.ApplyMove(move);
    }
    ReplayMoveData(start, mainLine);
    return sound;
}

std::vector<uint8_t> EncodeMoveBytes(const CPosition& start, const CMoveLine& mainLine)
{
    std::vector<uint8_t> plain;
    CPieceIndexBoard board;
    board.SetPosition(start, kScanDownward);
    for (int i = 0; i < mainLine.GetSize(); ++i) {
        const ChessMove move = mainLine.GetAt(i).GetMove();
        const uint8_t byte = board.EncodeMove(move);
        plain.push_back(byte);
        if (byte == kMoveByteEscape) {
            const uint16_t value = EncodeEscapedMove(move, 1);
            plain.push_back(static_cast<uint8_t>(value & 0xFF));
            plain.push_back(static_cast<uint8_t>(value >> 8));
        }
        board.ApplyMove(move);
    }
    // DecodeMoveBytes looks for this leading 0 and takes a record without it as having no moves.
    std::vector<uint8_t> record{0};
    for (size_t k = 0; k < plain.size(); ++k)
        record.push_back(OnlineScrambleByte(plain[k], k + 1));
    return record;
}

void CGameMoveCoder::EncodeGame(const CGame& game, std::vector<uint8_t>& out)
{
    EncodeTree(game.GetStartPosition(), game.GetMainLine(), out);
}

bool CGameMoveCoder::DecodeGame(CGame& game, const uint8_t* bytes, size_t length)
{
    // Decoded into a separate line and handed over whole. After damage the moves read so far still
    // replace the old ones.
    CMoveLine moves;
    const bool sound = DecodeTree(game.GetStartPosition(), moves, bytes, length);
    game.ReplaceMoves(std::move(moves));
    return sound;
}

bool CGameMoveCoder::DecodeMoveBytes(CGame& game, const uint8_t* bytes, size_t length)
{
    CMoveLine moves;
    // The qualifier is needed: inside the class the plain name finds this member function and
    // hides the free one.
    const bool sound = talvorn::DecodeMoveBytes(game.GetStartPosition(), moves, bytes, length);
    game.ReplaceMoves(std::move(moves));
    return sound;
}

} // namespace talvorn
