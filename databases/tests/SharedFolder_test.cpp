// A database in a folder two users share (a group folder, set-group-id):
// nothing a writer makes beside it follows a link another user planted,
// whatever the writer's umask the other user can read and finish what it
// made, a journal that user cannot read stops the reader with its owner's
// name, and a writer killed at any step leaves a database the other user
// counts, exports and imports into.

#include "databases/native/CompactionJournal.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/native/UpdateMark.h"
#include "databases/pgn/PgnGameDatabase.h"

#include "core/tests/GameTestHelpers.h"
#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/SharedFolderSupport.h"
#include "platform/Exception.h"
#include "platform/RegularFile.h"
#include "platform/SideFile.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/OtherUserChild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace shared_folder_test {

using namespace talvorn;
namespace fs = std::filesystem;
using testsupport::COtherUserChild;
using testsupport::kNamelessUser;
using testsupport::kNobody;
using Whites = std::vector<std::wstring>;
using namespace sharedfolder;
// Names that other test files of the batch have too.
using sharedfolder::Append;
using sharedfolder::Contents;
using sharedfolder::FolderBytes;
using sharedfolder::OpenDatabase;
using sharedfolder::WhitesOf;

namespace {

struct PlantedCase {
    const char* name;
    const char* extension;
    const char* planted; // the name of the link, after "club."
    std::function<void(const fs::path&)> write;
    Whites after;
};

// For every file the writers make beside a database, a symbolic link to a
// file of root's planted under its name: the victim stays as it was, the
// write is refused with a message naming the link or done without it.
TEST_F(SharedFolder, ALinkPlantedBesideADatabaseIsNeverFollowed)
{
    const Whites four{L"Club1", L"Club2", L"Club3", L"Club4"};
    const PlantedCase cases[] = {
        {"the index of a PGN file", "pgn", "pgi", Append, four},
        {"the update mark", "krh", "krh.updating", Append, four},
        {"the replace journal", "krh", "krh.replace-journal", Replace, {L"Replaced", L"Club2", L"Club3"}},
        {"the compaction journal", "krh", "krh.compact-journal", DeleteAndCompact, {L"Club1", L"Club3"}},
        {"a compacted game data file", "krh", "krg.compacting", DeleteAndCompact, {L"Club1", L"Club3"}},
        {"a compacted copy of the player file", "krh", "krp.compacting", DeleteAndCompact, {L"Club1", L"Club3"}},
        {"a compacted cross index", "krh", "cib.compacting", DeleteAndCompact, {L"Club1", L"Club3"}},
        {"the position index journal", "krh", "rb0.journal", AppendAndUpdateIndex, four},
    };
    int row = 0;
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = MakeDatabase(std::to_string(row++), c.extension);
        const fs::path link = path.parent_path() / (std::string("club.") + c.planted);
        fs::remove(link);
        fs::create_symlink(m_victim, link);
        std::wstring message;
        try {
            c.write(path);
        } catch (const CException& e) {
            message = e.GetMessageText();
        }
        EXPECT_EQ(Contents(m_victim), kPrecious);
        if (!message.empty()) {
            // Refused: said of the link, and (the link gone) the database
            // is as it was.
            EXPECT_NE(message.find(link.wstring() + L" is a symbolic link"), std::wstring::npos) << WideToUtf8(message);
            fs::remove(link);
            EXPECT_EQ(WhitesOf(*OpenDatabase(path)), kThree);
        } else {
            EXPECT_EQ(WhitesOf(*OpenDatabase(path)), c.after);
        }
        for (const auto& entry : fs::directory_iterator(path.parent_path()))
            EXPECT_FALSE(fs::is_symlink(entry.path()) && entry.path() != link) << entry.path();
    }
}

// Between a compaction's removal of a compacted file's name and its making
// of it, another program puts a hard link to a file of root's, or a file of
// the other user's, under that name (an attacker watching the folder wins
// that race): the compaction is refused with a message naming the file, the
// file is never written, and with the name free again the compaction goes.
TEST_F(SharedFolder, AFilePutInTheWayOfACompactedFileIsNeverWritten)
{
    const char* const names[] = {"krh.compacting", "krg.compacting", "krp.compacting", "cib.compacting"};
    struct Plant {
        const char* name;
        std::function<void(const fs::path&)> put;
        const wchar_t* said; // after the file's name
    };
    // The other user's file, kept open to read it after the refusal.
    std::unique_ptr<std::ifstream> others;
    const Plant plants[] = {
        {"a hard link to a file of root's", [&](const fs::path& at) { fs::create_hard_link(m_victim, at); },
         L" has more than one name (hard links)"},
        {"a file of the other user's",
         [&](const fs::path& at) {
             std::ofstream(at) << kPrecious;
             EXPECT_EQ(::chown(at.c_str(), kNobody, kNobody), 0);
             others = std::make_unique<std::ifstream>(at, std::ios::binary);
         },
         L" belongs to the user nobody and stands where a new file was to be made"},
    };
    int row = 0;
    for (const char* name : names) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(std::string(plant.name) + " as club." + name);
            const fs::path path = MakeDatabase("put" + std::to_string(row++), "krh");
            const fs::path at = path.parent_path() / (std::string("club.") + name);
            std::wstring message;
            {
                ScopedFileCalls watch(ScopedFileCalls::kNever, 0);
                watch.SetBeforeCall([&](FileCall kind, const std::string& made) {
                    if (kind == FileCall::Create && made == at.string() && !fs::exists(fs::symlink_status(at)))
                        plant.put(at);
                });
                try {
                    DeleteAndCompact(path);
                } catch (const CException& e) {
                    message = e.GetMessageText();
                }
            }
            EXPECT_EQ(message.find(at.wstring() + plant.said), 0u) << WideToUtf8(message);
            EXPECT_EQ(Contents(m_victim), kPrecious);
            if (others) {
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*others), {}), kPrecious);
                others.reset();
            }
            fs::remove(at);
            EXPECT_EQ(WhitesOf(*OpenDatabase(path)), kThree);
            std::vector<int> removed;
            Opened<CNativeGameDatabase>(path)->Compact(removed, nullptr);
            EXPECT_EQ(WhitesOf(*OpenDatabase(path)), (Whites{L"Club1", L"Club3"}));
        }
    }
}

// A folder with the sticky bit lets only a file's owner replace it: the
// other user's compaction of root's family, or rewrite of root's PGN file
// for a grown game, is refused before it makes anything (else it would
// leave work neither user could finish), with the owner named; the owner's
// goes.
TEST_F(SharedFolder, AReplaceOfTheFilesThatCouldNotBeRenamedOverIsRefusedFirst)
{
    struct Case {
        const char* extension;
        std::function<void(const fs::path&)> prepare;
        std::function<void(const fs::path&)> write;
        Whites after;
    };
    const auto compact = [](const fs::path& path) {
        std::vector<int> removed;
        Opened<CNativeGameDatabase>(path)->Compact(removed, nullptr);
    };
    const Case cases[] = {
        {"krh", [](const fs::path& path) { Opened<CNativeGameDatabase>(path)->DeleteGame(1); }, compact,
         Whites{L"Club1", L"Club3"}},
        {"pgn", [](const fs::path&) {}, Replace, Whites{L"Replaced", L"Club2", L"Club3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const fs::path path = MakeDatabase(std::string("sticky-") + c.extension, c.extension, 03775);
        c.prepare(path);
        const auto before = FolderBytes(path.parent_path());
        EXPECT_EQ(AsOtherUser(077,
                              [&]() -> int {
                                  try {
                                      c.write(path);
                                  } catch (const CKeptForOwnerException& e) {
                                      std::fprintf(stderr, "%s\n", WideToUtf8(e.GetMessageText()).c_str());
                                      return e.GetMessageText().find(L" belongs to the user root, and its folder lets "
                                                                     L"only a file's owner replace it") ==
                                              std::wstring::npos
                                          ? 1
                                          : 0;
                                  }
                                  return 2;
                              }),
                  0);
        EXPECT_EQ(FolderBytes(path.parent_path()), before);
        c.write(path);
        EXPECT_EQ(WhitesOf(*OpenDatabase(path)), c.after);
    }
}

// Root writes with a umask that keeps its files to itself: every file it
// makes beside the database is the group's as the database is, and the
// other user counts, exports and imports without a word. A compaction
// stopped after its journal stood is finished by the other user.
TEST_F(SharedFolder, FilesMadeUnderUmask077AreTheGroupsAsTheDatabaseIs)
{
    struct Case {
        const char* name;
        const char* extension;
        std::function<void(const fs::path&)> write;
        Whites after;
    };
    const auto stoppedCompaction = [](const fs::path& path) {
        const ScopedRenameFailure stop(1, EIO, 1000);
        EXPECT_THROW(DeleteAndCompact(path), CUnfinishedCompactionException);
        EXPECT_TRUE(fs::exists(path.string() + ".compact-journal"));
    };
    const Case cases[] = {
        {"an append to a PGN file, with its index", "pgn", Append, {L"Club1", L"Club2", L"Club3", L"Club4"}},
        {"a native append with its position index",
         "krh",
         AppendAndUpdateIndex,
         {L"Club1", L"Club2", L"Club3", L"Club4"}},
        {"a replace", "krh", Replace, {L"Replaced", L"Club2", L"Club3"}},
        {"a compaction stopped after its journal", "krh", stoppedCompaction, {L"Club1", L"Club3"}},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = MakeDatabase(std::to_string(row++), c.extension);
        ::umask(077);
        c.write(path);
        ::umask(022);
        for (const auto& entry : fs::directory_iterator(path.parent_path())) {
            struct stat info { };
            ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0060, 0060u) << entry.path() << " is not the group's";
            EXPECT_EQ(info.st_gid, kNobody) << entry.path();
        }
        EXPECT_EQ(AsOtherUser(077, [&] { return OthersCountExportAndImport(path, {c.after}); }), 0);
    }
}

// A journal the other user cannot read (made by an older writer under umask
// 077) is never taken as none: the reader is stopped with a message naming
// it and its owner, and the family stays as it is.
TEST_F(SharedFolder, AJournalTheReaderCannotReadStopsItWithItsOwnersName)
{
    struct Case {
        const char* suffix;
        const char* work;
    };
    for (const Case& c : {Case{".compact-journal", "compaction"}, Case{".replace-journal", "replace of a game"}}) {
        SCOPED_TRACE(c.suffix);
        const fs::path path = MakeDatabase(c.suffix + 1, "krh");
        const fs::path journal = path.string() + c.suffix;
        std::ofstream(journal) << "club.krg\nend\n";
        ::chmod(journal.c_str(), 0600);
        const auto before = FolderBytes(path.parent_path());
        const int result = AsOtherUser(022, [&] {
            try {
                OpenDatabase(path);
            } catch (const CUnreadableSideFileException& e) {
                const std::wstring expected = journal.wstring() +
                    L" belongs to the user root and cannot be read: the " + Utf8ToWide(c.work) +
                    L" root began is finished when root or an administrator opens the database";
                return e.GetMessageText() == expected ? 0 : 1;
            } catch (const CException& e) {
                std::fprintf(stderr, "the other user: %s\n", WideToUtf8(e.GetMessageText()).c_str());
                return 2;
            }
            return 3;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(FolderBytes(path.parent_path()), before);
    }
}

// A user who may only read a native database opens it read-only and makes
// nothing beside it.
TEST_F(SharedFolder, AUserWhoMayOnlyReadMakesNothing)
{
    const fs::path path = MakeDatabase("0", "krh");
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        ::chmod(entry.path().c_str(), 0644);
    const auto before = FolderBytes(path.parent_path());
    EXPECT_EQ(AsOtherUser(077,
                          [&] {
                              auto database = Opened<CNativeGameDatabase>(path);
                              return database->IsReadOnly() && WhitesOf(*database) == kThree ? 0 : 1;
                          }),
              0);
    EXPECT_EQ(FolderBytes(path.parent_path()), before);
}

// After a writer of root's was killed: the other user counts, exports and
// imports. In a sticky folder the other user may not remove or rename what
// root left there: refused with a message, root's next open finishes it,
// and no game is lost either way.
void ExpectOtherUserCarriesOn(const fs::path& path, const Whites& after, mode_t folderMode)
{
    const int result = AsOtherUser(077, [&] { return OthersCountExportAndImport(path, {kThree, after}); });
    if (result == 0 || (folderMode & 01000) == 0) {
        EXPECT_EQ(result, 0);
        return;
    }
    EXPECT_EQ(result, 3); // refused with its reason, nothing read wrong
    const Whites whites = WhitesOf(*OpenDatabase(path));
    EXPECT_TRUE(whites == kThree || whites == after) << whites.size() << " games";
}

// Runs body as a third member of the folder's group (a user without a
// name, whom the files show as "user 4242"), under umask 002.
int AsThirdMember(const std::function<int()>& body)
{
    COtherUserChild child(kNamelessUser, kNobody, 002, [&](testsupport::CTestChild&) { return body(); });
    return child.Finish();
}

// The notes of a read-only open, one after the other.
std::wstring ReadOnlyOpenNotes(const fs::path& path, Whites* whites = nullptr)
{
    CNativeGameDatabase database;
    database.Open(path.wstring(), false, true);
    if (whites != nullptr) *whites = WhitesOf(database);
    std::wstring notes;
    for (const std::wstring& note : database.TakeNotes())
        notes += note + L"\n";
    return notes;
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// The other user (nobody) is killed during an append in a folder with the
// sticky bit, and its update mark stays, which a third member may not
// remove. That member reads the family as it stands and is told who
// finishes it; its write is refused before anything is rebuilt, naming the
// mark's owner; the owner merely reading the family finishes it, and the
// third member then writes.
TEST_F(SharedFolder, AnUpdateMarkIsFinishedWhenItsOwnerOnlyReads)
{
    const fs::path path = MakeDatabase("sticky", "krh", 03775);
    const fs::path mark = path.string() + ".updating";
    COtherUserChild killed(kNobody, kNobody, 077, [&](testsupport::CTestChild&) {
        const ScopedWriteFailure kill(1, ENOSPC, ScopedWriteFailure::AtLimit::EndProcess);
        Append(path);
        return 0;
    });
    killed.Finish();
    struct stat info { };
    ASSERT_EQ(::lstat(mark.c_str(), &info), 0) << "the killed append left no mark";
    ASSERT_EQ(info.st_uid, kNobody);
    const auto before = FolderBytes(path.parent_path());
    const int third = AsThirdMember([&] {
        Whites whites;
        const std::wstring notes = ReadOnlyOpenNotes(path, &whites);
        if (whites != kThree ||
            !Contains(notes,
                      L"an update was interrupted; names and their games are found by reading every record "
                      L"until nobody or an administrator opens the database")) {
            std::fprintf(stderr, "the third member's read: %s\n", WideToUtf8(notes).c_str());
            return 1;
        }
        try {
            OpenDatabase(path)->AppendGame(nativetest::ClubGame(L"Other"));
        } catch (const CUnreadableSideFileException& e) {
            const std::wstring expected = mark.wstring() +
                L" belongs to the user nobody and cannot be removed: the update nobody began is finished when "
                L"nobody or an administrator opens the database";
            return e.GetMessageText() == expected ? 0 : 2;
        }
        return 3;
    });
    EXPECT_EQ(third, 0);
    EXPECT_EQ(FolderBytes(path.parent_path()), before);

    EXPECT_EQ(AsOtherUser(077,
                          [&] {
                              Whites whites;
                              const std::wstring notes = ReadOnlyOpenNotes(path, &whites);
                              return whites == kThree && Contains(notes, L"were repaired from the games") ? 0 : 1;
                          }),
              0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(mark)));
    EXPECT_EQ(ReadOnlyOpenNotes(path), L"");
    EXPECT_EQ(AsThirdMember([&] { return OthersCountExportAndImport(path, {kThree}); }), 0);
}

// A reader who may only read the family leaves another writer's mark as it
// stands, writes nothing and is told who finishes it; a reader who may
// write it finishes it.
TEST_F(SharedFolder, AReaderWhoMayOnlyReadLeavesTheMarkToAWriter)
{
    const fs::path path = MakeDatabase("0", "krh");
    SetUpdateMark(path.wstring());
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        ::chmod(entry.path().c_str(), 0644);
    const auto before = FolderBytes(path.parent_path());
    EXPECT_EQ(AsOtherUser(077,
                          [&] {
                              Whites whites;
                              const std::wstring notes = ReadOnlyOpenNotes(path, &whites);
                              return whites == kThree &&
                                      Contains(notes,
                                               L"until a user who may write it opens the "
                                               L"database")
                                  ? 0
                                  : 1;
                          }),
              0);
    EXPECT_EQ(FolderBytes(path.parent_path()), before);
    EXPECT_TRUE(Contains(ReadOnlyOpenNotes(path), L"were repaired from the games"));
    EXPECT_FALSE(HasUpdateMark(path.wstring()));
}

// In a folder with the sticky bit, a member may not replace the position
// index files another member made: writing the index anew is refused before
// anything is made, naming the files' owner; the owner writes it.
TEST_F(SharedFolder, AnIndexAnotherMemberKeepsIsRefusedWithItsOwnersName)
{
    const fs::path path = MakeDatabase("sticky", "krh", 03775);
    EXPECT_EQ(AsOtherUser(002,
                          [&] {
                              WritePositionIndex(path.wstring(), 8);
                              return 0;
                          }),
              0);
    Append(path);
    const auto before = FolderBytes(path.parent_path());
    EXPECT_EQ(AsThirdMember([&] {
                  try {
                      WritePositionIndex(path.wstring(), 8);
                  } catch (const CKeptForOwnerException& e) {
                      return Contains(e.GetMessageText(),
                                      L" belongs to the user nobody, and its folder lets only a file's "
                                      L"owner replace it (the sticky bit)")
                          ? 0
                          : 1;
                  }
                  return 2;
              }),
              0);
    EXPECT_EQ(FolderBytes(path.parent_path()), before);
    EXPECT_EQ(AsOtherUser(002, [&] { return WritePositionIndex(path.wstring(), 8).games == 4 ? 0 : 1; }), 0);
}

// An index another user left unreadable (an older writer under umask 077)
// is rebuilt in memory, and the user is told; the games are all there and
// the user's import is kept.
TEST_F(SharedFolder, AnIndexThatCannotBeReadIsToldAndTheFileStaysWritable)
{
    const fs::path path = MakeDatabase("0", "pgn");
    ::chmod(path.c_str(), 0666);
    const fs::path index = path.parent_path() / "club.pgi";
    ::chmod(index.c_str(), 0600);
    EXPECT_EQ(AsOtherUser(077,
                          [&] {
                              const auto database = Opened<CPGNGameDatabase>(path);
                              if (database->IndexNote().find(index.wstring()) == std::wstring::npos) return 1;
                              return OthersCountExportAndImport(path, {kThree});
                          }),
              0);
    EXPECT_EQ(WhitesOf(*OpenDatabase(path)), (Whites{L"Club1", L"Club2", L"Club3", L"Other"}));
}

// Root, under umask 077, is killed at writes spread over a replace and a
// compaction (and stopped at every rename of the compaction) in a
// set-group-id folder with and without the sticky bit; the other user then
// counts, exports and imports: the old games or the new, never less.
TEST_F(SharedFolder, AWriterKilledAtAnyStepLeavesTheOtherUserAWholeDatabase)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        Whites after;
        bool renames;
    };
    const Case cases[] = {
        {"a replace", Replace, {L"Replaced", L"Club2", L"Club3"}, false},
        {"a compaction", DeleteAndCompact, {L"Club1", L"Club3"}, true},
    };
    int row = 0;
    for (const mode_t folderMode : {02775u, 03775u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (folderMode & 01000 ? " in a sticky folder" : ""));
            const fs::path model = MakeDatabase("model" + std::to_string(row++), "krh", folderMode);
            // The writer's run on a fresh copy, as root under umask 077; the
            // path, and whether step said it reached its point.
            const auto run = [&](const std::function<int(const fs::path&)>& step) -> std::pair<fs::path, bool> {
                const fs::path folder = m_folder / ("run" + std::to_string(row++));
                fs::create_directory(folder);
                EXPECT_EQ(::chown(folder.c_str(), 0, kNobody), 0);
                ::chmod(folder.c_str(), folderMode);
                const mode_t old = ::umask(002);
                for (const auto& entry : fs::directory_iterator(model.parent_path()))
                    fs::copy_file(entry.path(), folder / entry.path().filename());
                ::umask(old);
                const fs::path path = folder / model.filename();
                COtherUserChild writer(0, 0, 077, [&](testsupport::CTestChild&) { return step(path); });
                return {path, writer.Finish() == 0};
            };
            std::vector<uint64_t> boundaries;
            run([&](const fs::path& path) {
                const ScopedWriteFailure count(ScopedWriteFailure::kNever);
                c.write(path);
                const auto points = count.WriteBoundaries();
                const fs::path list = path.parent_path().parent_path() / "boundaries";
                std::ofstream out(list);
                for (const uint64_t point : points)
                    out << point << "\n";
                return 0;
            });
            std::ifstream in(m_folder / "boundaries");
            for (uint64_t point = 0; in >> point;)
                boundaries.push_back(point);
            ASSERT_FALSE(boundaries.empty());
            boundaries.insert(boundaries.begin(), 0);
            // Points spread over every file the writer writes (the writes
            // into one file differ only in their bytes): 24 in one folder,
            // 8 in the other, which differs only in who may remove what.
            const size_t stride = std::max<size_t>(1, boundaries.size() / (folderMode & 01000 ? 8 : 24));
            for (size_t i = 0; i < boundaries.size(); i += stride) {
                const uint64_t killAt = boundaries[i];
                SCOPED_TRACE("killed at byte " + std::to_string(killAt));
                const fs::path path =
                    run([&](const fs::path& path) {
                        const ScopedWriteFailure kill(killAt, ENOSPC, ScopedWriteFailure::AtLimit::EndProcess);
                        c.write(path);
                        return 0;
                    }).first;
                ExpectOtherUserCarriesOn(path, c.after, folderMode);
            }
            bool stopped = c.renames;
            for (uint64_t renameAt = 0; stopped; ++renameAt) {
                const auto [path, reached] = run([&](const fs::path& path) {
                    const ScopedRenameFailure stop(renameAt, EIO, 1000);
                    try {
                        c.write(path);
                    } catch (const CFileException&) {
                        // Stopped: what it left is the other user's to finish.
                    }
                    return stop.Triggered() ? 0 : 1;
                });
                stopped = reached;
                SCOPED_TRACE("stopped at rename " + std::to_string(renameAt));
                ExpectOtherUserCarriesOn(path, c.after, folderMode);
            }
        }
    }
}

} // namespace

} // namespace shared_folder_test
