/*
 * Checks the file helpers together with the progress, allocation and sorting code they are used
 * with. Byte ranges are moved, replaced and deleted mostly in memory files, with chunks far
 * smaller than the data so that the overlap handling is exercised; one test repeats this on disk.
 * Progress is watched through a sink that records its calls, and through a job whose worker and
 * waiting thread meet at a mutex. Tests that need real files derive from TempFolder, which gives
 * each one a fresh directory.
 */
#include "core/util/CopyStream.h"
#include "core/util/FileBase.h"
#include "core/util/FileRanges.h"
#include "core/util/FileSystem.h"
#include "core/util/LargeBlockAllocator.h"
#include "core/util/ProgressJob.h"
#include "core/util/StableIndexSort.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"
#include "platform/VirtualMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace talvorn {

namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "talvorn_files_XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so the name is usable only after
        // the call. A fatal failure in SetUp keeps the test body from running without a folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // A folder without owner rights could not be emptied, so they are added back first. The
        // error_code overloads keep a failed clean-up from throwing.
        std::error_code ignored;
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_folder, ignored);
    }
    std::wstring PathOf(const std::string& name) const { return (m_folder / name).wstring(); }
    void Touch(const std::string& name, const std::string& content = "x") const
    {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // when Touch returns.
        std::ofstream(m_folder / name, std::ios::binary) << content;
    }
    std::string Contents(const std::string& name) const
    {
        std::ifstream in(m_folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_folder;
};

std::string Text(const CMemFile& file) { return std::string(file.Bytes().begin(), file.Bytes().end()); }

CMemFile MemFileOf(const std::string& bytes) { return CMemFile(bytes.data(), bytes.size()); }

// The alphabet repeats every 26 bytes, so text displaced by a smaller distance differs from what
// is expected.
std::string Digits(size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(static_cast<char>('A' + i % 26));
    return text;
}

// ---- byte ranges

TEST(FileRanges, ReplaceGrowsShrinksOrOverwrites)
{
    struct Case {
        uint64_t offset, oldLength, newLength;
        const char* newBytes;
        size_t chunk;
        const char* result;
    };
    // Starting from "ABCDEFGHIJ".
    const Case cases[] = {
        {2, 3, 3, "xyz", 4, "ABxyzFGHIJ"},     // equal lengths: in place
        {2, 3, 5, "vwxyz", 3, "ABvwxyzFGHIJ"}, // growing
        {2, 3, 1, "z", 3, "ABzFGHIJ"},         // shrinking
        {0, 10, 0, nullptr, 4, ""},
        {10, 0, 2, "!!", 1, "ABCDEFGHIJ!!"},   // at the end
        {0, 0, 3, "123", 2, "123ABCDEFGHIJ"},  // at the start, overlapping chunks
        {4, 2, 4, nullptr, 2, "ABCDEFGHGHIJ"}, // no new bytes: the gap keeps what was there
    };
    for (const Case& c : cases) {
        CMemFile file = MemFileOf("ABCDEFGHIJ");
        // Growing 3 bytes to 5 takes FGHIJ from offset 5 to 7 in chunks of 3. With null bytes and
        // 2 growing to 4, GHIJ goes from 6 to 8 while offsets 4 to 7 still hold EFGH, hence
        // ABCDEFGHGHIJ.
        ReplaceFileRange(file, c.offset, c.oldLength, c.newLength, c.newBytes, c.chunk);
        EXPECT_EQ(Text(file), c.result) << c.offset << " " << c.oldLength << " " << c.newLength;
    }
}

TEST(FileRanges, MovesCutTheCountAndKeepOverlapsIntact)
{
    CMemFile up = MemFileOf("0123456789");
    // Moving up has to begin with the last chunk. Offsets 2 to 9 go to 5 to 12, and copying the
    // front first would overwrite bytes 5 and 6 before they were read. The file grows to 13 bytes.
    MoveFileBytesUp(up, 2, 5, 100, 2); // cut to the 8 bytes after 2, overlapping
    EXPECT_EQ(Text(up), "0123423456789");
    CMemFile down = MemFileOf("0123456789");
    // Moving down is the mirror case, where the front has to go first. 456789 lands on offsets 1
    // to 6, and since the file keeps its length the old 789 remains after it.
    MoveFileBytesDown(down, 4, 1, 100, 3);
    EXPECT_EQ(Text(down), "0456789789");
    CMemFile same = MemFileOf("0123456789");
    MoveFileBytesDown(same, 10, 3, 5, 3); // nothing after the source
    EXPECT_EQ(Text(same), "0123456789");
}

TEST(FileRanges, RangesOutsideTheFileAreRefusedBeforeAnyChange)
{
    CMemFile file = MemFileOf("0123456789");
    // An offset equal to the length, 10, is still valid for appending; 11 is the first one
    // refused.
    EXPECT_THROW(ReplaceFileRange(file, 11, 0, 1, "x", 4), CInvalidArgException);
    EXPECT_THROW(ReplaceFileRange(file, 8, 3, 1, "x", 4), CInvalidArgException);
    // 2 + UINT64_MAX wraps to 1, so a plain sum compared with the length would accept this range.
    // In the next call the new end, 2 + UINT64_MAX - 1, wraps to 0 in the same way.
    EXPECT_THROW(ReplaceFileRange(file, 2, UINT64_MAX, 1, "x", 4), CInvalidArgException);
    EXPECT_THROW(ReplaceFileRange(file, 2, 1, UINT64_MAX - 1, nullptr, 4), CInvalidArgException);
    EXPECT_THROW(ReplaceFileRange(file, 2, 1, 1, "x", 0), CInvalidArgException);
    EXPECT_THROW(MoveFileBytesUp(file, 11, 12, 1, 4), CInvalidArgException);
    EXPECT_THROW(MoveFileBytesUp(file, 5, 4, 1, 4), CInvalidArgException);
    EXPECT_THROW(MoveFileBytesUp(file, 0, UINT64_MAX, 5, 4), CInvalidArgException);
    EXPECT_THROW(MoveFileBytesDown(file, 4, 5, 1, 4), CInvalidArgException);
    EXPECT_THROW(MoveFileBytesDown(file, 20, 0, 1, 4), CInvalidArgException);
    const FileByteRange beyond[] = {{11, 1}};
    EXPECT_THROW(DeleteFileRanges(file, beyond), CInvalidArgException);
    const FileByteRange overlapping[] = {{2, 4}, {5, 1}};
    EXPECT_THROW(DeleteFileRanges(file, overlapping), CInvalidArgException);
    const FileByteRange unsorted[] = {{5, 1}, {2, 1}};
    EXPECT_THROW(DeleteFileRanges(file, unsorted), CInvalidArgException);
    // One file has gone through the whole list, so its unchanged text shows that the arguments are
    // checked before the first write.
    EXPECT_EQ(Text(file), "0123456789");
}

TEST(FileRanges, DeleteRanges)
{
    struct Case {
        std::vector<FileByteRange> ranges;
        std::string result;
    };
    const std::string original = Digits(30);
    const Case cases[] = {
        {{{10, 5}, {20, 5}}, original.substr(0, 10) + original.substr(15, 5) + original.substr(25, 5)},
        {{}, original},
        {{{0, 30}}, ""},
        {{{25, 100}}, original.substr(0, 25)}, // runs past the end: removed up to the end
        {{{0, 1}, {1, 1}, {29, 1}}, original.substr(2, 27)},
        {{{3, 0}, {30, 0}}, original},
    };
    // Ranges are offsets in the original file, not in what earlier deletions leave: {10, 5} and
    // {20, 5} keep 0 to 9, 15 to 19 and 25 to 29. They must be sorted and may touch but not
    // overlap. A range of length 0 may start at the very end.
    for (const Case& c : cases) {
        CMemFile file = MemFileOf(original);
        DeleteFileRanges(file, c.ranges);
        EXPECT_EQ(Text(file), c.result);
    }
}

TEST(FileRanges, MergeAdjacentRanges)
{
    std::vector<FileByteRange> ranges = {{0, 10}, {10, 5}, {20, 5}, {25, 5}};
    // The range at 10 begins where the first one ends and is joined to it. Between 15 and 20 there
    // is a gap, so the second pair stays separate.
    MergeAdjacentRanges(ranges);
    EXPECT_EQ(ranges, (std::vector<FileByteRange>{{0, 15}, {20, 10}}));
    std::vector<FileByteRange> none;
    MergeAdjacentRanges(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(TempFolder, RangeOperationsOnARealFile)
{
    const std::string original = Digits(5000);
    Touch("r.bin", original);
    CFile file;
    file.Open(PathOf("r.bin"), CFile::modeReadWrite);
    const FileByteRange ranges[] = {{100, 1500}, {2000, 1}, {4990, 10}};
    // This leaves 100 + 400 + 2989 = 3489 bytes. Replacing the first of them by 3000 new ones
    // makes 6488.
    DeleteFileRanges(file, ranges);
    ReplaceFileRange(file, 0, 1, 3000, std::string(3000, '#').data(), 700);
    file.Close();
    const std::string expected =
        std::string(3000, '#') + original.substr(1, 99) + original.substr(1600, 400) + original.substr(2001, 2989);
    EXPECT_EQ(Contents("r.bin"), expected);
}

// ---- copying with progress

class RecordingSink : public CProgressSink {
public:
    void SetRange(int64_t total) override { m_calls.push_back("range " + std::to_string(total)); }
    bool SetPos(int64_t position) override
    {
        m_calls.push_back("pos " + std::to_string(position));
        // Counting down from -1 moves away from 0, so the default does not cancel. With 2 the
        // second position is the one that returns false.
        return --m_positionsBeforeCancel != 0;
    }
    void Finish() override { m_calls.push_back("finish"); }

    std::vector<std::string> m_calls;
    int m_positionsBeforeCancel = -1;
};

TEST(CopyStream, CopiesWithProgressAndStopsWhenCancelled)
{
    const std::string source = Digits(2500);
    CMemFile from = MemFileOf(source);
    CMemFile to = MemFileOf("old contents that are longer than nothing");
    RecordingSink sink;
    EXPECT_TRUE(CopyStreamWithProgress(to, from, &sink));
    EXPECT_EQ(Text(to), source);
    EXPECT_EQ(sink.m_calls,
              (std::vector<std::string>{"range 2500", "pos 1024", "pos 2048", "pos 2500", "pos 2500", "finish"}));

    // Reading has left the source at its end, so it is rewound before it is copied again.
    from.Seek(0, SeekFrom::Begin);
    RecordingSink cancelling;
    cancelling.m_positionsBeforeCancel = 2;
    EXPECT_FALSE(CopyStreamWithProgress(to, from, &cancelling));
    // The target held 2500 bytes from the first copy, so 2048 shows that old contents do not
    // survive a cancelled copy. The chunk whose report was answered with false has already been
    // written.
    EXPECT_EQ(to.GetLength(), 2048u);
    EXPECT_EQ(cancelling.m_calls.back(), "finish");

    from.Seek(0, SeekFrom::Begin);
    EXPECT_TRUE(CopyStreamWithProgress(to, from, nullptr));
    EXPECT_EQ(Text(to), source);
}

TEST(ProgressSink, SectionsReportAfterTheSectionsBefore)
{
    // A section passes its positions on, shifted by the ranges of the sections finished before it:
    // 100 + 10 = 110. Counting the second Finish as well would give 210. The sections' own
    // SetRange and Finish calls do not reach the parent.
    RecordingSink parent;
    {
        auto first = parent.CreateSection(0);
        first->SetRange(100);
        first->SetPos(40);
        first->Finish();
        first->Finish(); // counted once
    }
    auto second = parent.CreateSection(1);
    second->SetRange(50);
    second->SetPos(10);
    EXPECT_EQ(parent.m_calls, (std::vector<std::string>{"pos 40", "pos 110"}));
}

// ---- jobs on a worker thread, started without waiting

// Starts a job and records on the worker every position the waiting side
// could have seen; Wait blocks the test thread until the job has ended.
class StartedJob {
public:
    void Start(CProgressJob::Work work)
    {
        // The callback captures this, so the object must stay in place until the job has ended.
        // The waiter holds the same mutex while it tests HasEnded, so the notification cannot fall
        // between its test and its sleep.
        m_job.Start(std::move(work), [this] {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(m_job.GetPosition());
            if (m_job.HasEnded()) m_ended.notify_all();
        });
    }
    void WaitForEnd()
    {
        std::unique_lock lock(m_mutex);
        ASSERT_TRUE(m_ended.wait_for(lock, std::chrono::seconds(60), [this] { return m_job.HasEnded(); }))
            << "the job did not end within 60 s";
    }

    CProgressJob m_job;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<int64_t> m_seen;
};

TEST(ProgressJob, OutcomeIsSettledWhenTheJobEnds)
{
    using Outcome = CProgressJob::Outcome;
    struct Case {
        const char* name;
        bool cancelFirst;
        std::function<void(CProgressSink&)> work;
        Outcome outcome;
        bool throws;
    };
    // Finish settles the outcome unless a cancel came first, and returning without either gives
    // NotFinished. An exception is kept for the waiting side: Join rethrows it instead of
    // returning an outcome.
    const std::vector<Case> cases = {
        {"empty range and finish", false,
         [](CProgressSink& s) {
             s.SetRange(0);
             s.Finish();
         },
         Outcome::Finished, false},
        {"return without finish", false,
         [](CProgressSink& s) {
             s.SetRange(5);
             s.SetPos(2);
         },
         Outcome::NotFinished, false},
        {"throw after finish", false,
         [](CProgressSink& s) {
             s.Finish();
             throw std::runtime_error("late");
         },
         Outcome::Finished, true},
        {"throw after cancel", true,
         [](CProgressSink& s) {
             if (!s.SetPos(1)) throw std::runtime_error("stop");
         },
         Outcome::Cancelled, true},
        {"finish after cancel", true,
         [](CProgressSink& s) {
             s.SetPos(1);
             s.Finish();
         },
         Outcome::Cancelled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedJob started;
        if (c.cancelFirst) {
            // A job cancelled before its start still runs its work, which learns of the cancel
            // when SetPos returns false.
            started.m_job.Cancel();
            started.m_job.Cancel(); // twice is once
        }
        started.Start(c.work);
        started.WaitForEnd();
        if (c.throws)
            EXPECT_THROW(started.m_job.Join(), std::runtime_error);
        else
            EXPECT_EQ(started.m_job.Join(), c.outcome);
    }
}

TEST(ProgressJob, CancelStopsThePositionsAndSectionsMoveSteadily)
{
    StartedJob started;
    std::atomic<bool> cancelled{false};
    std::vector<bool> answers;
    started.Start([&](CProgressSink& sink) {
        sink.SetRange(100);
        for (const int size : {40, 60}) {
            auto section = sink.CreateSection(0);
            // The first section's 40 is done when the second begins, so the second one's 0 to 60
            // arrive as 40 to 100.
            section->SetRange(size);
            for (int position = 0; position <= size; position += 10)
                section->SetPos(position);
            section->Finish();
        }
        // The worker is held here so that SetPos(7) is certain to come after the cancel.
        while (!cancelled)
            std::this_thread::yield();
        answers.push_back(sink.SetPos(7));
        sink.Finish();
    });
    // The positions the waiting side saw climb from 0 to 100 without a step back.
    while (started.m_job.GetPosition() < 100)
        std::this_thread::yield();
    // Cancel must come before the flag. The other way round the worker could leave its loop and
    // report position 7 to a job not yet cancelled.
    started.m_job.Cancel();
    cancelled = true;
    started.WaitForEnd();
    EXPECT_EQ(started.m_job.Join(), CProgressJob::Outcome::Cancelled);
    // The worker fills this vector without a lock; it may be read here because Join has returned.
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(started.m_job.GetPosition(), 100); // the bar stays where it was
    ASSERT_FALSE(started.m_seen.empty());
    EXPECT_TRUE(std::is_sorted(started.m_seen.begin(), started.m_seen.end()));
    EXPECT_EQ(started.m_seen.front(), 0);
    EXPECT_EQ(started.m_seen.back(), 100);
}

// ---- files and folders

TEST_F(TempFolder, ExistenceTimesAndWholeFileWrites)
{
    const std::wstring path = PathOf("a.bin");
    EXPECT_FALSE(FileExists(path));
    // A missing file has write time 0 instead of raising an error, so callers can compare times
    // without asking first whether the file exists.
    EXPECT_EQ(GetFileWriteTime(path), 0);
    WriteBufferToFile(path, "hello", 5);
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileExists(m_folder.wstring()));
    EXPECT_FALSE(FileExists(L""));
    EXPECT_NEAR(static_cast<double>(GetFileWriteTime(path)), static_cast<double>(std::time(nullptr)), 5.0);
    WriteBufferToFile(path, "hi", 2);
    // Nothing of the longer text remains: a write replaces the whole file, and one of zero bytes,
    // even from a null buffer, empties it.
    EXPECT_EQ(Contents("a.bin"), "hi");
    WriteBufferToFile(path, nullptr, 0);
    EXPECT_EQ(Contents("a.bin"), "");
    EXPECT_THROW(WriteBufferToFile(PathOf("missing/x.bin"), "x", 1), CFileException);
}

TEST(FileSystem, WildcardMatching)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* pattern;
        bool matches;
    };
    // The pattern must cover the whole name, so *.pgn refuses game.pgnx. A question mark stands
    // for exactly one character, *.* also takes names without a dot, and case is ignored beyond
    // ASCII too, as the last row shows.
    const Case cases[] = {
        {L"Game.PGN", L"*.pgn", true}, {L"game.pgn", L"*.PGN", true}, {L"game.pgnx", L"*.pgn", false},
        {L"README", L"*.*", true},     {L"a.b.c", L"*.c", true},      {L"abc", L"a?c", true},
        {L"ac", L"a?c", false},        {L"abc", L"*", true},          {L"", L"*", true},
        {L"abc", L"a*b*c*", true},     {L"axbyc", L"a*b*d", false},   {L"\x00C4rger.krh", L"\x00E4*.KRH", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST_F(TempFolder, FindsFilesAndFoldersByPattern)
{
    Touch("b.pgn");
    Touch("A.PGN");
    Touch("c.krh");
    Touch("d.txt");
    fs::create_directory(m_folder / "sub.pgn");
    fs::create_directory(m_folder / "other");

    auto names = [](const std::vector<FileFindRecord>& records) {
        std::vector<std::wstring> result;
        for (const FileFindRecord& record : records)
            result.push_back(record.m_name);
        return result;
    };
    std::vector<FileFindRecord> records;
    FindFilesInFolder(L"*.pgn", m_folder.wstring(), records, false);
    EXPECT_EQ(names(records), (std::vector<std::wstring>{L"A.PGN", L"b.pgn"}));
    EXPECT_EQ(records[0].m_size, 1u);
    EXPECT_FALSE(records[0].IsFolder());

    records.clear();
    // When folders are asked for, the pattern plays no part: it matches neither name, yet both are
    // found.
    FindFilesInFolder(L"ignored", m_folder.wstring(), records, true);
    EXPECT_EQ(names(records), (std::vector<std::wstring>{L"other", L"sub.pgn"}));
    EXPECT_TRUE(records[0].IsFolder());

    records.clear();
    // Results follow the order of the patterns and are sorted by name within each, so c.krh comes
    // before A.PGN. Spaces around a pattern are dropped.
    FindFilesByPatternList(L" *.krh ; *.pgn,x*:", m_folder.wstring(), records);
    EXPECT_EQ(names(records), (std::vector<std::wstring>{L"c.krh", L"A.PGN", L"b.pgn"}));
    records.clear();
    // An empty list means no restriction: the four files are found, the two folders are not.
    FindFilesByPatternList(L"", m_folder.wstring(), records);
    EXPECT_EQ(records.size(), 4u);

    records.clear();
    FindFilesInFolder(L"*", PathOf("missing"), records, false);
    EXPECT_TRUE(records.empty());
}

// ---- the file base

class CountingFile : public CFileBase {
public:
    void Load() override { ++m_loads; }
    // Writing through GetFile means that the file must already be open for writing when InitNew is
    // called. Its three bytes let later opens tell loaded contents from a truncated file.
    void InitNew() override
    {
        ++m_inits;
        GetFile().Write("HDR", 3);
    }
    int m_loads = 0;
    int m_inits = 0;
};

TEST_F(TempFolder, FileBaseOpenRules)
{
    const std::wstring path = PathOf("data.bin");
    {
        CountingFile file;
        // The second argument allows creating and the third asks for reading only. After a failed
        // Open the object stays closed and can be opened again, as happens below.
        EXPECT_THROW(file.Open(path, false, false), CFileException);
        EXPECT_FALSE(file.IsOpen());
        try {
            file.Open(path, false, false);
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
            EXPECT_EQ(e.m_fileName, path);
        }
        file.Open(path, true, false);
        EXPECT_EQ(file.m_inits, 1);
        EXPECT_EQ(file.m_loads, 0);
        EXPECT_FALSE(file.IsReadOnly());
        EXPECT_EQ(file.GetPath(), path);
    }
    EXPECT_EQ(Contents("data.bin"), "HDR");
    {
        CountingFile file;
        file.Open(path, true, false); // exists: loaded, not truncated
        EXPECT_EQ(file.m_loads, 1);
        EXPECT_EQ(file.m_inits, 0);
        EXPECT_EQ(file.GetFile().GetLength(), 3u);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        // Closing a file that is already closed does nothing.
        file.Close();
    }
    {
        // Read-only with create makes a missing file and still counts it as existing.
        CountingFile file;
        file.Open(PathOf("new.bin"), true, true);
        EXPECT_EQ(file.m_loads, 1);
        EXPECT_TRUE(file.IsReadOnly());
        EXPECT_TRUE(FileExists(PathOf("new.bin")));
        EXPECT_THROW(file.GetFile().Write("x", 1), CFileException);
    }
    // The superuser may write in spite of the permission bits, so the fallback to reading can be
    // seen only by other users.
    if (::geteuid() != 0) {
        // A file that can't be written opens for reading alone.
        fs::permissions(m_folder / "data.bin", fs::perms::owner_read);
        CountingFile file;
        file.Open(path, false, false);
        EXPECT_TRUE(file.IsReadOnly());
        EXPECT_EQ(file.m_loads, 1);
    }
    {
        // Stored paths with backslashes open the same file.
        std::wstring stored = path;
        std::replace(stored.begin(), stored.end(), L'/', L'\\');
        CountingFile file;
        file.Open(stored, false, true);
        // The path is kept as it was given; only the opening treats a backslash as a separator.
        EXPECT_EQ(file.GetPath(), stored);
        EXPECT_EQ(file.GetFile().GetLength(), 3u);
    }
}

// ---- the allocator

class NoHeapAllocator : public CLargeBlockAllocator {
protected:
    // A heap that always fails leaves mapped memory as the only source, so the fallback can be
    // tested without using up real memory.
    void* AllocateFromHeap(size_t) override { return nullptr; }
};

TEST(LargeBlockAllocator, AlignsRecordsAndFrees)
{
    CLargeBlockAllocator allocator;
    void* block = allocator.Allocate(100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    std::memset(block, 0xAB, 100);
    void* empty = allocator.Allocate(0);
    // A request for 0 bytes gets a block of its own, which is counted and freed like the others.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(allocator.GetBlockCount(), 2u);
    allocator.Free(block);
    allocator.Free(block); // no longer known: ignored
    allocator.Free(nullptr);
    // Free looks the address up among its own blocks first; a stack address or one already freed
    // is not found, and the count stays at 1.
    int local = 0;
    allocator.Free(&local);
    EXPECT_EQ(allocator.GetBlockCount(), 1u);
    allocator.FreeAll();
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
    allocator.Allocate(10); // freed by the destructor
}

TEST(LargeBlockAllocator, RefusesSizesNearTheLimitCleanly)
{
    CLargeBlockAllocator allocator;
    // Adding even a little to such sizes wraps: SIZE_MAX - 7 + 8 is 0. They must be refused before
    // any sum is formed, or a tiny block would pass for a huge one.
    for (const size_t size : {SIZE_MAX, SIZE_MAX - 7, SIZE_MAX - 8, static_cast<size_t>(PTRDIFF_MAX)})
        EXPECT_EQ(allocator.Allocate(size), nullptr) << size;
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}

TEST(LargeBlockAllocator, FallsBackToMappedMemoryForBigBlocksOnly)
{
    NoHeapAllocator allocator;
    EXPECT_EQ(allocator.Allocate(1000), nullptr); // small: no fallback
    const size_t size = 4 * 1024 * 1024;
    auto* block = static_cast<unsigned char*>(allocator.Allocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    block[0] = 1;
    block[size - 1] = 2;
    allocator.Free(block);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}

TEST(LargeBlockAllocator, BigBlocksStartOnAHugePageAndKeepTheirWholeLength)
{
    // One and a half huge pages: the size is no multiple of a page, so the last byte lies in the
    // middle of the second one.
    const size_t size = 3 * kHugePageBytes / 2;
    if (GetFreePhysicalMemory() < 4 * kHugePageBytes) GTEST_SKIP() << "too little free memory for a huge-page block";
    CLargeBlockAllocator allocator;
    auto* block = static_cast<unsigned char*>(allocator.Allocate(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePageBytes, 0u);
    // Fresh big blocks read as zero at both ends. Filling the whole length afterwards shows that
    // the part beyond the first page can be written as well.
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[size - 1], 0);
    std::memset(block, 0x5A, size);
    allocator.Free(block);
    EXPECT_EQ(allocator.GetBlockCount(), 0u);
}

TEST(LargeBlockAllocator, ManyThreadsAtOnce)
{
    CLargeBlockAllocator allocator;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&allocator] {
            for (int i = 0; i < 2000; ++i) {
                void* block = allocator.Allocate(static_cast<size_t>(16 + i % 64));
                ASSERT_NE(block, nullptr);
                // Blocks with i divisible by 3 are kept: 0, 3 up to 1998 are 667 in each thread. A
                // lost update of the shared records would make the count below differ.
                if (i % 3 != 0) allocator.Free(block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(allocator.GetBlockCount(), 4u * 667);
}

TEST(StableIndexSort, EqualRecordsKeepTheirOrder)
{
    struct Record {
        int key;
        char tag;
    };
    std::vector<Record> records = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {0, 'e'}};
    // The comparison returns a negative, zero or positive number. Key 0 comes first, then b and d
    // with key 1, then a and c with key 2, each pair in its original order.
    StableIndexSort(std::span<Record>(records), [](const Record& x, const Record& y) { return x.key - y.key; });
    std::string tags;
    for (const Record& record : records)
        tags.push_back(record.tag);
    EXPECT_EQ(tags, "ebdac");
}

} // namespace

} // namespace talvorn
