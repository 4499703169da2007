/*
 * Keeps learned positions across runs, with the learning table as the staging area between the
 * hash tables and the file. Loading decodes the file into that table, then replays each record
 * through StoreHashEntry by setting the global board's key and side to those of the record. Saving
 * goes the other way: it reads the file again, merges the learned hash entries of both sides over
 * it and replaces the file. Both directions overwrite the table and learningCount, so the table's
 * contents last only until the next load or save.
 */
#include "engines/quendra/Learning.h"

#include <string>
#include <unistd.h>
#include <vector>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineFiles.h"

namespace quendra {

LearningState g_learning;

namespace {

// The top byte is cast before shifting because a value of 128 or more, moved up 24 bits as a plain
// int, would run into the sign bit.
uint32_t Little32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Little16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Advances the caller's pointer, so successive calls lay fields end to end.
void PutLittle(uint8_t*& p, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *p++ = static_cast<uint8_t>(value >> (8 * i));
}

LearningRecord DecodeRecord(const uint8_t* p)
{
    return {Little32(p),      Little32(p + 4), Little16(p + 8), static_cast<int16_t>(Little16(p + 10)),
            Little16(p + 12), Little16(p + 14)};
}

bool ScoreIsPossible(const LearningRecord& r)
{
    return r.score >= -kLearningScoreLimit && r.score <= kLearningScoreLimit;
}

// Reads the file's records into the learning table, in batches of 20, until
// a batch is short or the table is full; records with impossible scores are
// left out. -1 when the file is missing, 0 with no records when it is not a
// learning file, else the number of records read.
int ReadLearningFile()
{
    int64_t size = 0;
    const int fd = OpenRegularFile(LearningFilePath(false), &size);
    if (fd < 0) return -1;
    uint8_t head[4];
    // Reset before the magic is checked, so a file of another kind leaves an empty table; a
    // missing file has already returned with the old count intact.
    g_learning.learningCount = 0;
    if (ReadFileAt(fd, head, 4, 0) == 4 && Little32(head) == kLearningMagic) {
        LearningRecord* table = LearningTable();
        uint8_t batch[kLearningBatch * kLearningRecordBytes];
        int64_t offset = 4;
        int count = 0;
        for (;;) {
            const size_t got = ReadFileAt(fd, batch, sizeof batch, offset);
            offset += static_cast<int64_t>(got);
            // Division drops a partial record at the end: 50 bytes give 3 records and the last 2
            // bytes are ignored.
            const int records = static_cast<int>(got / kLearningRecordBytes);
            for (int i = 0; i < records && count < kLearningRecords; ++i) {
                const LearningRecord r = DecodeRecord(batch + i * kLearningRecordBytes);
                // The count moves only for a kept record, so the table has no gaps.
                if (ScoreIsPossible(r)) table[count++] = r;
            }
            if (records < kLearningBatch || count >= kLearningRecords) break;
        }
        g_learning.learningCount = count;
    }
    ::close(fd);
    return g_learning.learningCount;
}

} // namespace

LearningRecord* LearningTable() { return reinterpret_cast<LearningRecord*>(g_hash.learningTable); }

std::string LearningFilePath(bool createFolder) { return WritableEngineFolder(createFolder) + kLearningFileName; }

void LoadLearningFile()
{
    if (!g_hash.learningTable) return;
    if (ReadLearningFile() < 0) return;
    EngineBoard& b = g_board;
    // The replay borrows the board's side and key and the global weight, so all are saved here and
    // put back after the loop.
    const int side = b.sideToMove;
    const uint32_t key0 = b.hashKey[0], key1 = b.hashKey[1];
    const uint16_t weight = g_hash.learningWeight;
    LearningRecord* table = LearningTable();
    for (int i = 0; i < g_learning.learningCount; ++i) {
        LearningRecord& r = table[i];
        b.hashKey[0] = r.key0;
        b.hashKey[1] = r.key1;
        b.sideToMove = (r.flags & kLearningSideBit) ? kBlack : kWhite;
        // The side now lives in sideToMove, so its bit is cleared before the flags are stored.
        // Flags 0xC512 mean black, become 0x8512, and pass 5 from bits 8-13 as the third argument
        // below.
        r.flags = static_cast<uint16_t>(r.flags & ~kLearningSideBit);
        // Each load costs a learned position one unit of weight, down to 0.
        g_hash.learningWeight = static_cast<uint16_t>(r.weight > 0 ? r.weight - 1 : 0);
        StoreHashEntry(r.flags | kHashLearned, r.score, (r.flags >> 8) & 63, 1, r.move);
    }
    g_hash.learningWeight = weight;
    b.sideToMove = side;
    b.hashKey[0] = key0;
    b.hashKey[1] = key1;
    g_learning.learningChanged = false;
}

void MakeLearningRecord(int side, LearningRecord* record, const HashEntry& entry)
{
    record->key0 = entry.key0;
    record->key1 = entry.key1;
    record->move = entry.move;
    record->score = entry.score;
    record->weight = entry.extra;
    record->flags =
        static_cast<uint16_t>((entry.flags & ~kLearningSideBit) | (side ? kLearningSideBit : 0) | kHashLearned);
}

void MergeLearningEntry(int side, const HashEntry& entry)
{
    LearningRecord* table = LearningTable();
    if (!table) return;
    LearningRecord* lightest = nullptr;
    for (int i = 0; i < g_learning.learningCount; ++i) {
        LearningRecord& r = table[i];
        if (r.key0 == entry.key0 && r.key1 == entry.key1) {
            MakeLearningRecord(side, &r, entry);
            return;
        }
        // Remembers the first of the lightest records no heavier than the entry. With weights 7,
        // 3, 5, 3 and an entry of 5, the first 3 is chosen; if all were above 5, a full table
        // would drop the entry. The scan still runs on, as a later record may have the same key.
        if (r.weight <= entry.extra && (!lightest || r.weight < lightest->weight)) lightest = &r;
    }
    if (g_learning.learningCount < kLearningRecords)
        MakeLearningRecord(side, &table[g_learning.learningCount++], entry);
    else if (lightest)
        MakeLearningRecord(side, lightest, entry);
}

void MergeAllLearnedEntries()
{
    for (int side = 0; side < 2; ++side) {
        const HashEntry* t = g_hash.table[side];
        if (!t) continue;
        for (uint32_t i = 0; i < g_hash.entryCount; ++i)
            if (t[i].flags & kHashLearned) MergeLearningEntry(side, t[i]);
    }
}

bool SaveLearningFile()
{
    if (!g_hash.learningTable) return true;
    // Reading first keeps file records that are no longer in the hash tables; merging afterwards
    // lets newer entries replace those with the same key.
    if (ReadLearningFile() < 0) g_learning.learningCount = 0;
    MergeAllLearnedEntries();
    const int count = g_learning.learningCount;
    // With no records the existing file, if there is one, is left alone and the save counts as
    // done.
    if (count > 0) {
        std::vector<uint8_t> bytes(4 + static_cast<size_t>(count) * kLearningRecordBytes);
        uint8_t* p = bytes.data();
        PutLittle(p, kLearningMagic, 4);
        for (int i = 0; i < count; ++i) {
            const LearningRecord& r = LearningTable()[i];
            PutLittle(p, r.key0, 4);
            PutLittle(p, r.key1, 4);
            PutLittle(p, r.move, 2);
            PutLittle(p, static_cast<uint16_t>(r.score), 2);
            PutLittle(p, r.weight, 2);
            PutLittle(p, r.flags, 2);
        }
        // A save that fails leaves the old file as it was.
        if (!ReplaceFileAtomically(LearningFilePath(true), bytes.data(), bytes.size())) return false;
    }
    g_learning.learningChanged = false;
    return true;
}

} // namespace quendra
