/*
 * Sorts more records than fit in memory: Add fills a producer's buffer, WriteRun turns each full
 * one into a sorted run, and Finish sorts the remainder where it is. The first Next calls
 * PrepareMerge, which gives each run a Reader and lets a Merger pick the smallest current record.
 * Producers share m_files and m_runs, so the mutex covers those, while a buffer and its file entry
 * belong to one producer. Every producer's Finish must come before the first Next, because the
 * merge takes over the buffers without a lock.
 */
#include "databases/native/PositionRecordSort.h"

#include "databases/native/BigEndianBytes.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace talvorn {

namespace {

constexpr size_t kLeastReadBuffer = size_t{16} << 10;
// With 8 MiB of merge memory and at least 16 KiB for a run, 512 runs can be merged at once.
constexpr size_t kMostRunsAtOnce = CPositionRecordSort::kMergeMemory / kLeastReadBuffer;
constexpr size_t kWriteChunk = size_t{1} << 20;
constexpr size_t kNoFile = SIZE_MAX;

// Fills the whole buffer or throws. pread takes its offset as an argument and leaves the
// descriptor's own position alone, so many readers can take turns on one scratch file.
void ReadAt(CFile& file, uint64_t offset, void* buffer, size_t count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(file.Descriptor(), out + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) CFileException::ThrowErrno(got < 0 ? errno : EIO, file.GetFilePath());
        done += static_cast<size_t>(got);
    }
}

} // namespace

int PositionRecord::Game() const { return static_cast<int>(GetBigEndian(bytes.data() + kKeyBytes, 4)); }

void PositionRecord::SetGame(int number) { PutBigEndian(bytes.data() + kKeyBytes, static_cast<uint32_t>(number), 4); }

// One run being merged: records read from its scratch file a buffer at a
// time, or held in memory.
class CPositionRecordSort::Reader {
public:
    Reader(CFile& file, uint64_t offset, uint64_t count, size_t bufferRecords)
        : m_file(&file), m_offset(offset), m_left(count), m_bufferRecords(std::max<size_t>(bufferRecords, 1))
    { }
    explicit Reader(std::vector<PositionRecord> records) : m_records(std::move(records)) { }

    // Makes the first record current; false for an empty run.
    bool Start() { return Advance(); }
    const PositionRecord& Current() const { return m_records[m_at]; }
    bool Advance()
    {
        // The first call only loads a record; later ones step past the current one first. A run of
        // 1000 records read 455 at a time is loaded as 455, 455 and 90.
        if (m_started) ++m_at;
        m_started = true;
        if (m_at < m_records.size()) return true;
        // A run held in memory has no file and ends with its vector. The buffer is freed here, so
        // Current must not be called after false.
        if (m_file == nullptr || m_left == 0) {
            std::vector<PositionRecord>().swap(m_records);
            return false;
        }
        m_records.resize(static_cast<size_t>(std::min<uint64_t>(m_left, m_bufferRecords)));
        ReadAt(*m_file, m_offset, m_records.data(), m_records.size() * sizeof(PositionRecord));
        m_offset += m_records.size() * sizeof(PositionRecord);
        m_left -= m_records.size();
        m_at = 0;
        return true;
    }

private:
    CFile* m_file = nullptr;
    uint64_t m_offset = 0;
    uint64_t m_left = 0;
    size_t m_bufferRecords = 0;
    std::vector<PositionRecord> m_records;
    size_t m_at = 0;
    bool m_started = false;
};

// Records are written and read as raw arrays, so the struct may hold no padding.
static_assert(sizeof(PositionRecord) == PositionRecord::kSize);

// Merges runs: a heap of each run's current record (held in the heap
// itself, so that comparing touches little memory), the smallest on top.
class CPositionRecordSort::Merger {
public:
    explicit Merger(std::vector<std::unique_ptr<Reader>> readers) : m_readers(std::move(readers))
    {
        for (size_t i = 0; i < m_readers.size(); ++i)
            if (m_readers[i]->Start()) m_heap.push_back({m_readers[i]->Current(), i});
        for (size_t at = m_heap.size() / 2; at-- > 0;)
            SiftDown(at);
    }

    bool Next(PositionRecord& record)
    {
        if (m_heap.empty()) return false;
        Entry& top = m_heap.front();
        record = top.record;
        Reader& reader = *m_readers[top.reader];
        if (reader.Advance()) {
            top.record = reader.Current();
        } else {
            // A run that ended gives its place to the heap's last entry. If it was the last one
            // itself, the heap becomes empty and SiftDown returns at once.
            top = m_heap.back();
            m_heap.pop_back();
        }
        SiftDown(0);
        return true;
    }

private:
    struct Entry {
        PositionRecord record;
        size_t reader;
    };

    void SiftDown(size_t at)
    {
        const size_t size = m_heap.size();
        if (size < 2) return;
        // The moving entry is held aside while smaller children move up, so a level costs one copy
        // instead of a swap.
        Entry moving = m_heap[at];
        for (;;) {
            size_t child = 2 * at + 1;
            if (child >= size) break;
            if (child + 1 < size && m_heap[child + 1].record < m_heap[child].record) ++child;
            if (!(m_heap[child].record < moving.record)) break;
            m_heap[at] = m_heap[child];
            at = child;
        }
        m_heap[at] = moving;
    }

    std::vector<std::unique_ptr<Reader>> m_readers;
    std::vector<Entry> m_heap;
};

// Each producer gets an equal share but at least 1024 records, so a small memoryBytes can be
// exceeded. 64 MiB for 4 producers gives each 466033 records of 36 bytes.
CPositionRecordSort::CPositionRecordSort(std::wstring beside, size_t memoryBytes, int producers)
    : m_beside(std::move(beside)),
      m_bufferRecords(
          std::max<size_t>(memoryBytes / sizeof(PositionRecord) / static_cast<size_t>(std::max(producers, 1)), 1024)),
      m_buffers(static_cast<size_t>(std::max(producers, 1))), m_producerFiles(m_buffers.size(), {kNoFile, 0})
{ }

// Defaulted here, where Merger is a complete type; the header only declares it.
CPositionRecordSort::~CPositionRecordSort() = default;

size_t CPositionRecordSort::NewScratchFile()
{
    // Used through the descriptor made, and nameless at once: what another
    // user puts under the name is never opened.
    std::wstring path;
    auto file = std::make_unique<CFile>();
    file->Attach(CreateTemporaryDescriptor(m_beside, 0600, path), path);
    RemoveFile(WideToUtf8(path));
    // Only the list needs the lock; the file is made before it is taken, so producers do not wait
    // for each other's file creation. The index returned stays valid because entries are later
    // reset but not erased.
    const std::lock_guard lock(m_mutex);
    m_files.push_back(std::move(file));
    return m_files.size() - 1;
}

void CPositionRecordSort::WriteRun(int producer)
{
    std::vector<PositionRecord>& buffer = m_buffers[static_cast<size_t>(producer)];
    std::sort(buffer.begin(), buffer.end());
    // Each producer appends its runs to a scratch file of its own.
    auto& [index, length] = m_producerFiles[static_cast<size_t>(producer)];
    if (index == kNoFile) index = NewScratchFile();
    CFile* file = nullptr;
    {
        // Another producer may be growing m_files, which moves its elements; the CFile behind the
        // pointer stays where it is and can be used after the lock is released.
        const std::lock_guard lock(m_mutex);
        file = m_files[index].get();
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
    const size_t total = buffer.size() * sizeof(PositionRecord);
    file->Seek(static_cast<int64_t>(length), SeekFrom::Begin);
    for (size_t done = 0; done < total; done += kWriteChunk)
        file->Write(bytes + done, std::min(kWriteChunk, total - done));
    {
        const std::lock_guard lock(m_mutex);
        m_runs.push_back({index, length, buffer.size()});
    }
    // The next run starts where this one ended; clear keeps the buffer's capacity for it.
    length += total;
    buffer.clear();
}

void CPositionRecordSort::Add(int producer, const PositionRecord& record)
{
    std::vector<PositionRecord>& buffer = m_buffers[static_cast<size_t>(producer)];
    // Starts with at most 4096 records, so a producer with little to add does not take its full
    // share.
    if (buffer.capacity() == 0) buffer.reserve(std::min<size_t>(m_bufferRecords, 4096));
    buffer.push_back(record);
    if (buffer.size() >= m_bufferRecords) WriteRun(producer);
}

void CPositionRecordSort::Finish(int producer)
{
    // The last records stay in memory: the merge reads them there.
    std::vector<PositionRecord>& buffer = m_buffers[static_cast<size_t>(producer)];
    // Sorted like a written run, since the merge relies on the order within each input; a record
    // added after this would break it.
    std::sort(buffer.begin(), buffer.end());
}

void CPositionRecordSort::PrepareMerge()
{
    m_merging = true;
    // Rounds: groups of runs merged into one run each, until the runs left
    // and the buffers held in memory can be merged at once.
    const auto fileRuns = [this] { return m_runs.size(); };
    const size_t inMemory = static_cast<size_t>(
        std::count_if(m_buffers.begin(), m_buffers.end(), [](const auto& buffer) { return !buffer.empty(); }));
    // 1000 file runs and 4 buffers exceed 512: groups of 512 and 488 become 2 runs, and 6 inputs
    // are left for the final merge.
    while (fileRuns() + inMemory > kMostRunsAtOnce) {
        std::vector<Run> next;
        for (size_t start = 0; start < m_runs.size(); start += kMostRunsAtOnce) {
            const size_t end = std::min(m_runs.size(), start + kMostRunsAtOnce);
            std::vector<std::unique_ptr<Reader>> readers;
            for (size_t i = start; i < end; ++i) {
                const Run& run = m_runs[i];
                readers.push_back(std::make_unique<Reader>(*m_files[run.file], run.offset, run.count,
                                                           kLeastReadBuffer / sizeof(PositionRecord)));
            }
            Merger merger(std::move(readers));
            const size_t index = NewScratchFile();
            CFile& out = *m_files[index];
            std::vector<PositionRecord> chunk;
            chunk.reserve(kWriteChunk / sizeof(PositionRecord));
            uint64_t count = 0;
            const auto flush = [&] {
                out.Write(chunk.data(), chunk.size() * sizeof(PositionRecord));
                count += chunk.size();
                chunk.clear();
            };
            PositionRecord record;
            while (merger.Next(record)) {
                chunk.push_back(record);
                if (chunk.size() == chunk.capacity()) flush();
            }
            flush();
            next.push_back({index, 0, count});
        }
        // The merged runs' files are no longer read.
        for (const Run& run : m_runs)
            m_files[run.file].reset();
        m_runs = std::move(next);
    }
    const size_t runs = fileRuns() + inMemory;
    // Fewer runs get larger buffers and so need fewer reads: 6 runs share the 8 MiB as about 1.3
    // MiB each.
    const size_t perRun = std::max(kLeastReadBuffer, kMergeMemory / std::max<size_t>(runs, 1));
    std::vector<std::unique_ptr<Reader>> readers;
    for (const Run& run : m_runs)
        readers.push_back(
            std::make_unique<Reader>(*m_files[run.file], run.offset, run.count, perRun / sizeof(PositionRecord)));
    for (std::vector<PositionRecord>& buffer : m_buffers) {
        if (!buffer.empty()) readers.push_back(std::make_unique<Reader>(std::move(buffer)));
        std::vector<PositionRecord>().swap(buffer);
    }
    m_merger = std::make_unique<Merger>(std::move(readers));
}

bool CPositionRecordSort::Next(PositionRecord& record)
{
    if (!m_merging) PrepareMerge();
    return m_merger->Next(record);
}

} // namespace talvorn
