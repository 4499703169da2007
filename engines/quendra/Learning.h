// Position learning: positions where the search result moved markedly are
// stored as learned transposition entries (never replaced) and kept from one
// run to the next in a file in the engine's writable folder. The file is a
// 32-bit magic followed by at most 4096 16-byte records:
//   hash word 0, hash word 1 (32 bits each), move (16), score (signed 16),
//   learning weight (16), flags (16: the entry's flags with bit 14 = the side
//   to move, bit 15 = learned), all little endian.
#pragma once

#include <cstdint>
#include <string>

#include "engines/quendra/HashTable.h"

namespace quendra {

inline constexpr const char* kLearningFileName = "Quendra13.lrn";
inline constexpr uint32_t kLearningMagic = 0x4A85F355;
inline constexpr int kLearningRecordBytes = 16;
inline constexpr int kLearningRecords = kLearningTableBytes / kLearningRecordBytes;
inline constexpr int kLearningBatch = 20;
inline constexpr uint16_t kLearningSideBit = 0x4000;
// Scores beyond a mate in 0 cannot come from the engine.
inline constexpr int kLearningScoreLimit = 8192;

struct LearningRecord {
    uint32_t key0;
    uint32_t key1;
    uint16_t move;
    int16_t score;
    uint16_t weight;
    uint16_t flags;
};
static_assert(sizeof(LearningRecord) == kLearningRecordBytes);

struct LearningState {
    int learningCount = 0;        // records in the learning table
    bool learningChanged = false; // a learned entry was stored since the last load or save
};

extern LearningState g_learning;

// Where the file is read and written.
std::string LearningFilePath(bool createFolder);

void LoadLearningFile();
// False when the file could not be written (a full disk): the old file
// stays, and so does learningChanged, so a later save tries again.
bool SaveLearningFile();
void MergeLearningEntry(int side, const HashEntry& entry);
void MergeAllLearnedEntries();
void MakeLearningRecord(int side, LearningRecord* record, const HashEntry& entry);
// The records in the learning table (learningCount of them).
LearningRecord* LearningTable();

} // namespace quendra
