#pragma once
// Sorting the (position key, game) records of a position index in bounded
// memory: each producer (one per reading thread) gathers records in a buffer
// of its own, and a full buffer is sorted and written as a run to a scratch
// file beside the index; the runs are then merged into one sorted stream.
// However many games a family holds, memory stays at the buffers and one
// read buffer per run merged at once; runs beyond that are merged in rounds.
// The scratch files are removed as soon as they are made, so they vanish
// with the process whatever ends it.

#include "databases/native/PositionKey.h"
#include "platform/File.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talvorn {

// The key zero-padded to its longest length, the game number (big-endian)
// and flags, so that comparing the bytes orders by key, then game; keys
// compare as the key table orders them (the header byte holds the length).
struct PositionRecord {
    static constexpr size_t kKeyBytes = kMaxPositionKeyLength;
    static constexpr size_t kSize = kKeyBytes + 5;
    static constexpr uint8_t kWithinPlies = 1; // reached within the indexed plies

    std::array<uint8_t, kSize> bytes{};

    int Game() const;
    void SetGame(int number);
    uint8_t Flags() const { return bytes[kSize - 1]; }
    void SetFlags(uint8_t flags) { bytes[kSize - 1] = flags; }
    uint8_t* Key() { return bytes.data(); }
    const uint8_t* Key() const { return bytes.data(); }
    size_t KeyLength() const { return bytes[0] & 0x1F; }
    bool SameKey(const PositionRecord& other) const { return std::memcmp(Key(), other.Key(), kKeyBytes) == 0; }
    bool operator==(const PositionRecord&) const = default;
    bool operator<(const PositionRecord& other) const
    {
        // Four eight-byte words and the last four bytes, as unsigned numbers
        // in byte order.
        for (size_t at = 0; at < 32; at += 8) {
            const uint64_t mine = Word(bytes.data() + at);
            const uint64_t theirs = Word(other.bytes.data() + at);
            if (mine != theirs) return mine < theirs;
        }
        return std::memcmp(bytes.data() + 32, other.bytes.data() + 32, kSize - 32) < 0;
    }

private:
    static uint64_t Word(const uint8_t* at)
    {
        uint64_t word;
        std::memcpy(&word, at, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return word;
    }
};

class CPositionRecordSort {
public:
    // Scratch files are made beside `beside`; `memoryBytes` is shared by the
    // producers' buffers (the merge's read buffers come on top, at most
    // kMergeMemory).
    CPositionRecordSort(std::wstring beside, size_t memoryBytes, int producers);
    ~CPositionRecordSort();
    CPositionRecordSort(const CPositionRecordSort&) = delete;
    CPositionRecordSort& operator=(const CPositionRecordSort&) = delete;

    static constexpr size_t kMergeMemory = size_t{8} << 20;

    // Producer p (one thread each) adds records; Finish writes what its
    // buffer holds. Write failures raise CFileException.
    void Add(int producer, const PositionRecord& record);
    void Finish(int producer);

    // After every producer finished: the records in order, one at a time;
    // false at the end.
    bool Next(PositionRecord& record);

    // A run being merged, and the merge of several.
    class Reader;
    class Merger;

private:
    struct Run {
        size_t file;
        uint64_t offset;
        uint64_t count;
    };

    void WriteRun(int producer);
    size_t NewScratchFile();
    // Merges runs in rounds until one round's runs fit the merge's memory.
    void PrepareMerge();

    std::wstring m_beside;
    size_t m_bufferRecords;
    std::vector<std::vector<PositionRecord>> m_buffers;
    // Each producer's scratch file (its index in m_files, once made) and its
    // length.
    std::vector<std::pair<size_t, uint64_t>> m_producerFiles;
    std::mutex m_mutex; // guards m_files and m_runs while producers write
    std::vector<std::unique_ptr<CFile>> m_files;
    std::vector<Run> m_runs;
    std::unique_ptr<Merger> m_merger;
    bool m_merging = false;
};

} // namespace talvorn
