// A native family that other writers change too (an import, a compaction, a
// second window): every game that was written stays whole, the list follows
// the family, a write meant for a game of an older family is refused, and a
// writer that cannot get the lock says who is busy.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/UpdateMark.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Exception.h"
#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace native_shared_family_test {

using namespace talvorn;
namespace fs = std::filesystem;

namespace {

using Whites = std::vector<std::wstring>;
using nativetest::ClubGame;

// Longer than its slot, with a comment: replacing a game by it moves the
// games behind it in the game data and annotation files.
CGame LongerGameOf(const std::wstring& white)
{
    CGame game = ClubGame(white);
    game.GoToNode(game.GetMainLine(), 2);
    Play(game, {"g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"});
    game.GetRootNode().m_annotations.SetTextAfter(std::wstring(300, L'x'), 0);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

void MakeFamily(const fs::path& header, const std::wstring& prefix, int count)
{
    fs::create_directories(header.parent_path());
    CNativeGameDatabase database;
    database.Open(header.wstring(), true, false);
    for (int i = 1; i <= count; ++i)
        database.AppendGame(ClubGame(prefix + std::to_wstring(i)));
}

Whites WhitesOf(CGameDatabase& database)
{
    Whites whites;
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGameHeader header;
        database.ReadHeader(header, i);
        whites.push_back(header.m_white);
    }
    return whites;
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The family as a fresh writer finds it: its games, every one readable in
// full; nothing to repair, the cross index agreeing with the records (a
// writable open checks it) and the player tree sound.
Whites WholeFamily(const fs::path& header)
{
    CNativeGameDatabase database;
    database.Open(header.wstring(), false, false);
    EXPECT_FALSE(HasUpdateMark(header.wstring()));
    for (const std::wstring& note : database.TakeNotes())
        ADD_FAILURE() << WideToUtf8(note);
    EXPECT_TRUE(database.PlayerFile().Verify());
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        EXPECT_TRUE(database.ReadGameContent(game, i, true, true)) << i;
    }
    return WhitesOf(database);
}

class NativeSharedFamily : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
            ("native_shared_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        m_header = m_folder / "club.krh";
        MakeFamily(m_header, L"Club", 3);
    }
    void TearDown() override
    {
        CFileWriteLock::SetDefaultWait(m_wait);
        fs::remove_all(m_folder);
    }

    std::unique_ptr<CNativeGameDatabase> Open(const fs::path& header, bool readOnly = false) const
    {
        auto database = std::make_unique<CNativeGameDatabase>();
        database->Open(header.wstring(), false, readOnly);
        return database;
    }
    std::unique_ptr<CNativeGameDatabase> Open() const { return Open(m_header); }

    fs::path m_folder;
    fs::path m_header;
    const std::chrono::milliseconds m_wait = CFileWriteLock::DefaultWait();
};

struct OutsideWrite {
    const char* name;
    std::function<void(const fs::path& header)> change;
    Whites after;   // the family's games after the change
    bool renumbers; // a Replace Game of a game read before is refused
};

void Import(const fs::path& header, const Whites& whites)
{
    CNativeGameDatabase import;
    import.Open(header.wstring(), false, false);
    import.BeginBulkAppend();
    for (const std::wstring& white : whites)
        import.AppendGame(ClubGame(white));
    import.EndBulkAppend();
}

// What other writers and programs do to a family of the games Club1-Club3.
std::vector<OutsideWrite> OutsideWrites()
{
    return {
        {"another import appended",
         [](const fs::path& header) {
             Import(header, {L"W1", L"W2"});
         },
         {L"Club1", L"Club2", L"Club3", L"W1", L"W2"},
         false},
        {"another writer marked a game deleted",
         [](const fs::path& header) {
             CNativeGameDatabase other;
             other.Open(header.wstring(), false, false);
             other.DeleteGame(1);
         },
         {L"Club1", L"Club2", L"Club3"},
         false},
        {"compacted by another writer",
         [](const fs::path& header) {
             CNativeGameDatabase other;
             other.Open(header.wstring(), false, false);
             other.DeleteGame(1);
             std::vector<int> removed;
             other.Compact(removed, nullptr);
         },
         {L"Club1", L"Club3"},
         true},
        {"replaced by rename",
         [](const fs::path& header) {
             const fs::path download = header.parent_path() / "download";
             MakeFamily(download / header.filename(), L"New", 2);
             for (const auto& entry : fs::directory_iterator(download))
                 fs::rename(entry.path(), header.parent_path() / entry.path().filename());
         },
         {L"New1", L"New2"},
         true},
        {"copied over in place",
         [](const fs::path& header) {
             const fs::path other = header.parent_path() / "other";
             MakeFamily(other / header.filename(), L"Other", 4);
             for (const auto& entry : fs::directory_iterator(other))
                 std::ofstream(header.parent_path() / entry.path().filename(), std::ios::binary | std::ios::trunc)
                     << Bytes(entry.path());
         },
         {L"Other1", L"Other2", L"Other3", L"Other4"},
         true},
    };
}

TEST_F(NativeSharedFamily, SaveGameAfterAnotherWriterChangedTheFamilyKeepsEveryGame)
{
    int row = 0;
    for (const OutsideWrite& write : OutsideWrites()) {
        SCOPED_TRACE(write.name);
        const fs::path header = m_folder / std::to_string(row++) / "club.krh";
        MakeFamily(header, L"Club", 3);
        auto window = Open(header);
        write.change(header);
        const int number = window->AppendGame(ClubGame(L"Saved"));
        Whites expected = write.after;
        expected.push_back(L"Saved");
        EXPECT_EQ(number, static_cast<int>(expected.size()) - 1);
        EXPECT_EQ(WhitesOf(*window), expected);
        window.reset();
        EXPECT_EQ(WholeFamily(header), expected);
    }
}

TEST_F(NativeSharedFamily, ReplaceGameOfAGameReadBeforeIsRefusedOnceTheFamilyIsAnotherOne)
{
    int row = 0;
    for (const OutsideWrite& write : OutsideWrites()) {
        SCOPED_TRACE(write.name);
        const fs::path header = m_folder / std::to_string(row++) / "club.krh";
        MakeFamily(header, L"Club", 3);
        auto window = Open(header);
        const uint64_t generation = window->GetContentGeneration();
        write.change(header);
        const std::string records = Bytes(header);
        const std::string games = Bytes(fs::path(header).replace_extension("krg"));
        if (write.renumbers) {
            try {
                window->ReplaceGame(ClubGame(L"Edited"), 0);
                ADD_FAILURE() << "a stale Replace Game was written";
            } catch (const CDatabaseChangedException& e) {
                EXPECT_EQ(e.GetMessageText(),
                          L"club.krh was changed by another program since it was read. It has "
                          L"been read again, and nothing was written.");
            }
            EXPECT_EQ(Bytes(header), records);
            EXPECT_EQ(Bytes(fs::path(header).replace_extension("krg")), games);
            EXPECT_NE(window->GetContentGeneration(), generation);
            EXPECT_EQ(WhitesOf(*window), write.after);
        } else {
            window->ReplaceGame(LongerGameOf(L"Edited"), 0);
            Whites expected = write.after;
            expected[0] = L"Edited";
            EXPECT_EQ(WhitesOf(*window), expected);
            EXPECT_EQ(window->GetContentGeneration(), generation);
            window.reset();
            EXPECT_EQ(WholeFamily(header), expected);
        }
    }
}

TEST_F(NativeSharedFamily, TheListFollowsAnotherWritersChangesWithoutAWrite)
{
    auto window = Open();
    EXPECT_EQ(window->CheckForOutsideChanges(), OutsideChange::None);
    Import(m_header, {L"W1"});
    EXPECT_EQ(window->CheckForOutsideChanges(), OutsideChange::GamesAdded);
    EXPECT_EQ(WhitesOf(*window), (Whites{L"Club1", L"Club2", L"Club3", L"W1"}));
    const uint64_t generation = window->GetContentGeneration();
    {
        auto other = Open();
        other->DeleteGame(0);
        std::vector<int> removed;
        other->Compact(removed, nullptr);
    }
    EXPECT_EQ(window->CheckForOutsideChanges(), OutsideChange::ReadAgain);
    EXPECT_NE(window->GetContentGeneration(), generation);
    EXPECT_EQ(WhitesOf(*window), (Whites{L"Club2", L"Club3", L"W1"}));
}

TEST_F(NativeSharedFamily, TwoWindowsSavingAndReplacingLoseNothing)
{
    auto first = Open();
    auto second = Open();
    first->AppendGame(ClubGame(L"First"));
    second->AppendGame(ClubGame(L"Second"));
    EXPECT_EQ(first->GetGameCount(), 4); // it learns of the second's game at its next write or check
    EXPECT_EQ(first->CheckForOutsideChanges(), OutsideChange::GamesAdded);
    EXPECT_EQ(first->GetGameCount(), 5);

    // Both load game 1 and edit it, the first with a longer game that moves
    // the games behind it: the second's edit, meant for the game it read,
    // is refused; the first may edit its own edit again.
    CGame loaded;
    first->ReadGame(loaded, 1);
    second->ReadGame(loaded, 1);
    first->ReplaceGame(LongerGameOf(L"First edit"), 1);
    try {
        second->ReplaceGame(ClubGame(L"Second edit"), 1);
        ADD_FAILURE() << "the second edit was written over the first";
    } catch (const CDatabaseChangedException& e) {
        EXPECT_EQ(e.GetMessageText(),
                  L"club.krh was changed by another program since it was read. It has "
                  L"been read again, and nothing was written.");
    }
    first->ReplaceGame(LongerGameOf(L"First edit again"), 1);
    // A writer that did not read the game (dbtool replace) writes it where
    // it is now.
    second->ReplaceGame(ClubGame(L"Replaced"), 2);
    const Whites expected{L"Club1", L"First edit again", L"Replaced", L"First", L"Second"};
    EXPECT_EQ(WhitesOf(*second), expected);
    EXPECT_EQ(first->CheckForOutsideChanges(), OutsideChange::None);
    EXPECT_EQ(WhitesOf(*first), expected);
    first.reset();
    second.reset();
    EXPECT_EQ(WholeFamily(m_header), expected);
}

TEST_F(NativeSharedFamily, TwoImportsAtOnceKeepEveryGame)
{
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(60));
    constexpr int kGames = 40;
    const auto import = [&](const std::wstring& prefix) {
        Whites whites;
        for (int i = 0; i < kGames; ++i)
            whites.push_back(prefix + std::to_wstring(i));
        Import(m_header, whites);
    };
    std::thread one(import, L"One");
    std::thread two(import, L"Two");
    one.join();
    two.join();
    const Whites whites = WholeFamily(m_header);
    ASSERT_EQ(whites.size(), 3u + 2 * kGames);
    for (const std::wstring prefix : {L"One", L"Two"}) {
        int next = 0; // each import's games in its own order
        for (const std::wstring& white : whites)
            if (white.starts_with(prefix)) {
                EXPECT_EQ(white, prefix + std::to_wstring(next++));
            }
        EXPECT_EQ(next, kGames);
    }
}

TEST_F(NativeSharedFamily, SaveGameDuringAnImportWaitsForItsEnd)
{
    CFileWriteLock::SetDefaultWait(std::chrono::seconds(60));
    auto window = Open();
    CNativeGameDatabase import;
    import.Open(m_header.wstring(), false, false);
    import.BeginBulkAppend();
    import.AppendGame(ClubGame(L"I1"));
    int saved = -1;
    std::thread save([&] { saved = window->AppendGame(ClubGame(L"Saved")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    import.AppendGame(ClubGame(L"I2"));
    import.EndBulkAppend();
    save.join();
    const Whites expected{L"Club1", L"Club2", L"Club3", L"I1", L"I2", L"Saved"};
    EXPECT_EQ(saved, 5);
    EXPECT_EQ(WhitesOf(*window), expected);
    window.reset();
    EXPECT_EQ(WholeFamily(m_header), expected);
}

// While an import holds the lock: writers that wait in vain say who is
// busy and write nothing; an open neither repairs nor notes the running
// import's update mark, which its end removes.
TEST_F(NativeSharedFamily, AWriterThatCannotGetTheLockSaysWhoIsBusy)
{
    CFileWriteLock::SetDefaultWait(std::chrono::milliseconds(20));
    auto window = Open();
    CNativeGameDatabase import;
    import.Open(m_header.wstring(), false, false);
    import.BeginBulkAppend();
    import.AppendGame(ClubGame(L"I1"));
    const std::string records = Bytes(m_header);
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"Save Game", [&] { window->AppendGame(ClubGame(L"Saved")); }},
        {"Replace Game", [&] { window->ReplaceGame(ClubGame(L"Edited"), 0); }},
        {"another import",
         [&] {
             auto second = Open();
             EXPECT_TRUE(second->TakeNotes().empty());
             second->BeginBulkAppend();
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "written under another writer's lock";
        } catch (const CFileBusyException& e) {
            EXPECT_EQ(e.GetMessageText(), L"club.krh is being written by another program");
        }
    }
    {
        auto reader = Open(m_header, true);
        EXPECT_TRUE(reader->TakeNotes().empty());
        EXPECT_EQ(reader->GetGameCount(), 3);
    }
    EXPECT_EQ(window->CheckForOutsideChanges(), OutsideChange::None);
    EXPECT_TRUE(HasUpdateMark(m_header.wstring()));
    EXPECT_EQ(Bytes(m_header), records);

    import.AppendGame(ClubGame(L"I2"));
    import.EndBulkAppend();
    EXPECT_FALSE(HasUpdateMark(m_header.wstring()));
    EXPECT_EQ(window->AppendGame(ClubGame(L"Saved")), 5);
    window.reset();
    EXPECT_EQ(WholeFamily(m_header), (Whites{L"Club1", L"Club2", L"Club3", L"I1", L"I2", L"Saved"}));
}

// A writer killed in an update leaves its mark and name counts that are
// off: the next writer repairs them before it writes, rather than taking
// the mark for its own and removing it.
TEST_F(NativeSharedFamily, AKilledWritersMarkIsRepairedByTheNextWriter)
{
    auto window = Open();
    std::vector<int> slots;
    {
        CNativeGameDatabase killed;
        killed.Open(m_header.wstring(), false, false);
        killed.FindPlayerSlots(CPlayerNameMatch(L"Club1"), slots);
        ASSERT_EQ(slots.size(), 1u);
        PlayerRecord player = killed.PlayerFile().ReadRecordAt(slots[0]);
        player.m_games += 5;
        killed.PlayerFile().ReplaceRecord(slots[0], player);
        SetUpdateMark(m_header.wstring());
    }
    window->AppendGame(ClubGame(L"Saved"));
    EXPECT_FALSE(HasUpdateMark(m_header.wstring()));
    const std::vector<std::wstring> notes = window->TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(L"an update was interrupted"), std::wstring::npos) << WideToUtf8(notes[0]);
    EXPECT_EQ(window->PlayerFile().ReadRecordAt(slots[0]).m_games, 1u);
    window.reset();
    EXPECT_EQ(WholeFamily(m_header), (Whites{L"Club1", L"Club2", L"Club3", L"Saved"}));
}

// The files a running compaction writes beside the family are its own: a
// reader that opens the family meanwhile leaves them; once no writer holds
// the lock they are a killed compaction's, and removed.
TEST_F(NativeSharedFamily, AReaderLeavesARunningCompactionsFilesAlone)
{
    CFileWriteLock::SetDefaultWait(std::chrono::milliseconds(20));
    const fs::path compacting = m_folder / "club.krg.compacting";
    {
        CFileWriteLock compaction(m_header.wstring());
        std::ofstream(compacting) << "compacted games";
        auto reader = Open(m_header, true);
        EXPECT_EQ(reader->GetGameCount(), 3);
        EXPECT_TRUE(fs::exists(compacting));
    }
    auto reader = Open(m_header, true);
    EXPECT_FALSE(fs::exists(compacting));
}

} // namespace

} // namespace native_shared_family_test
