/*
 * Reads and writes the records of the game data file and keeps the file header's length fields in
 * step with the file. A game is encoded into a byte record, a slot length is chosen for it, later
 * bytes are moved if the slot must grow, and the header is then rewritten or marked stale. Reading
 * goes the other way: head, optional set-up block, then the move stream. Record offsets live with
 * the callers, so a resized slot leaves them to adjust the offsets of the records behind it.
 */
#include "databases/native/NativeDataFile.h"

#include "core/binary/GameMoveCoder.h"
#include "core/binary/PackedBoard.h"
#include "core/util/BinaryStream.h"
#include "core/util/FileRanges.h"
#include "databases/native/BigEndianBytes.h"
#include "platform/Exception.h"

#include <cstring>
#include <vector>

namespace talvorn {

namespace {

constexpr uint8_t kSetupFlag = 0x40;
constexpr uint32_t kSetupHeadSize = 4;
// Spare bytes let a game that grows a little more be rewritten without moving the rest of the file
// again.
constexpr uint32_t kSlotSpare = 256;
constexpr size_t kMoveChunk = 1 << 16;

} // namespace

// The file is emptied before WriteHeader measures it, so the stored length is 26, the size the
// file has once its header is written.
void CNativeDataFile::InitNew()
{
    std::memset(m_header, 0, sizeof m_header);
    PutBigEndian(m_header, kNativeDataHeaderSize, 2);
    Stream().SetLength(0);
    WriteHeader();
}

void CNativeDataFile::ReadHeader()
{
    CFile& stream = Stream();
    stream.SeekToBegin();
    std::memset(m_header, 0, sizeof m_header);
    const size_t got = ReadExact(stream, m_header, sizeof m_header);
    if (got == 0) {
        // An empty file holds no records yet.
        PutBigEndian(m_header, kNativeDataHeaderSize, 2);
        return;
    }
    // In a file shorter than the header the unread bytes stay zero, so a missing size field fails
    // here too.
    if (GetBigEndian(m_header, 2) < 10) ThrowDamaged(L"the data file header is too small");
}

void CNativeDataFile::WriteHeader()
{
    CFile& stream = Stream();
    const uint64_t length = std::max<uint64_t>(stream.GetLength(), kNativeDataHeaderSize);
    // The low 32 bits go to bytes 2 to 5, the full value, high half first, to bytes 10 to 17. For
    // a length of 0x140000000 bytes 2 to 5 hold 0x40000000 and the high half is 1.
    PutBigEndian(m_header + 2, static_cast<uint32_t>(length), 4);
    PutBigEndian(m_header + 10, static_cast<uint32_t>(length >> 32), 4);
    PutBigEndian(m_header + 14, static_cast<uint32_t>(length), 4);
    stream.SeekToBegin();
    stream.Write(m_header, sizeof m_header);
}

void CNativeDataFile::LengthChanged()
{
    if (m_deferHeader)
        m_headerStale = true;
    else
        WriteHeader();
}

void CNativeDataFile::DeferHeader(bool on)
{
    // The write comes before both flags change: if it throws, the header still counts as stale and
    // deferred.
    if (!on && m_headerStale && IsOpen()) WriteHeader();
    if (!on) m_headerStale = false;
    m_deferHeader = on;
}

bool CNativeDataFile::ReadGameData(CGame& game, uint64_t offset, int64_t slotLength, bool moveData)
{
    CFile& stream = Stream();
    const uint64_t fileLength = stream.GetLength();
    if (offset < kNativeDataHeaderSize || offset >= fileLength)
        ThrowDamaged(L"a record offset lies outside the data file");
    // The slot bounds the record, and the file's end bounds the slot, so a slot length reaching
    // past the end cannot widen the limit.
    uint64_t limit = fileLength - offset;
    if (slotLength >= 0) limit = std::min<uint64_t>(limit, static_cast<uint64_t>(slotLength));
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    uint8_t head[4] = {};
    if (ReadExact(stream, head, sizeof head) != sizeof head) ThrowDamaged(L"a game record is cut short");
    const uint32_t length = GetBigEndian(head + 1, 3);
    uint32_t used = 4;
    CPosition start;
    start.SetStartPosition();
    const bool setUp = (head[0] & kSetupFlag) != 0;
    if (setUp) {
        uint8_t setup[kSetupHeadSize + kPackedBoard256Size] = {};
        if (length < used + kSetupHeadSize || ReadExact(stream, setup, kSetupHeadSize) != kSetupHeadSize)
            ThrowDamaged(L"a set-up block is cut short");
        const uint8_t form = setup[0];
        const size_t boardSize = form == 2 ? kPackedBoard256Size : (form == 1 ? kPackedBoard192Size : 0);
        used += kSetupHeadSize + static_cast<uint32_t>(boardSize);
        // Form 2 brings used to 40 and form 1 to 32; the stated length must cover that before the
        // board is read.
        if (boardSize == 0 || length < used || length > limit ||
            ReadExact(stream, setup + kSetupHeadSize, boardSize) != boardSize)
            ThrowDamaged(L"a set-up block has an unknown form or does not fit its record");
        // The low four bits hold the en passant value and bit 4 the side: 0x13 gives 3 and side 1.
        const int enPassant = setup[1] & 15;
        const int side = (setup[1] >> 4) & 1;
        const bool valid = form == 2 ? DecodePackedBoard256(start, setup + kSetupHeadSize, side, setup[2], enPassant)
                                     : DecodePackedBoard192(start, setup + kSetupHeadSize, side, setup[2], enPassant);
        if (!valid) ThrowDamaged(L"a set-up block holds no valid position");
        PositionSetup fields = start.GetSetup();
        fields.moveNumber = setup[3] == 0 ? 1 : setup[3];
        if (!start.SetFromSetup(fields)) ThrowDamaged(L"a set-up block holds no valid position");
    }
    // This also guards the subtraction below, which would wrap around for a length smaller than
    // the bytes already used.
    if (length < used || length > limit) ThrowDamaged(L"a game record is longer than its slot");
    std::vector<uint8_t> moves(length - used);
    if (ReadExact(stream, moves.data(), moves.size()) != moves.size()) ThrowDamaged(L"a game record is cut short");
    // Assigning a new game discards the header, so it is set aside and put back.
    const CGameHeader header = game.Header();
    game = setUp ? CGame(start) : CGame();
    game.SetHeader(header);
    CGameMoveCoder coder = CGameMoveCoder::Native();
    coder.m_completeMoveData = moveData;
    const bool whole = coder.DecodeGame(game, moves.data(), moves.size());
    game.GoToNode(game.GetMainLine(), 0);
    return whole;
}

void EncodeGameDataRecord(const CGame& game, std::vector<uint8_t>& record)
{
    const bool setUp = game.IsSetUp();
    // Four bytes are held for the head, which is filled in last, when the whole length is known.
    record.assign(4, 0);
    if (setUp) {
        const PositionSetup fields = game.GetStartPosition().GetSetup();
        uint8_t setup[kSetupHeadSize + kPackedBoard256Size];
        setup[0] = 2;
        setup[1] = static_cast<uint8_t>((fields.enPassantFile & 15) | (fields.sideToMove & 1) << 4);
        setup[2] = static_cast<uint8_t>(fields.castling);
        setup[3] = static_cast<uint8_t>(fields.moveNumber);
        EncodePackedBoard256(fields.board, setup + kSetupHeadSize);
        record.insert(record.end(), setup, setup + sizeof setup);
    }
    std::vector<uint8_t> moves;
    CGameMoveCoder::Native().EncodeGame(game, moves);
    record.insert(record.end(), moves.begin(), moves.end());
    if (record.size() > kMaxGameRecordLength) throw CInvalidArgException(L"game too long for the game data file");
    record[0] = setUp ? kSetupFlag : 0;
    PutBigEndian(record.data() + 1, static_cast<uint32_t>(record.size()), 3);
}

uint32_t CNativeDataFile::WriteGameData(const CGame& game, uint64_t offset, uint32_t oldSlotLength)
{
    std::vector<uint8_t> record;
    EncodeGameDataRecord(game, record);
    return WriteGameRecord(record, offset, oldSlotLength);
}

// With an old slot of 280 bytes, a record of 250 keeps 280 and one of 300 gets 556. No record
// length exceeds kAppendSlot, so an append returns that value unchanged and causes no resize.
uint32_t GameDataSlotFor(uint32_t recordLength, uint32_t oldSlotLength)
{
    return recordLength > oldSlotLength ? recordLength + kSlotSpare : oldSlotLength;
}

uint32_t CNativeDataFile::WriteGameRecord(const std::vector<uint8_t>& record, uint64_t offset, uint32_t oldSlotLength)
{
    const uint32_t slot = GameDataSlotFor(static_cast<uint32_t>(record.size()), oldSlotLength);
    // Growing comes first, or the longer record would overwrite the start of the next one.
    if (slot != oldSlotLength) ResizeSlot(offset, oldSlotLength, slot);
    CFile& stream = Stream();
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    stream.Write(record.data(), record.size());
    LengthChanged();
    return slot;
}

void CNativeDataFile::ResizeSlot(uint64_t offset, uint64_t oldLength, uint64_t newLength)
{
    CFile& stream = Stream();
    const uint64_t fileLength = stream.GetLength();
    // An old slot reaching past the end is cut to what exists: at offset 900 of a 1000-byte file,
    // 256 becomes 100.
    oldLength = offset >= fileLength ? 0 : std::min(oldLength, fileLength - offset);
    if (offset > fileLength) stream.SetLength(offset);
    ReplaceFileRange(stream, offset, oldLength, newLength, nullptr, kMoveChunk);
}

// Unlike ReadGameData, this answers -1 for a bad offset or a short head instead of throwing.
int CNativeDataFile::ReadTaggedTextType(uint64_t offset)
{
    CFile& stream = Stream();
    if (offset < kNativeDataHeaderSize || offset >= stream.GetLength()) return -1;
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    uint8_t head[6] = {};
    if (ReadExact(stream, head, sizeof head) != sizeof head || head[0] != 0x80) return -1;
    // The type is stored low byte first, unlike the big-endian fields of the game records.
    return head[4] | head[5] << 8;
}

} // namespace talvorn
