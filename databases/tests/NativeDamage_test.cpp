// Damaged native families: references out of range, a cross index cut short,
// errors that say what is wrong, files too large to hold in memory.

#include "databases/native/NativeGameDatabase.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/HeaderSearchMask.h"
#include "platform/Utf8.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace native_damage_test {

using namespace talvorn;
using namespace nativetest;

namespace {

// WriteFamily appends twice this many games, 600 in all: Alpha has White in the 300 even numbers
// and Beta has Black in the 300 odd ones.
constexpr int kAlphaGames = 300;

// Exactly two moves are played; the tests that read such a game back count on a main line of size
// 2.
CGame NamedGame(const std::wstring& white, const std::wstring& black)
{
    CGame game;
    CGameHeader header;
    header.m_white = white;
    header.m_black = black;
    header.m_event.m_name = L"Open";
    header.SetResult(GameResult::Draw);
    game.SetHeader(header);
    Play(game, {"d2d4", "d7d5"});
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

// Alpha plays every other game; the other players come and go, so that
// their slots lie above Alpha's.
void WriteFamily(const std::wstring& path)
{
    CNativeGameDatabase database;
    database.Open(path, true, false);
    for (int i = 0; i < 2 * kAlphaGames; ++i) {
        // A new opponent for each game gives the family about 600 player names, enough for a slot
        // table that can be cut by 200 slots and still hold some.
        const std::wstring other = L"Other" + std::to_wstring(i) + L", Z";
        database.AppendGame(i % 2 == 0 ? NamedGame(L"Alpha, A", other) : NamedGame(other, L"Beta, B"));
    }
}

int CountPlayerGames(CNativeGameDatabase& database, const wchar_t* name)
{
    // The search ignores case and matches the start of the name, so "alpha" finds "Alpha, A" and
    // none of the "Other" players. With colours ignored, a game counts whichever side the player
    // has.
    CHeaderSearchMask mask;
    mask.m_white = name;
    mask.m_ignoreColours = true;
    return database.Search(mask)->GetCount();
}

// A length above the present one extends the file with zero bytes, which some tests use to make a
// file look far larger than its content.
void Resize(const std::wstring& file, uintmax_t length) { std::filesystem::resize_file(file, length); }

// Opening for reading as well as writing keeps the rest of the file, where writing alone would
// truncate it. The file must exist already. The length comes from the string's size, so zero bytes
// inside it are written too.
void Patch(const std::wstring& file, std::streamoff offset, const std::string& bytes)
{
    std::fstream stream(std::filesystem::path(file), std::ios::in | std::ios::out | std::ios::binary);
    stream.seekp(offset);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Game 1 gets name references far beyond the name files. Neither a compaction nor a rebuild may
// size the slot table by them, and the counts of the other games' players must stay right.
TEST(NativeDamage, ReferencesBeyondTheNameFilesStayOutOfTheCrossIndex)
{
    TempFolder folder;
    const std::wstring path = folder.File("r.krh");
    WriteFamily(path);
    {
        CNativeGameDatabase database;
        database.Open(path, false, false);
        // Game 1 is Other1 against Beta, so spoiling its White reference takes no game from Alpha,
        // and Beta keeps it as Black.
        NativeRecord record = database.HeaderFile().ReadRecord(1);
        record.white = 0x7FFFFF; // the largest 24-bit reference
        record.tournament = 0x7FFFFF;
        database.HeaderFile().WriteRecord(record, 1);
        // Written behind the database's back, the record is read again at
        // the next write as another writer's, and the chains that still list
        // it under its old names are noted as damage.
        database.AllowCompactingDamage(true);
        // A marked game gives Compact something to remove. Game 3 is one of Beta's and comes after
        // game 1, so the spoiled game keeps its number.
        database.DeleteGame(3);
        std::vector<int> removed;
        database.Compact(removed, nullptr);
        ASSERT_EQ(removed, std::vector<int>{3});
    }
    // The table has 12 bytes before its slots and 40 for each slot. Had the reference 0x7FFFFF
    // been let in, the table would need 12 + 40 * 8388608 bytes, over 335 million. The family is
    // opened read-only here so that measuring changes nothing.
    const auto slotTableBound = [&folder] {
        CNativeGameDatabase database;
        database.Open(folder.File("r.krh"), false, true);
        return 12 + 40 * static_cast<uintmax_t>(database.NameLimits().Largest());
    };
    EXPECT_EQ(std::filesystem::file_size(folder.File("r.cit")), slotTableBound());
    // The rebuild of a missing cross index refuses them too.
    std::filesystem::remove(folder.File("r.cit"));
    CNativeGameDatabase database;
    // The open has to be writable: a read-only one would leave the missing file missing.
    database.Open(path, false, false);
    EXPECT_EQ(std::filesystem::file_size(folder.File("r.cit")), slotTableBound());
    CGameHeader header;
    database.ReadHeader(header, 1);
    // A reference beyond the name file reads as an empty name, not as an error.
    EXPECT_EQ(header.m_white, L"");
    EXPECT_EQ(CountPlayerGames(database, L"alpha"), kAlphaGames);
    EXPECT_EQ(CountPlayerGames(database, L"beta"), kAlphaGames - 1); // game 3 removed
}

// Each way of cutting the index is tried read-only and writable. Both must give the full counts
// and one note; only the writable open repairs the files.
TEST(NativeDamage, ACrossIndexCutShortIsNoticedAndNameSearchesStayRight)
{
    TempFolder folder;
    const std::wstring original = folder.File("o.krh");
    WriteFamily(original);
    // The whole table's size, from which two of the cases below subtract.
    const uintmax_t slots = std::filesystem::file_size(folder.File("o.cit"));
    struct Case {
        const char* what;
        const char* file;
        // The length the file is cut to, not the number of bytes taken off.
        uintmax_t length;
        const wchar_t* noted; // the file the note names
    };
    // Taking off 17 bytes leaves 23 of the last slot's 40. Taking off 40 * 200 removes 200 whole
    // slots, so the length still fits a whole number of slots and only the names without a slot
    // can give the cut away. The length 12 + 64 * 3 keeps three chain blocks of 64 bytes.
    const Case cases[] = {
        {"slot table without slots", "cit", 12, L"d.cit"},
        {"slot table cut inside a slot", "cit", slots - 17, L"d.cit"},
        {"slot table cut at a slot", "cit", slots - 40 * 200, L"d.cit"},
        {"chain file cut short", "cib", 12 + 64 * 3, L"d.cib"},
        {"chain file empty", "cib", 0, L"d.cib"},
    };
    for (const Case& test : cases) {
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(std::string(test.what) + (readOnly ? " read-only" : " writable"));
            const std::filesystem::path base(folder.File("d"));
            // All eleven files are copied again for each run, since the run before left "d" cut or
            // rebuilt.
            for (const char* extension : {"krh", "krp", "krt", "kre", "krs", "krc", "krj", "krg", "kra", "cit", "cib"})
                std::filesystem::copy_file(folder.File((std::string("o.") + extension).c_str()),
                                           folder.File((std::string("d.") + extension).c_str()),
                                           std::filesystem::copy_options::overwrite_existing);
            Resize(folder.File((std::string("d.") + test.file).c_str()), test.length);
            {
                CNativeGameDatabase database;
                database.Open(folder.File("d.krh"), false, readOnly);
                EXPECT_EQ(CountPlayerGames(database, L"alpha"), kAlphaGames);
                EXPECT_EQ(CountPlayerGames(database, L"beta"), kAlphaGames);
                const std::vector<std::wstring> notes = database.TakeNotes();
                // Opening and two searches together give a single note, however often the damaged
                // index was met.
                ASSERT_EQ(notes.size(), 1u);
                EXPECT_NE(notes[0].find(test.noted), std::wstring::npos) << WideToUtf8(notes[0]);
                EXPECT_NE(notes[0].find(L"damaged"), std::wstring::npos);
                EXPECT_EQ(CountPlayerGames(database, L"alpha"), kAlphaGames);
                EXPECT_TRUE(database.TakeNotes().empty()); // said once
            }
            // A writable open rebuilt the index: it is whole again.
            CNativeGameDatabase database;
            // This open is read-only so that the check can't repair the index itself. After a
            // writable pass it has nothing to note; after a read-only pass the damage is still in
            // the file and is noted again, hence the comparison with !readOnly.
            database.Open(folder.File("d.krh"), false, true);
            EXPECT_EQ(CountPlayerGames(database, L"alpha"), kAlphaGames);
            EXPECT_EQ(database.TakeNotes().empty(), !readOnly);
        }
    }
}

// A copy of the family "o" as "d", for damaging.
std::wstring CopyFamily(const TempFolder& folder)
{
    // Existing files are overwritten, so a test can damage "d" and call this again to start from a
    // whole family.
    for (const char* extension : {"krh", "krp", "krt", "kre", "krs", "krc", "krj", "krg", "kra", "cit", "cib"})
        std::filesystem::copy_file(folder.File((std::string("o.") + extension).c_str()),
                                   folder.File((std::string("d.") + extension).c_str()),
                                   std::filesystem::copy_options::overwrite_existing);
    return folder.File("d.krh");
}

// Files that the games refer into can't be rebuilt from the games, unlike the cross index, whose
// emptied chain file the test above sees replaced. So the open must throw in both modes.
TEST(NativeDamage, AnEmptyFileThatTheGamesNameIsRefused)
{
    TempFolder folder;
    WriteFamily(folder.File("o.krh"));
    for (const char* extension : {"krp", "krt", "kre", "krs", "krc", "kra"}) {
        SCOPED_TRACE(extension);
        const std::wstring path = CopyFamily(folder);
        const std::wstring emptied = folder.File((std::string("d.") + extension).c_str());
        Resize(emptied, 0);
        // Read-only goes first on the same copy, so the writable open meets the same empty file.
        for (const bool readOnly : {true, false}) {
            CNativeGameDatabase database;
            try {
                database.Open(path, false, readOnly);
                ADD_FAILURE() << "opened";
            } catch (const CFileException& error) {
                // The whole text is compared: it must begin with the path of the emptied file, not
                // with that of the .krh file that was opened.
                EXPECT_EQ(error.GetMessageText(),
                          emptied + L": damaged: the file is empty, yet the database holds games");
            }
        }
    }
    // A family without games may have them empty.
    CNativeGameDatabase().Open(folder.File("n.krh"), true, false);
    // The temporary database above is gone at the end of its statement, so no object holds the
    // family while the file is emptied.
    Resize(folder.File("n.krp"), 0);
    CNativeGameDatabase database;
    database.Open(folder.File("n.krh"), false, false);
    database.AppendGame(NamedGame(L"Alpha, A", L"Beta, B"));
    EXPECT_EQ(CountPlayerGames(database, L"alpha"), 1);
}

// The damaged game is one that stays, so Compact would have to copy its record. It must refuse
// until damage is allowed, and then say which game was affected.
TEST(NativeDamage, CompactionRefusesAGameRecordLongerThanItsSlot)
{
    TempFolder folder;
    const std::wstring path = folder.File("l.krh");
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        for (int i = 0; i < 3; ++i)
            database.AppendGame(NamedGame(L"Alpha, A", L"Beta, B"));
    }
    {
        // The first game's record (after the file's 26-byte header) states
        // far more bytes than its slot holds.
        std::fstream data(WideToUtf8(folder.File("l.krg")), std::ios::in | std::ios::out | std::ios::binary);
        // The record's first byte stays and the next three become 00 FF FF. The count is passed to
        // write because the text begins with a zero byte.
        data.seekp(26 + 1);
        data.write("\x00\xFF\xFF", 3);
    }
    CNativeGameDatabase database;
    database.Open(path, false, false);
    // The mark is on the last game, number 2, while the damage is in number 0, so the removal
    // itself doesn't get rid of the bad record.
    database.DeleteGame(2);
    std::vector<int> removed;
    ExpectDamaged([&] { database.Compact(removed, nullptr); }, path.c_str());
    // The refused compaction has removed nothing: all three games are there, and the same object
    // can try again.
    EXPECT_EQ(database.GetGameCount(), 3);
    database.AllowCompactingDamage(true);
    database.Compact(removed, nullptr);
    // Only the marked game is reported as removed; the damaged one still counts among the two that
    // remain.
    EXPECT_EQ(removed, std::vector<int>{2});
    EXPECT_EQ(database.GetGameCount(), 2);
    const std::vector<std::wstring> notes = database.TakeNotes();
    ASSERT_FALSE(notes.empty());
    // Notes number the games from 1, so "game 1" is number 0 here.
    EXPECT_NE(notes.back().find(L"game 1: a game record is longer than its slot"), std::wstring::npos)
        << WideToUtf8(notes.back());
}

TEST(NativeDamage, DamageIsNotedAndCompactionDoesNotMakeItFinal)
{
    TempFolder folder;
    WriteFamily(folder.File("o.krh"));
    {
        // The header file cut in half: the games it still holds, and a note.
        const std::wstring path = CopyFamily(folder);
        // Records take 46 bytes and one stands before the games, so 301 records hold games 0 to
        // 299. The extra 20 bytes are the start of a record that the open must not count.
        Resize(path, 46 * (kAlphaGames + 1) + 20);
        CNativeGameDatabase database;
        database.Open(path, false, false);
        EXPECT_EQ(database.GetGameCount(), kAlphaGames);
        // The cross index still lists the games cut off: it is rebuilt.
        const std::vector<std::wstring> notes = database.TakeNotes();
        // The notes come in this order: first the header file cut short, then the cross index that
        // no longer fits it.
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_NE(notes[0].find(L"cut short, it holds 300 of its 600 games"), std::wstring::npos)
            << WideToUtf8(notes[0]);
        EXPECT_NE(notes[1].find(L"a chain lists a game beyond the games; the cross index is rebuilt"),
                  std::wstring::npos)
            << WideToUtf8(notes[1]);
        database.DeleteGame(0);
        std::vector<int> removed;
        // Compacting would drop the rest of the damaged data for good, so it is refused until
        // AllowCompactingDamage is called, and the game count stays.
        ExpectDamaged([&] { database.Compact(removed, nullptr); }, path.c_str());
        EXPECT_EQ(database.GetGameCount(), kAlphaGames);
        database.AllowCompactingDamage(true);
        database.Compact(removed, nullptr);
        EXPECT_EQ(removed, std::vector<int>{0});
    }
    // A chain whose entries changed: a game of another player, out of order,
    // or one game fewer (its first block's count lowered). The open notices
    // it and rebuilds the index, or (read-only) has searches read the
    // records instead.
    const struct {
        // Counted in bytes. The block's count is at 8 and its 4-byte entries start at 12, so 12 +
        // 4 * 4 is the fifth entry. A 64-byte block has room for (64 - 12) / 4 = 13 entries;
        // writing 12 as the count therefore hides one game of a full block.
        int at; // in the chain's first block
        int32_t value;
    } changes[] = {{12 + 4 * 4, 10}, {12 + 4 * 4, 0x7FFFFFF0}, {8, 12}};
    for (const auto& [at, value] : changes) {
        SCOPED_TRACE(value);
        const std::wstring path = CopyFamily(folder);
        int32_t block = -1;
        {
            CNativeGameDatabase database;
            database.Open(path, false, true);
            std::vector<int> alpha;
            database.FindPlayerSlots(CPlayerNameMatch(L"Alpha"), alpha);
            ASSERT_EQ(alpha.size(), 1u);
            // Alpha's slot gives the number of its chain's first block. Blocks are numbered from
            // 0, so block n starts at 12 + 64 * n in the chain file.
            block = database.CrossSlots().ReadSlotPair(alpha[0], kCrossPlayers).first;
        }
        ASSERT_GE(block, 0);
        Patch(folder.File("d.cib"), 12 + 64 * block + at, std::string(reinterpret_cast<const char*>(&value), 4));
        // The read-only pass runs first because the writable open rebuilds the index and so
        // removes the damage.
        for (const bool readOnly : {true, false}) {
            CNativeGameDatabase database;
            database.Open(path, false, readOnly);
            EXPECT_EQ(CountPlayerGames(database, L"alpha"), kAlphaGames);
            const std::vector<std::wstring> notes = database.TakeNotes();
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_NE(notes[0].find(L"d.cib: damaged"), std::wstring::npos) << WideToUtf8(notes[0]);
            std::vector<int> removed;
            // Even where the open has just rebuilt the index, the damage it noted still bars a
            // compaction that was not allowed.
            ExpectDamaged([&] { database.Compact(removed, nullptr); });
        }
    }
}

// The length of the last game's slot follows from the end of the file, so a file with a long hole
// gives it a huge slot. Compact must go by the length in the record and copy only that.
TEST(NativeDamage, CompactionCopiesRecordsByTheirOwnLengthsWhateverTheLastSlotHolds)
{
    TempFolder folder;
    const std::wstring path = folder.File("s.krh");
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        for (int i = 0; i < 4; ++i) {
            // Opponent and comment both carry the game's number, so a record copied to the wrong
            // place shows up.
            CGame game = NamedGame(L"Alpha, A", L"Other" + std::to_wstring(i) + L", Z");
            game.GetMainLine()[0].m_annotations.SetTextAfter(L"comment " + std::to_wstring(i), 0);
            database.AppendGame(game);
        }
        database.DeleteGame(0);
    }
    // The last game's slots run to the files' ends: sparse gigabytes.
    const uintmax_t dataLength = std::filesystem::file_size(folder.File("s.krg"));
    const uintmax_t annotationLength = std::filesystem::file_size(folder.File("s.kra"));
    // 3 GiB is more than a signed 32-bit length can hold. The shift is done in uintmax_t because
    // it would overflow an int.
    Resize(folder.File("s.krg"), uintmax_t{3} << 30);
    Resize(folder.File("s.kra"), uintmax_t{3} << 30);
    CNativeGameDatabase database;
    database.Open(path, false, false);
    std::vector<int> removed;
    database.Compact(removed, nullptr);
    EXPECT_EQ(removed, std::vector<int>{0});
    EXPECT_LT(std::filesystem::file_size(folder.File("s.krg")), dataLength);
    EXPECT_LT(std::filesystem::file_size(folder.File("s.kra")), annotationLength);
    ASSERT_EQ(database.GetGameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CGame game;
        database.ReadGame(game, i);
        // Game 0 was removed, so the games moved down by one and game i is the former i + 1.
        EXPECT_EQ(game.GetHeader().m_black, L"Other" + std::to_wstring(i + 1) + L", Z");
        EXPECT_EQ(game.GetMainLine().GetSize(), 2);
        EXPECT_EQ(game.GetMainLine()[0].m_annotations.GetTextAfter(), L"comment " + std::to_wstring(i + 1));
    }
}

// Only one file is damaged in each case, and the open is given the .krh path; the message must
// start with the damaged file and give a fitting reason.
TEST(NativeDamage, ErrorsNameTheFileAndTheReason)
{
    TempFolder folder;
    const std::wstring original = folder.File("e.krh");
    WriteFamily(original);
    struct Case {
        const char* file;
        std::streamoff offset;
        std::string bytes;
        const wchar_t* reason;
    };
    // The lengths are spelled out because a string made from "\x00\x20" alone would end at the
    // zero byte and be empty.
    const Case cases[] = {
        {"e.krp", 0, std::string("\xFF\xFF\xFF\x0F", 4), L"shorter than its slot count"},
        {"e.krp", 4, std::string("\xF0\xFF\xFF\x7F", 4), L"root"},
        {"e.krh", 3, std::string("\x00\x20", 2), L"record size"},
        {"e.krj", 0, std::string("\x07", 1), L"version"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        const std::wstring copy = folder.File("c");
        // The folder is made anew so that the file damaged by the previous case doesn't spoil this
        // one.
        std::filesystem::remove_all(copy);
        std::filesystem::create_directories(copy);
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(original).parent_path())) {
            // Taking only the stem "e" also leaves out the folder "c", which lies beside the
            // family.
            if (entry.path().stem() == "e")
                std::filesystem::copy_file(entry.path(), std::filesystem::path(copy) / entry.path().filename());
        }
        const std::wstring damaged = (std::filesystem::path(copy) / test.file).wstring();
        Patch(damaged, test.offset, test.bytes);
        CNativeGameDatabase database;
        try {
            database.Open((std::filesystem::path(copy) / "e.krh").wstring(), false, true);
            ADD_FAILURE() << "opened";
        } catch (const CFileException& error) {
            const std::wstring message = error.GetMessageText();
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the message begins with the file's path.
            EXPECT_EQ(message.rfind(damaged + L": damaged: ", 0), 0u) << WideToUtf8(message);
            EXPECT_NE(message.find(test.reason), std::wstring::npos) << WideToUtf8(message);
        }
    }
}

TEST(NativeDamage, FilesBeyondTheMemoryBoundAreReadAndWrittenInPlace)
{
    TempFolder folder;
    const std::wstring path = folder.File("big.krh");
    {
        CNativeGameDatabase database;
        database.Open(path, true, false);
        database.AppendGame(NamedGame(L"Alpha, A", L"Beta, B"));
    }
    // A header file far larger than its records (a hole past them).
    Resize(path, uintmax_t{80} << 20);
    {
        CNativeGameDatabase database;
        database.Open(path, false, false);
        // The count can't come from the file's length: at 46 bytes a record, 80 MiB would make
        // over 1.8 million games.
        ASSERT_EQ(database.GetGameCount(), 1);
        // The new record belongs right after game 0's, inside the hole, and not at the end of the
        // file.
        database.AppendGame(NamedGame(L"Gamma, C", L"Alpha, A"));
        database.DeleteGame(0);
    }
    CNativeGameDatabase database;
    database.Open(path, false, true);
    ASSERT_EQ(database.GetGameCount(), 2);
    CGame game;
    database.ReadGame(game, 1);
    EXPECT_EQ(game.GetHeader().m_white, L"Gamma, C");
    EXPECT_EQ(game.GetMainLine().GetSize(), 2);
    CGameHeader header;
    database.ReadHeader(header, 0);
    EXPECT_EQ(header.m_deleted, 1);
    // Alpha has White in game 0 and Black in game 1. The deletion mark doesn't hide game 0 from
    // the search.
    EXPECT_EQ(CountPlayerGames(database, L"alpha"), 2);
}

} // namespace

} // namespace native_damage_test
