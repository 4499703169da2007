#pragma once
// The header file ("krh") of the native database: a 44-byte file header,
// then one 46-byte record per game or text record, record n at 46 * (n + 1).
// The record count stored is the number of records plus one. All record
// fields are big-endian.

#include "databases/native/StreamFileBase.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace talvorn {

constexpr uint8_t kNativeDeletedMark = 0x80;
constexpr uint8_t kNativeGameKind = 1;
constexpr uint8_t kNativeTextKind = 3;
constexpr int kNativeRecordSize = 46;
constexpr int kNativeFileHeaderSize = 44;

// The in-memory form every batch operation uses, for game and text records
// alike. An empty record has every reference -1; a text record carries its
// flags, its text's offset (in the game data offset), tournament, annotator
// and source references, round and subround.
struct NativeRecord {
    uint8_t flags = 0;
    uint32_t gameDataOffset = 0;
    uint32_t annotationOffset = 0;
    int32_t white = -1;
    int32_t black = -1;
    int32_t tournament = -1;
    int32_t annotator = -1;
    int32_t source = -1;
    uint32_t date = 0;
    uint8_t result = 0;
    uint8_t reserved = 0;
    uint8_t round = 0;
    uint8_t subround = 0;
    uint16_t whiteElo = 0;
    uint16_t blackElo = 0;
    uint16_t eco = 0;
    uint16_t medals = 0;
    uint32_t contentFlags = 0;
    uint16_t contentSizeFlags = 0;
    uint8_t moveCount = 0;

    bool IsGame() const { return (flags & 0x7F) == kNativeGameKind; }
    bool IsText() const { return !IsGame() && (flags & 3) == kNativeTextKind; }
    bool IsDeleted() const { return (flags & kNativeDeletedMark) != 0; }

    bool operator==(const NativeRecord&) const = default;
};

// The 46 bytes of a record in its kind's layout, and back.
void EncodeGameRecord(const NativeRecord& record, uint8_t bytes[kNativeRecordSize]);
void EncodeTextRecord(const NativeRecord& record, uint8_t bytes[kNativeRecordSize]);
NativeRecord DecodeNativeRecord(const uint8_t bytes[kNativeRecordSize]);

class CNativeHeaderFile : public CStreamFileBase {
public:
    // Refuses a header whose flags byte has any of its low seven bits set, a
    // record size other than 46 or a header size that leaves no count, with
    // CFileException (invalidFile). A count beyond the records in the file
    // reads as the records present.
    void Load() override { ReadHeader(); }
    void InitNew() override;

    void ReadHeader();
    void WriteHeader();

    // Records plus one, as stored.
    int64_t GetRecordCount() const { return m_recordCount; }
    int GetGameCount() const { return static_cast<int>(m_recordCount - 1); }
    // The game count the file header states, which may exceed the records
    // the file holds (a file cut short).
    int64_t GetStatedGameCount() const { return m_statedRecordCount - 1; }
    void SetGameCount(int games);
    // While on, SetGameCount changes only the count in memory; off writes
    // the header. A bulk append writes its records first and the count that
    // covers them last, so that the count never names a record not yet
    // written.
    void DeferCount(bool on);

    // Reads up to n records from first in one read; returns the number of
    // whole records read.
    int ReadRecords(std::vector<NativeRecord>& records, int first, int n);
    // Writes records[0 .. n) at first, first + 1 ... in one write: game
    // records in full; a text record keeps its stored bytes but takes the
    // offset, tournament, source and annotator references, round and subround
    // of the in-memory form (a new one starts from zeros); other kinds are
    // left as stored.
    void WriteRecords(const std::vector<NativeRecord>& records, int first, int n);
    NativeRecord ReadRecord(int number);
    void WriteRecord(const NativeRecord& record, int number);

    // Adds the deltas to every non-zero game data (and text) offset and every
    // non-zero annotation offset of records first .. last, in batches.
    void ShiftDataOffsets(int first, int64_t gameDelta, int64_t annotationDelta);

    enum class Offset { GameData, Annotation };
    // The data slot of a record: its offset (or, when it has none, the next
    // record's that has one, with length 0) and the distance to the next
    // non-zero offset; length -1 when no later record has data, offset 0 and
    // length -1 when no record from number on has any.
    std::pair<int64_t, int64_t> FindDataSlot(int number, Offset which);

private:
    uint8_t m_header[kNativeFileHeaderSize] = {};
    int64_t m_recordCount = 1;
    int64_t m_statedRecordCount = 1;
    bool m_deferCount = false;
};

} // namespace talvorn
