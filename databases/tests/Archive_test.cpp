/*
 * Tests the archive containers from the single decoding stages up to opening a database packed
 * inside one. Containers are built in memory by CArchiveWriter, some are then damaged or
 * enciphered, and the fixture writes them to a temporary folder and opens them through the file
 * format registry. The open context carries the user's answers, the size limit and the progress
 * runner, and tests change it between openings. Many tests end by listing the folder, because a
 * refused or cancelled container must leave nothing but itself behind.
 */
#include "core/util/BinaryStream.h"
#include "core/util/ExceptionEx.h"
#include "core/util/ProgressJob.h"
#include "core/util/StringTable.h"
#include "databases/FileFormats.h"
#include "databases/archive/ArchiveDecoder.h"
#include "databases/archive/ArchiveEntryStream.h"
#include "databases/archive/ArchiveFactories.h"
#include "databases/archive/ArchiveExtraction.h"
#include "databases/archive/ArchiveWriter.h"
#include "databases/archive/DesReadFile.h"
#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

using namespace talvorn;
using talvorn::nativetest::TempFolder;

namespace {

namespace fs = std::filesystem;

// Holds exactly one game, which the game counts below rely on.
const char kPgnText[] = "[Event \"Archive\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n";

ArchiveBytes Bytes(std::string_view text) { return ArchiveBytes(text.begin(), text.end()); }

// Content that the compressing stages have something to do with: runs,
// repeated pieces and noise.
ArchiveBytes MixedContent(std::mt19937& random, size_t size)
{
    ArchiveBytes content;
    while (content.size() < size) {
        switch (random() % 3) {
        case 0: content.insert(content.end(), random() % 300, static_cast<uint8_t>(random())); break;
        case 1:
            // A copied piece is 40 bytes, so this keeps the modulus below at 11 or more. While the
            // content is shorter, the round adds nothing and the loop draws again.
            if (content.size() > 50) {
                const size_t from = random() % (content.size() - 40);
                const ArchiveBytes piece(content.begin() + static_cast<long>(from),
                                         content.begin() + static_cast<long>(from + 40));
                content.insert(content.end(), piece.begin(), piece.end());
            }
            break;
        default:
            for (int i = static_cast<int>(random() % 100); i > 0; --i)
                content.push_back(static_cast<uint8_t>(random()));
        }
    }
    // The last piece usually overshoots, and callers need the exact size to hit block boundaries.
    content.resize(size);
    return content;
}

ArchiveBytes ReadAll(const fs::path& path)
{
    // A file that cannot be opened reads as empty, so a comparison with real content still fails.
    std::ifstream file(path, std::ios::binary);
    return ArchiveBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const ArchiveBytes& bytes)
{
    // Truncation lets a test write a container again under the same name without a tail of the
    // longer one.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FolderContent(const fs::path& folder)
{
    std::vector<std::string> names;
    // Folders are listed as well as files, so an empty folder left behind by a failed extraction
    // shows up.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no fixed order, and the lists are compared whole.
    std::sort(names.begin(), names.end());
    return names;
}

class ArchiveFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registered formats outlive a fixture, so they are cleared before registering and
        // again in TearDown to keep tests independent.
        ClearFileFormats();
        RegisterFileFormats();
        fs::create_directories(m_root);
    }
    void TearDown() override { ClearFileFormats(); }

    fs::path Container(const char* name, const ArchiveBytes& bytes)
    {
        const fs::path path = m_root / name;
        WriteAll(path, bytes);
        return path;
    }
    // Opens the container as the registry does, with the context's answers.
    std::unique_ptr<CGameDatabase> Open(const fs::path& path)
    {
        return OpenGameDatabase(path.wstring(), m_context, true, false);
    }

    TempFolder m_folder{"archive_test_"};
    // One level below the temporary folder, so that an entry escaping through ".." lands where a
    // test can list it. It is initialised from m_folder and must stay declared after it.
    fs::path m_root = fs::path(m_folder.File("box"));
    CDatabaseOpenContext m_context;
};

TEST(ArchiveDecoder, DecodesTheLzItems)
{
    CArchiveDecoder decoder;
    std::vector<uint8_t> out(kArchiveBlockSize);
    // Control word 0x8000: the first item is a run of 5 + 3 copies of 'A'.
    const uint8_t run[] = {0x00, 0x80, 0x05, 0x41};
    ASSERT_EQ(decoder.DecodeLz(run, sizeof run, out.data(), out.size()), 8u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 8), "AAAAAAAA");
    // Three literals, then 30 00 copies them from distance 3.
    const uint8_t copy[] = {0x00, 0x10, 'x', 'y', 'z', 0x30, 0x00};
    // The control word is stored low byte first: 00 10 is 0x1000, whose three clear top bits stand
    // for the literals and whose fourth bit marks the copy.
    ASSERT_EQ(decoder.DecodeLz(copy, sizeof copy, out.data(), out.size()), 6u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "xyzxyz");
    // A long run: 16 * b1 + l + 19 copies.
    const uint8_t longRun[] = {0x00, 0x80, 0x12, 0x01, 'r'};
    // Here l is 2, the low half of 0x12, and b1 is 1, which makes 37 bytes.
    EXPECT_EQ(decoder.DecodeLz(longRun, sizeof longRun, out.data(), out.size()), 2u + 16 + 19);
}

TEST(ArchiveDecoder, RefusesDamagedBlocks)
{
    CArchiveDecoder decoder;
    std::vector<uint8_t> out(kArchiveBlockSize);
    // Fifteen runs of 4,114 bytes exceed the block.
    std::vector<uint8_t> bomb = {0xFF, 0xFF};
    // Each item yields 16 * 255 + 15 + 19 = 4,114 bytes: fourteen make 57,596, and the fifteenth
    // would take the output to 61,710.
    for (int i = 0; i < 15; ++i)
        bomb.insert(bomb.end(), {0x1F, 0xFF, 0x00});
    // The first copy reaches back 3 bytes when none have been written, the second wants 4 bytes
    // from distance 3, and 0x12 lacks the two bytes that should follow it.
    const struct {
        const char* what;
        std::vector<uint8_t> data;
    } lz[] = {
        {"copy before the block start", {0x00, 0x80, 0x30, 0x00}},
        {"copy longer than its distance", {0x00, 0x18, 'a', 'b', 'c', 0x40, 0x00}},
        {"item cut short", {0x00, 0x80, 0x12}},
        {"control word cut short", {0x00}},
        {"output beyond the block", bomb},
    };
    for (const auto& c : lz)
        EXPECT_THROW(decoder.DecodeLz(c.data.data(), c.data.size(), out.data(), out.size()), CKRZException) << c.what;
    // A Huffman output length above the intermediate buffer.
    const uint8_t huge[] = {0xFF, 0xFF};
    EXPECT_THROW(decoder.DecodeHuffman(huge, sizeof huge, out.data(), kArchiveHuffmanBufferSize), CKRZException);
    // An empty block is an error, not a block of no bytes.
    EXPECT_THROW(decoder.DecodeBlock(nullptr, 0, out.data()), CKRZException);
}

TEST(ArchiveDecoder, HuffmanStageRoundTripsAndReadsZerosPastTheEnd)
{
    CArchiveDecoder decoder;
    std::mt19937 random(7);
    std::vector<uint8_t> out(kArchiveHuffmanBufferSize);
    // Covers the smallest outputs and one that fills the intermediate buffer to its last byte.
    for (const size_t size : {size_t{1}, size_t{2}, size_t{1000}, kArchiveHuffmanBufferSize}) {
        const ArchiveBytes content = MixedContent(random, size);
        const ArchiveBytes coded = EncodeArchiveHuffman(content.data(), content.size());
        ASSERT_EQ(decoder.DecodeHuffman(coded.data(), coded.size(), out.data(), out.size()), size);
        EXPECT_TRUE(std::equal(content.begin(), content.end(), out.begin())) << size;
    }
    // Length 3, symbol 0 with code "0", symbol 1 with code "1": the missing
    // code bits at the end read as 0.
    std::vector<uint8_t> payload(2 + 129, 0);
    // The output length is stored high byte first, unlike the control word of the LZ stage.
    payload[1] = 3;
    payload[2] = 0x10; // symbol 0: length 1, code 0
    // The two entries run on without a gap: the bits 0001 0 and 0001 1 together give 0x10 0xC0.
    payload[3] = 0xC0; // then symbol 1: length 1, code 1
    // The length field alone decides how many bytes come out, even when the code bits run short.
    EXPECT_EQ(decoder.DecodeHuffman(payload.data(), payload.size(), out.data(), out.size()), 3u);
    EXPECT_EQ(out[0], 0);
}

TEST(ArchivePassword, FoldsPasswordsIntoTheKey)
{
    const DesKey three = FoldPasswordToDesKey(L"abc");
    // A password shorter than the key is repeated until all eight bytes are filled.
    EXPECT_EQ(std::string(three.begin(), three.end()), "abcabcab");
    EXPECT_EQ(FoldPasswordToDesKey(L""), DesKey{});
    const DesKey nine = FoldPasswordToDesKey(L"abcdefghi");
    // The ninth character wraps round to the first byte, which is doubled before the XOR: 0x61
    // becomes 0xC2, and with 0x69 gives 0xAB. The other seven bytes stay as they were.
    EXPECT_EQ(nine[0], static_cast<uint8_t>(('a' * 2) ^ 'i'));
    EXPECT_EQ(std::string(nine.begin() + 1, nine.end()), "bcdefgh");
    // Characters go through the system ANSI code page: e-acute is one byte.
    EXPECT_EQ(FoldPasswordToDesKey(L"\u00e9")[7], 0xE9);
}

TEST(ArchivePassword, DecipheringFileSeeksAndReadsInsideBlocks)
{
    TempFolder folder("archive_des_");
    // 100 is no multiple of the 8-byte cipher block, so the data ends inside a block.
    ArchiveBytes plain(100);
    // A step of 7 gives 100 different byte values, so data read from a wrong offset cannot match
    // by chance.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    WriteAll(folder.File("x.krz"), CArchiveWriter::Encipher(plain, L"secret"));
    CDesReadFile file;
    file.SetKey(FoldPasswordToDesKey(L"secret"));
    file.Open(folder.File("x.krz"), CFile::modeRead);
    for (const int offset : {0, 3, 8, 13, 95}) {
        // Seek answers with the start of the cipher block while GetPosition gives the byte asked
        // for: 13 yields 8 and 13. Code that takes Seek's result for the position would be off by
        // up to 7.
        EXPECT_EQ(file.Seek(offset, SeekFrom::Begin), static_cast<uint64_t>(offset / 8 * 8));
        EXPECT_EQ(file.GetPosition(), static_cast<uint64_t>(offset));
        uint8_t buffer[40] = {};
        // Limited to the plain bytes that remain: at offset 95 only 5 are asked for.
        const size_t got = ReadExact(file, buffer, std::min<size_t>(sizeof buffer, plain.size() - offset));
        EXPECT_TRUE(std::equal(buffer, buffer + got, plain.begin() + offset)) << offset;
    }
    // Positions counted from the end are refused.
    EXPECT_THROW(file.Seek(0, SeekFrom::End), CFileException);
}

TEST_F(ArchiveFolder, WriterContainersRoundTripEveryMethodAndBlockBoundary)
{
    std::mt19937 random(42);
    CArchiveWriter writer;
    // The sizes sit on the block edges: 61,440 bytes fill one block, one byte more needs a second,
    // and an empty entry has none.
    const struct {
        size_t size;
        int method;
        uint64_t blocks;
    } entries[] = {
        {61440, CArchiveWriter::kStored, 1}, {61441, 0, 2}, {0, 1, 0}, {200000, 1, 4}, {150000, 2, 3}, {130001, 3, 3},
        {777, CArchiveWriter::kStored, 1},
    };
    std::vector<ArchiveBytes> contents;
    for (size_t i = 0; i < std::size(entries); ++i) {
        contents.push_back(MixedContent(random, entries[i].size));
        // Names go in as UTF-8 with backslashes between folders; the accented letter must come
        // back as one wide character below.
        writer.AddEntry("sub\\entr\xc3\xa9" + std::to_string(i) + ".bin", contents.back(), entries[i].method);
        EXPECT_EQ(ArchiveBlockCount(entries[i].size), entries[i].blocks);
    }
    const fs::path path = Container("all.krv", writer.Build());
    CArchiveFile container;
    container.Open(path.wstring(), false, true);
    ASSERT_EQ(container.GetEntryCount(), static_cast<int>(std::size(entries)));
    EXPECT_EQ(container.GetEntryName(1), L"sub\\entr\u00e91.bin");
    // An index out of range gives an empty name and does not throw.
    EXPECT_EQ(container.GetEntryName(99), L"");
    // Reads of odd sizes that cross block boundaries.
    for (size_t i = 0; i < contents.size(); ++i) {
        CArchiveEntryStream stream(container, container.ReadEntry(static_cast<int>(i)));
        ArchiveBytes back;
        // 4,099 does not divide the block size: fourteen full pieces end at 57,386, so the
        // fifteenth reaches across 61,440.
        uint8_t piece[4099];
        // A read of 0 bytes is the end; for the empty entry that is the very first one.
        for (size_t got; (got = stream.Read(piece, sizeof piece)) != 0;)
            back.insert(back.end(), piece, piece + got);
        EXPECT_EQ(back, contents[i]) << "entry " << i;
        // The stream runs forward only, so whoever needs an earlier byte has to open the entry
        // again.
        EXPECT_THROW(stream.Seek(1, SeekFrom::Begin), CFileException);
    }
    // The same open container is extracted after the single reads, so those must not have
    // disturbed it.
    const auto targets = ExtractAllEntries(container, m_root.wstring(), nullptr);
    ASSERT_EQ(targets.size(), contents.size());
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_EQ(ReadAll(m_root / "sub" / ("entr\xc3\xa9" + std::to_string(i) + ".bin")), contents[i]);
}

TEST_F(ArchiveFolder, OpensTheFirstDatabaseInsideButNeverAnInnerContainer)
{
    CArchiveWriter inner;
    inner.AddEntry("deep.pgn", Bytes(kPgnText), 1);
    CArchiveWriter writer;
    writer.AddEntry("readme.txt", Bytes("notes"), 0);
    writer.AddEntry("inner.krv", inner.Build(), 3);
    writer.AddEntry("games\\main.pgn", Bytes(kPgnText), 3);
    // The text file and the inner container both come before the game file and must be passed
    // over, even though the inner one holds a database too.
    auto database = Open(Container("set.krv", writer.Build()));
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetGameCount(), 1);
    EXPECT_EQ(fs::path(database->GetPath()), m_root / "games" / "main.pgn");
    EXPECT_FALSE(fs::exists(m_root / "deep.pgn"));

    CArchiveWriter onlyInner;
    onlyInner.AddEntry("inner2.krv", inner.Build(), 0);
    // Finding no database to open gives null without an exception, for a container that holds just
    // another one as for an empty one.
    EXPECT_EQ(Open(Container("nested.krv", onlyInner.Build())), nullptr);
    EXPECT_FALSE(fs::exists(m_root / "deep.pgn"));
    EXPECT_EQ(Open(Container("empty.krv", CArchiveWriter().Build())), nullptr);
}

TEST_F(ArchiveFolder, ProtectedContainerNeedsItsPassword)
{
    CArchiveWriter writer;
    writer.AddEntry("games.pgn", Bytes(kPgnText), 2);
    const fs::path path = Container("safe.krz", CArchiveWriter::Encipher(writer.Build(), L"Kasparov1985"));
    int asked = 0;
    std::wstring answer = L"wrong";
    // An empty optional stands for the prompt's Cancel, while a wrong password is still an answer;
    // the two end differently below.
    m_context.askPassword = [&](const std::wstring&) -> std::optional<std::wstring> {
        ++asked;
        if (answer.empty()) return std::nullopt;
        return answer;
    };
    try {
        Open(path);
        FAIL() << "a wrong password opened the container";
    } catch (const CKRZException& error) {
        EXPECT_EQ(error.GetMessageText(), L"Wrong Password");
    }
    // The wrong password is noticed before any entry reaches the disk.
    EXPECT_EQ(FolderContent(m_root), std::vector<std::string>{"safe.krz"});
    answer.clear(); // cancelled: no database and no error
    EXPECT_EQ(Open(path), nullptr);
    answer = L"Kasparov1985";

    // The extraction's progress cancelled: as quiet as the prompt's Cancel,
    // and nothing left behind. A failing extraction still says why.
    m_context.runWithProgress = [](const std::function<void(CProgressSink&)>& work) {
        // Cancelled before the work starts, so the extraction meets the cancellation whenever it
        // first reports progress.
        CProgressJob job;
        job.Cancel();
        job.Run(work);
    };
    EXPECT_THROW(OpenGameDatabaseUnlessDeclined(path.wstring(), m_context, false, false), CDatabaseOpenDeclined);
    EXPECT_EQ(FolderContent(m_root), std::vector<std::string>{"safe.krz"});
    m_context.runWithProgress = [](const std::function<void(CProgressSink&)>&) { throw CKRZException(L"broken"); };
    EXPECT_THROW(OpenGameDatabaseUnlessDeclined(path.wstring(), m_context, false, false), CKRZException);
    // The opening before this one was declined; that must not stick to the context and make a real
    // failure look like the user's choice.
    EXPECT_FALSE(m_context.declined);
    // Without a runner the extraction still has to work, just with no progress shown.
    m_context.runWithProgress = nullptr;

    auto database = Open(path);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->GetGameCount(), 1);
    // One question for each opening: the wrong password, the cancelled prompt, the cancelled
    // progress, the broken runner and the success.
    EXPECT_EQ(asked, 5);
}

TEST_F(ArchiveFolder, RefusesHostileRecordsBeforeWritingAnything)
{
    // Paths that climb out, absolute and drive paths, empty parts, a missing file name, a control
    // character, a bare dot, invalid UTF-8 and names that clash with files already taken.
    const struct {
        const char* name;
    } hostile[] = {
        {"..\\escape.pgn"},
        {"a\\..\\..\\escape.pgn"},
        {"\\abs.pgn"},
        {"/abs.pgn"},
        {"C:\\drive.pgn"},
        {"a\\\\b.pgn"},
        {"dir\\"},
        {"bell\a.pgn"},
        {"."},
        {"bad\xff.pgn"},
        {"box.krv"},      // the container itself
        {"first.pgn\\x"}, // inside the first entry's file
    };
    for (const auto& c : hostile) {
        CArchiveWriter writer;
        writer.AddEntry("first.pgn", Bytes(kPgnText), 0);
        // The bad name comes second on purpose: an extraction that checked names as it went would
        // already have written first.pgn.
        writer.AddEntry(c.name, Bytes(kPgnText), 0);
        Container("box.krv", writer.Build());
        EXPECT_THROW(Open(m_root / "box.krv"), CKRZException) << c.name;
        EXPECT_EQ(FolderContent(m_root), std::vector<std::string>{"box.krv"}) << c.name;
    }
    // Looks one level up as well, where the names with ".." would have landed.
    EXPECT_EQ(FolderContent(m_root.parent_path()), std::vector<std::string>({"box", "box/box.krv"}));
}

TEST_F(ArchiveFolder, RefusesOversizeBombsAndTruncatedContainers)
{
    CSettingsStore settings;
    EXPECT_EQ(GetArchiveSizeLimit(settings), kDefaultArchiveSizeLimit);
    // The setting counts in units of 1 << 20 bytes, so 1 means 1,048,576.
    settings.SetInt(kArchiveSizeLimitSetting, 1);
    EXPECT_EQ(GetArchiveSizeLimit(settings), uint64_t{1} << 20);

    // Sizes beyond the limit: nothing is written.
    CArchiveWriter bomb;
    // Each entry stays below the limit set further down and only their sum of 1,200,000 exceeds
    // it, so the limit has to cover the container as a whole.
    for (int i = 0; i < 3; ++i)
        bomb.AddEntry("zeros" + std::to_string(i) + ".pgn", ArchiveBytes(400000, ' '), 1);
    const ArchiveBytes bombBytes = bomb.Build();
    // The container itself is tiny, so its file size gives no hint of what it unpacks to.
    EXPECT_LT(bombBytes.size(), 20000u);
    m_context.archiveSizeLimit = 1000000;
    EXPECT_THROW(Open(Container("bomb.krv", bombBytes)), CKRZException);
    EXPECT_EQ(FolderContent(m_root), std::vector<std::string>{"bomb.krv"});
    // Back to the default, so that the refusals below come from the missing bytes and not from the
    // limit.
    m_context.archiveSizeLimit = kDefaultArchiveSizeLimit;

    // A record whose data lies beyond the file, and a container cut short
    // inside its last entry: the entries decoded before are removed again.
    CArchiveWriter writer;
    writer.AddEntry("a\\one.pgn", Bytes(kPgnText), 0);
    writer.AddEntry("two.pgn", ArchiveBytes(100000, 'x'), CArchiveWriter::kStored);
    ArchiveBytes bytes = writer.Build();
    // The last 10 bytes belong to the second entry; the first one is intact.
    bytes.resize(bytes.size() - 10);
    EXPECT_THROW(Open(Container("cut.krv", bytes)), CKRZException);
    CArchiveWriter compressed;
    compressed.AddEntry("a\\one.pgn", Bytes(kPgnText), 0);
    std::mt19937 random(3);
    compressed.AddEntry("two.pgn", MixedContent(random, 100000), 1);
    bytes = compressed.Build();
    bytes.resize(bytes.size() - 10);
    EXPECT_THROW(Open(Container("cut2.krv", bytes)), CKRZException);
    // The folder "a" made for the first entry has to be gone too, not just the file in it.
    EXPECT_EQ(FolderContent(m_root), std::vector<std::string>({"bomb.krv", "cut.krv", "cut2.krv"}));
}

TEST_F(ArchiveFolder, RefusesRecordsShorterThanAnEntry)
{
    // One written entry whose header then claims 38,146 entries of a record
    // size that steps less than a record, or not at all.
    CArchiveWriter writer;
    writer.AddEntry("games.pgn", Bytes(kPgnText), 0);
    const ArchiveBytes good = writer.Build();
    for (const unsigned recordSize : {0u, 1u, 148u}) {
        ArchiveBytes bytes = good;
        // The header holds the entry count in bytes 2 and 3 and the record size in 4 and 5, low
        // byte first: 38,146 is 0x9502, stored as 02 95.
        bytes[2] = 38146 & 0xFF;
        bytes[3] = 38146 >> 8;
        bytes[4] = static_cast<uint8_t>(recordSize);
        bytes[5] = 0;
        EXPECT_THROW(Open(Container("same.krv", bytes)), CKRZException) << recordSize;
        bytes[2] = 1; // a single entry is refused alike
        bytes[3] = 0;
        EXPECT_THROW(Open(Container("same.krv", bytes)), CKRZException) << recordSize;
        EXPECT_EQ(FolderContent(m_root), std::vector<std::string>{"same.krv"}) << recordSize;
    }
    // The unaltered bytes open, so the refusals above are due to the changed header fields alone.
    ASSERT_NE(Open(Container("same.krv", good)), nullptr);
}

TEST_F(ArchiveFolder, KeepsAnExistingFileUnlessTheUserAgrees)
{
    CArchiveWriter writer;
    writer.AddEntry("mine.pgn", Bytes(kPgnText), 1);
    const fs::path path = Container("update.krv", writer.Build());
    // Two games against the container's one, so the game count tells which of the files was
    // opened.
    const std::string original = "[Event \"Mine\"]\n\n1. d4 *\n\n[Event \"Mine 2\"]\n\n1. c4 *\n";
    WriteAll(m_root / "mine.pgn", Bytes(original));
    std::vector<std::wstring> asked;
    bool agree = false;
    m_context.confirmOverwrite = [&](const std::wstring& target) {
        asked.push_back(target);
        return agree;
    };
    auto kept = Open(path);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetGameCount(), 2);
    // Closes the database before its file is read here and replaced by the next opening.
    kept.reset();
    EXPECT_EQ(ReadAll(m_root / "mine.pgn"), Bytes(original));
    // The user is asked once, with the full path of the file at stake.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(fs::path(asked[0]), m_root / "mine.pgn");
    agree = true;
    // Nothing but the answer has changed since the first opening, so the single game must come
    // from the container.
    auto replaced = Open(path);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->GetGameCount(), 1);
}

TEST(ProgressJobRunner, RunsOnAWorkerAndHandsBackItsException)
{
    CProgressJob job;
    std::thread::id worker;
    int watched = 0;
    job.Run(
        [&](CProgressSink& sink) {
            // Written on the worker and read after Run returns, which therefore must have waited
            // for the work to end.
            worker = std::this_thread::get_id();
            sink.SetRange(10);
            EXPECT_TRUE(sink.SetPos(4));
            // Six times the watch interval, so the watcher gets its turn while the work is still
            // running.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            sink.Finish();
        },
        [&](const CProgressJob&) { ++watched; }, std::chrono::milliseconds(5));
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(job.GetRange(), 10);
    EXPECT_EQ(job.GetPosition(), 4);
    EXPECT_TRUE(job.IsFinished());
    EXPECT_GT(watched, 0);
    CProgressJob failing;
    // An exception thrown on the worker must reach the caller of Run with its type kept.
    EXPECT_THROW(failing.Run([](CProgressSink&) { throw CKRZException(L"broken"); }), CKRZException);
    CProgressJob cancelled;
    cancelled.Cancel();
    // A false answer from SetPos is how the work learns that it should stop; the job that was not
    // cancelled got true above.
    cancelled.Run([](CProgressSink& sink) { EXPECT_FALSE(sink.SetPos(1)); });
}

} // namespace
