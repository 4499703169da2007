// A writer killed during an append or a replace: the family's count, games
// and player searches agree afterwards, read-only at once and repaired by
// the next writable open, whatever name of the family the writer and the
// next open take.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/UpdateMark.h"
#include "databases/native/WriterMarks.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/HeaderSearchMask.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/TestChild.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace talvorn;
using namespace nativetest;

namespace {

const wchar_t* const kPlayers[] = {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo"};

// Game i of the family: its players follow from i; a new name every
// seventh game makes the player tree grow and turn.
CGame NumberedGame(int i, int variant = 0)
{
    CGame game;
    CGameHeader header;
    header.m_white = std::wstring(kPlayers[(i + variant) % 5]) + L", X";
    header.m_black = i % 7 == 0 ? L"New" + std::to_wstring(i) + L"z, Y" : std::wstring(kPlayers[(i + 1) % 5]) + L", Y";
    header.m_event.m_name = L"Event " + std::to_wstring(i % 3);
    header.SetResult(GameResult::Draw);
    game.SetHeader(header);
    Play(game, {"e2e4", i % 2 == 0 ? "e7e5" : "c7c5"});
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

// Game i lengthened and annotated: a replace by it outgrows the game data
// and annotation slots an import left, and moves the rest of both files.
CGame GrownGame(int i)
{
    CGame game = NumberedGame(i, 3);
    game.GoToNode(game.GetMainLine(), 2);
    Play(game, {"g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"});
    game.GetRootNode().m_annotations.SetTextAfter(std::wstring(300, L'x'), 0);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

constexpr int kGrownPlies = 8;

int CountPlayerGames(CNativeGameDatabase& database, const std::wstring& name)
{
    CHeaderSearchMask mask;
    mask.m_white = name;
    mask.m_ignoreColours = true;
    return database.Search(mask)->GetCount();
}

// Every game reads whole, as stored or as replaced; every player search
// finds what the headers of the family's games say, and every name record
// counts the games that name it.
void ExpectSearchesAgree(CNativeGameDatabase& database)
{
    std::map<std::wstring, int> expected;
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        ASSERT_TRUE(database.ReadGameContent(game, i, true, true)) << i;
        const int plies = game.GetMainLine().GetSize();
        EXPECT_TRUE(plies == 2 || plies == kGrownPlies) << i;
        EXPECT_EQ(game.GetRootNode().m_annotations.GetTextAfter().size(), plies == kGrownPlies ? 300u : 0u) << i;
        for (const std::wstring& name : {game.GetHeader().m_white, game.GetHeader().m_black})
            ++expected[name.substr(0, name.find(L','))];
    }
    for (const auto& [name, games] : expected)
        EXPECT_EQ(CountPlayerGames(database, name), games) << WideToUtf8(name);
    EXPECT_TRUE(database.PlayerFile().Verify());
}

class NativeUpdateRecovery : public ::testing::Test {
protected:
    void SetUp() override
    {
        CNativeGameDatabase database;
        database.Open(m_path, true, false);
        database.BeginBulkAppend();
        for (int i = 0; i < 60; ++i)
            database.AppendGame(NumberedGame(i));
        database.EndBulkAppend();
    }

    TempFolder m_folder{"native_update_recovery_test_"};
    std::wstring m_path = m_folder.File("f.krh");
};

TEST_F(NativeUpdateRecovery, AMarkedFamilyIsSearchedByItsRecordsAndRepairedByWhoeverMayWriteIt)
{
    EXPECT_FALSE(HasUpdateMark(m_path));
    {
        // What a writer killed in the middle may leave: a player tree whose
        // root lost a subtree, name counts one too high, a game gone from
        // its player's chain.
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        CPlayerFile& players = database.PlayerFile();
        TreeNode root;
        players.ReadNode(players.GetRoot(), root);
        root.left = -1;
        players.WriteNodeLinks(players.GetRoot(), root);
        PlayerRecord alpha = players.ReadRecordAt(0);
        ++alpha.m_games;
        players.ReplaceRecord(0, alpha);
        CCrossIndex(database.CrossSlots(), database.CrossChains()).RemoveFromCrossIndex(kCrossPlayers, 0, 5);
        SetUpdateMark(m_path);
    }
    {
        // A reader whose repair cannot be written (a full disk) reads the
        // family as it stands, by its records.
        SCOPED_TRACE("read-only, the disk full");
        const ScopedWriteFailure full(0);
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        ExpectSearchesAgree(database);
        const std::vector<std::wstring> notes = database.TakeNotes();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0].find(L"found by reading every record"), std::wstring::npos) << WideToUtf8(notes[0]);
        EXPECT_TRUE(HasUpdateMark(m_path));
    }
    {
        // Whoever may write the family repairs it, even to read it.
        SCOPED_TRACE("read-only");
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_FALSE(HasUpdateMark(m_path));
        EXPECT_EQ(database.TakeNotes().size(), 1u);
        ExpectSearchesAgree(database);
        EXPECT_EQ(database.PlayerFile().GetLiveCount(), database.PlayerFile().GetSlotCount());
        EXPECT_EQ(database.PlayerFile().ReadRecordAt(0).m_games,
                  static_cast<uint32_t>(CountPlayerGames(database, L"Alpha, X")));
    }
    {
        // Names found again rather than added twice.
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        const int slots = database.PlayerFile().GetSlotCount();
        database.AppendGame(NumberedGame(1));
        EXPECT_EQ(database.PlayerFile().GetSlotCount(), slots);
        EXPECT_FALSE(HasUpdateMark(m_path));
    }
    CNativeGameDatabase database;
    database.Open(m_path, false, true);
    EXPECT_TRUE(database.TakeNotes().empty());
    ExpectSearchesAgree(database);
}

TEST_F(NativeUpdateRecovery, AReplaceJournalThatMakesNoSenseIsRefusedBeforeAnyChange)
{
    const std::filesystem::path header = WideToUtf8(m_path);
    const auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string stored = bytes(header);
    const std::string journals[] = {"not a journal at all", std::string("TVREPL1\n", 8), std::string(64, '\0')};
    for (const std::string& journal : journals) {
        std::ofstream(WideToUtf8(ReplaceJournalPath(m_path)), std::ios::binary) << journal;
        for (const bool readOnly : {true, false}) {
            CNativeGameDatabase database;
            EXPECT_THROW(database.Open(m_path, false, readOnly), CDamagedFileException);
        }
        EXPECT_EQ(bytes(header), stored);
    }
    RemoveReplaceJournal(m_path);
    CNativeGameDatabase database;
    database.Open(m_path, false, false);
    database.ReplaceGame(GrownGame(3), 3);
    EXPECT_FALSE(HasReplaceJournal(m_path));
    ExpectSearchesAgree(database);
}

TEST_F(NativeUpdateRecovery, KilledAppendsAndReplacesLeaveAFamilyWhoseSearchesAgree)
{
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    const std::filesystem::path original = folder / "original";
    std::filesystem::create_directories(original);
    for (const char* extension : {"krh", "krp", "krt", "kre", "krs", "krc", "krj", "krg", "kra", "cit", "cib"})
        std::filesystem::copy_file(folder / (std::string("f.") + extension),
                                   original / (std::string("f.") + extension));
    // Each writer appends in bulk, then appends and replaces one game at a
    // time: in place (the games keep their length), and by a longer game
    // (which moves the later games). It tells ready once the family is open.
    const auto write = [this](testsupport::CTestChild& self) {
        CNativeGameDatabase database;
        database.Open(m_path, false, false);
        self.Ready();
        database.BeginBulkAppend();
        for (int i = 0; i < 200; ++i)
            database.AppendGame(NumberedGame(60 + i));
        database.EndBulkAppend();
        for (int i = 0; i < 40; ++i) {
            database.AppendGame(NumberedGame(260 + i));
            database.ReplaceGame(NumberedGame(i, 2), i);
            if (i % 2 == 0) database.ReplaceGame(GrownGame(40 + i), 40 + i);
        }
    };
    const auto restore = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.is_regular_file()) std::filesystem::remove(entry.path());
        }
        for (const auto& entry : std::filesystem::directory_iterator(original))
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    };
    // Kills (none for the first run) spread over the time a writer takes.
    std::chrono::steady_clock::duration span{};
    constexpr int kRuns = 8;
    int interrupted = 0;
    int journals = 0;
    for (int run = -1; run < kRuns; ++run) {
        SCOPED_TRACE(run);
        restore();
        testsupport::CTestChild writer("a writer of the family", [&](testsupport::CTestChild& self) {
            write(self);
            return 0;
        });
        ASSERT_TRUE(writer.AwaitReady());
        const auto started = std::chrono::steady_clock::now();
        if (run < 0) {
            EXPECT_EQ(writer.Finish(), 0);
            span = std::chrono::steady_clock::now() - started;
            continue;
        }
        std::this_thread::sleep_for(span * (run + 1) / (kRuns + 1));
        writer.Kill();
        interrupted += HasUpdateMark(m_path) ? 1 : 0;
        journals += HasReplaceJournal(m_path) ? 1 : 0;
        for (const bool readOnly : {true, false}) {
            CNativeGameDatabase database;
            database.Open(m_path, false, readOnly);
            EXPECT_GE(database.GetGameCount(), 60);
            ExpectSearchesAgree(database);
        }
        EXPECT_FALSE(HasUpdateMark(m_path));
        EXPECT_FALSE(HasReplaceJournal(m_path));
    }
    // Kills fell inside an update.
    EXPECT_GT(interrupted, 0);
    std::printf("kills inside an update %d, inside a replace's journal %d of %d\n", interrupted, journals, kRuns);
}

enum class OtherName { LinkedFiles, LinkedFolder, HardLinks };

struct NameCase {
    const char* name;
    OtherName other;
    bool killedThroughOther; // else through the real name
    // Its mark and journal moved beside the name it wrote through, where
    // older versions put them, and the header's attribute gone.
    bool olderVersion;
};

const NameCase kNameCases[] = {
    {"killed through links to each file, opened through the real name", OtherName::LinkedFiles, true, false},
    {"killed through the real name, opened through links to each file", OtherName::LinkedFiles, false, false},
    {"killed through a linked folder, opened through the real name", OtherName::LinkedFolder, true, false},
    {"killed through the real name, opened through a linked folder", OtherName::LinkedFolder, false, false},
    {"killed through hard links, opened through the real name", OtherName::HardLinks, true, false},
    {"killed through the real name, opened through hard links", OtherName::HardLinks, false, false},
    {"an older version killed through links to each file, opened through them", OtherName::LinkedFiles, true, true},
};

// Whether the file system of file keeps user attributes, through which hard
// links find each other's marks.
bool KeepsAttributes(const std::filesystem::path& file)
{
    if (::setxattr(file.c_str(), "user.talvorn.probe", "1", 1, 0) != 0) return false;
    ::removexattr(file.c_str(), "user.talvorn.probe");
    return true;
}

// A writer that appends a game with a new name and replaces an early game
// by a longer one (which moves the later games), ended at the write that
// would pass killAt; boundaries gets the points it can be ended at.
void WriteThrough(const std::filesystem::path& path, uint64_t killAt, std::vector<uint64_t>* boundaries = nullptr)
{
    CNativeGameDatabase database;
    database.Open(path.wstring(), false, false);
    const ScopedWriteFailure kill(killAt, ENOSPC, ScopedWriteFailure::AtLimit::EndProcess);
    database.AppendGame(NumberedGame(63));
    database.ReplaceGame(GrownGame(20), 20);
    if (boundaries != nullptr) *boundaries = kill.WriteBoundaries();
}

// Killed at every write of an append and a replace through one name of the
// family, the writer's mark and journal are found through the other: the
// update is seen at once, and the next opens repair it.
TEST_F(NativeUpdateRecovery, AWriterKilledThroughOneNameIsRepairedThroughAnother)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_path).parent_path();
    const fs::path original = folder / "original";
    fs::create_directories(original);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), original / entry.path().filename());
    }
    // The family as stored, in "run/real", and its other name. Returns
    // {real, other}.
    const auto make = [&](OtherName other) -> std::pair<fs::path, fs::path> {
        const fs::path run = folder / "run";
        fs::remove_all(run);
        fs::create_directories(run / "real");
        for (const auto& entry : fs::directory_iterator(original))
            fs::copy_file(entry.path(), run / "real" / entry.path().filename());
        if (other == OtherName::LinkedFolder) {
            fs::create_directory_symlink("real", run / "linked");
            return {run / "real" / "f.krh", run / "linked" / "f.krh"};
        }
        fs::create_directories(run / "other");
        for (const auto& entry : fs::directory_iterator(run / "real")) {
            const fs::path name = entry.path().filename();
            if (other == OtherName::HardLinks)
                fs::create_hard_link(entry.path(), run / "other" / name);
            else
                fs::create_symlink(fs::path("..") / "real" / name, run / "other" / name);
        }
        return {run / "real" / "f.krh", run / "other" / "f.krh"};
    };
    std::vector<uint64_t> boundaries;
    WriteThrough(make(OtherName::LinkedFiles).first, ScopedWriteFailure::kNever, &boundaries);
    // Ended before its first write (the mark stands, nothing written) and
    // after each but the last.
    ASSERT_FALSE(boundaries.empty());
    boundaries.insert(boundaries.begin(), 0);
    boundaries.pop_back();

    // Each case is killed at every other point, the two ways round of one
    // kind of name at alternate ones.
    constexpr size_t kStride = 2;
    const bool attributes = KeepsAttributes(original / "f.krh");
    for (size_t row = 0; row < std::size(kNameCases); ++row) {
        const NameCase& kind = kNameCases[row];
        SCOPED_TRACE(kind.name);
        if (kind.other == OtherName::HardLinks && !attributes) {
            std::printf("skipped, for the file system keeps no attributes: %s\n", kind.name);
            continue;
        }
        int journals = 0;
        for (size_t point = row % kStride; point < boundaries.size(); point += kStride) {
            const uint64_t killAt = boundaries[point];
            SCOPED_TRACE(killAt);
            const auto [real, other] = make(kind.other);
            const fs::path writer = kind.killedThroughOther ? other : real;
            testsupport::CTestChild killed("a writer killed at a write", [&](testsupport::CTestChild&) {
                WriteThrough(writer, killAt);
                return 0;
            });
            ASSERT_EQ(killed.Finish(), ScopedWriteFailure::kEndedStatus);
            if (kind.olderVersion) {
                for (const char* suffix : {".updating", ".replace-journal"}) {
                    std::error_code missing;
                    fs::rename(real.string() + suffix, writer.string() + suffix, missing);
                }
                ClearUpdateAttribute(real.wstring());
            }
            const fs::path reader = kind.olderVersion ? writer : kind.killedThroughOther ? real : other;
            journals += HasReplaceJournal(reader.wstring()) ? 1 : 0;
            EXPECT_TRUE(HasUpdateMark(reader.wstring()));
            for (const bool readOnly : {true, false}) {
                CNativeGameDatabase database;
                database.Open(reader.wstring(), false, readOnly);
                EXPECT_GE(database.GetGameCount(), 60);
                ExpectSearchesAgree(database);
            }
            for (const fs::path& name : {real, other})
                EXPECT_FALSE(HasWriterLeftovers(name.wstring())) << name;
        }
        // Some kills fell while a replace's journal stood.
        EXPECT_GT(journals, 0);
    }
}

// A copy of a header keeps its attribute (cp -a), naming the header it was
// copied from: the copy is only marked, and that family's journal is never
// applied to it.
TEST_F(NativeUpdateRecovery, AnAttributeNamingAnotherFamilyOnlyMarksTheCopy)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(m_path).parent_path();
    const fs::path copy = folder / "copy";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) fs::copy_file(entry.path(), copy / entry.path().filename());
    }
    const std::wstring copyHeader = (copy / "f.krh").wstring();
    if (!KeepsAttributes(copyHeader)) GTEST_SKIP() << "the file system keeps no attributes";
    const std::string named = WideToUtf8(WriterMarkBase(m_path));
    ASSERT_EQ(::setxattr(WideToUtf8(copyHeader).c_str(), kUpdateAttributeName, named.data(), named.size(), 0), 0);
    // The original's writer died while its journal stood.
    const std::string journal = WideToUtf8(ReplaceJournalPath(m_path));
    std::ofstream(journal, std::ios::binary) << "the original's journal";
    EXPECT_TRUE(HasUpdateMark(copyHeader));
    EXPECT_FALSE(HasReplaceJournal(copyHeader));
    CNativeGameDatabase database;
    database.Open(copyHeader, false, false);
    const std::vector<std::wstring> notes = database.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(L"an update was interrupted"), std::wstring::npos);
    EXPECT_EQ(database.GetGameCount(), 60);
    ExpectSearchesAgree(database);
    EXPECT_FALSE(HasUpdateMark(copyHeader));
    EXPECT_TRUE(fs::exists(journal));
}

} // namespace
