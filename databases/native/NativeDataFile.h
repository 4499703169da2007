#pragma once
// The game data file ("krg") and the annotations file ("kra") of the native
// database: a 26-byte big-endian header (header size, file length and a
// second value, each also in a 64-bit form), then the records, each in a
// slot that runs to the next record's offset and may end in slack bytes.
//
// A game data record: flags (0x40 with a set-up block), 24-bit record length
// counting from the flags, the 36- or 28-byte set-up block, the compact move
// stream of the whole tree.

#include "core/chess/Game.h"
#include "databases/native/StreamFileBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

constexpr uint32_t kNativeDataHeaderSize = 26;
constexpr uint32_t kAppendSlot = 0xFFFFFFFFu; // the old slot length of an append
constexpr uint32_t kMaxGameRecordLength = 0xFFFFFF;

// The game data record of a game (head, set-up block, move stream). A record
// past the 24-bit length is refused with CInvalidArgException.
void EncodeGameDataRecord(const CGame& game, std::vector<uint8_t>& record);
// The slot a record of recordLength takes in a slot of oldSlotLength
// (kAppendSlot at the end of the file): the old one while it fits, else the
// record's length + 256.
uint32_t GameDataSlotFor(uint32_t recordLength, uint32_t oldSlotLength);

class CNativeDataFile : public CStreamFileBase {
public:
    void Load() override { ReadHeader(); }
    void InitNew() override;

    void ReadHeader();
    // Sets the stored file length to the file's length and writes the header.
    void WriteHeader();
    // While deferred, record writes leave the file header's length fields
    // stale; switching it off writes them (bulk appends spare a seek and a
    // write per game).
    void DeferHeader(bool on);
    // Writes the header after a write that may have grown the file, or
    // marks it stale while deferred.
    void LengthChanged();
    uint64_t GetLength() { return Stream().GetLength(); }

    // Reads the game at offset into game (header untouched), the record
    // bounded by slotLength (-1: by the end of the file). A record shorter than
    // its head, longer than its slot, or with a set-up block that is no valid
    // position raises CFileException (invalidFile). Returns false when the
    // move stream was damaged: the moves before the damage stay. Without
    // moveData the nodes hold the moves alone (see CGameMoveCoder), for a
    // reader that only replays them.
    bool ReadGameData(CGame& game, uint64_t offset, int64_t slotLength, bool moveData = true);
    // Writes the game's record at offset into a slot of oldSlotLength bytes
    // (kAppendSlot for an append at the end of the file); a record that no
    // longer fits grows the slot to its length + 256, moving what follows.
    // Returns the slot length in use. A record past the 24-bit length is
    // refused with CInvalidArgException before anything is written.
    uint32_t WriteGameData(const CGame& game, uint64_t offset, uint32_t oldSlotLength);
    // The same for a record EncodeGameDataRecord made.
    uint32_t WriteGameRecord(const std::vector<uint8_t>& record, uint64_t offset, uint32_t oldSlotLength);

    // The type of the tagged text at offset (1 and 2 are the older format, 3
    // the current one), or -1 when no tagged text starts there.
    int ReadTaggedTextType(uint64_t offset);

    // Replaces the bytes of a slot by newLength bytes, moving what follows.
    void ResizeSlot(uint64_t offset, uint64_t oldLength, uint64_t newLength);

private:
    uint8_t m_header[kNativeDataHeaderSize] = {};
    bool m_deferHeader = false;
    bool m_headerStale = false;
};

} // namespace talvorn
