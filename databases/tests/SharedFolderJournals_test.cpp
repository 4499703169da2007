// What a database in a shared folder takes from the files beside it and
// from its files' permissions: a journal or mark is applied only when a
// writer of the family could have written it and what it names lies within
// the files; a member who may only read reads a database whose replace was
// interrupted and is told who finishes it; write access given or taken
// while the database is open decides the next write; and a new database
// that only its maker may read is said to be so.

#include "databases/tests/SharedFolderSupport.h"

#include "databases/native/CompactionJournal.h"
#include "databases/native/JournalTrust.h"
#include "databases/native/UpdateMark.h"
#include "databases/native/WriterMarks.h"
#include "platform/FileWriters.h"
#include "platform/SideFile.h"
#include "platform/WriteFailure.h"

namespace talvorn::shared_folder_journals_test {

using namespace sharedfolder;
// Names that other test files of the batch have too.
using sharedfolder::Append;
using sharedfolder::Contents;
using sharedfolder::FolderBytes;
using sharedfolder::OpenDatabase;
using sharedfolder::WhitesOf;

namespace {

// Puts the folder's files back as the bytes say, and removes the others.
void RestoreFolder(const fs::path& folder, const std::map<std::string, std::string>& bytes)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (bytes.count(entry.path().filename().string()) == 0) fs::remove(entry.path());
    for (const auto& [name, contents] : bytes)
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << contents;
}

void SetModes(const fs::path& folder, mode_t mode)
{
    for (const auto& entry : fs::directory_iterator(folder))
        ::chmod(entry.path().c_str(), mode);
}

// The replace journal of game 0 replaced by a longer game, as it stood
// before it was applied; the family is left as it was.
std::string CaptureReplaceJournal(const fs::path& path)
{
    const fs::path folder = path.parent_path();
    const auto before = FolderBytes(folder);
    const std::string journal = WideToUtf8(ReplaceJournalPath(path.wstring()));
    const std::string data = (folder / "club.krg").string();
    std::string captured;
    {
        ScopedFileCalls watch(ScopedFileCalls::kNever, 0);
        watch.SetBeforeCall([&](FileCall kind, const std::string& at) {
            if (captured.empty() && at == data && kind != FileCall::Fsync && fs::exists(journal))
                captured = Contents(journal);
        });
        Replace(path);
    }
    RestoreFolder(folder, before);
    return captured;
}

void PutU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

uint64_t GetU64(const std::string& bytes, size_t at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Where the journal's fields stand (a family without a search booster: no
// signature; one part, the game data's).
constexpr size_t kPart = 8 + 4 + 4 + 46 + 8 + 1 + 1;
constexpr size_t kOldSlot = kPart + 1 + 8;
constexpr size_t kNewSlot = kOldSlot + 4;
constexpr size_t kPartBytes = kNewSlot + 4;
constexpr size_t kTail = kPartBytes + 8;

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// The notes of a read-only open, one after the other, and the games read.
std::wstring ReadOnlyOpenNotes(const fs::path& path, Whites* whites)
{
    CNativeGameDatabase database;
    database.Open(path.wstring(), false, true);
    *whites = WhitesOf(database);
    std::wstring notes;
    for (const std::wstring& note : database.TakeNotes())
        notes += note + L"\n";
    return notes;
}

} // namespace

// Opens the database as a reader (readOnly) or a writer, as the file's kind
// has it opened.
void OpenToUse(const fs::path& path, bool readOnly)
{
    const auto open = [&](auto database) { database.Open(path.wstring(), false, readOnly); };
    if (path.extension() == ".pgn")
        open(CPGNGameDatabase());
    else
        open(CNativeGameDatabase());
}

// Journals and marks no writer of the family wrote, or that name bytes or
// games past the ends of the files they change (a replace journal's slot
// length changed, a grown slot near 4 GB, a later game's offset past the
// end; a PGN undo journal's old length past the file's end; a deletion's
// mark listing a game the family does not hold): every open, root's too,
// refuses them by name with their owner, and the files stay byte for byte
// as they were.
TEST_F(SharedFolder, ACraftedJournalIsRefusedByNameAndTheFamilyLeftAlone)
{
    // Where a crafted journal or mark goes beside the database, and what it
    // holds.
    using Crafted = std::pair<fs::path, std::string>;
    struct Case {
        const char* name;
        const char* extension;
        uid_t owner;
        std::function<Crafted(const fs::path&)> craft;
        std::wstring said; // after the journal's name
        // A reader's open refuses it too: a mark is read by writers only, a
        // reader names the interrupted update and changes nothing.
        bool readers = true;
    };
    const std::wstring group = GroupName(kNobody);
    const std::wstring foreign = L" is the user nobody's, who may not write the database's files (they are the user "
                                 L"root's, and the group " +
        group +
        L" may only read them): it is not applied, and the database is left as it is. Removing it lets the "
        L"database open.";
    const auto outside = [](const fs::path& data) {
        return L" (the user root's) names bytes outside " + data.wstring() + L" (";
    };
    // The replace journal of game 0, changed.
    const auto replaceJournal = [](std::function<void(std::string&)> change) {
        return [change](const fs::path& path) {
            std::string journal = CaptureReplaceJournal(path);
            EXPECT_GT(journal.size(), kTail + 8);
            change(journal);
            return Crafted(WideToUtf8(ReplaceJournalPath(path.wstring())), journal);
        };
    };
    // The undo journal of an import into the PGN file that began where the
    // file was `length` bytes long: applied, the file is cut there.
    const auto pgnUndo = [](std::function<uint64_t(uint64_t)> length) {
        return [length](const fs::path& path) {
            const uint64_t at = length(fs::file_size(path));
            return Crafted(path.string() + ".undo",
                           "talvorn pgn undo 1\nkind import\nlength " + std::to_string(at) +
                               "\ngames 1\nkept 0\ngame -1\nbytes 0 0\n\nend\n");
        };
    };
    // The mark of a deletion that marked the games listed: applied, their
    // deletion marks go. Game 0 is deleted, and the header's attribute says
    // an update was under way, as a writer killed before its mark stood
    // leaves it.
    const auto deletionMark = [](const char* listed) {
        return [listed](const fs::path& path) {
            OpenDatabase(path)->DeleteGame(0);
            SetUpdateAttribute(path.wstring());
            return Crafted(path.string() + ".updating",
                           std::string("talvorn update 1\nkind delete\ngames 3\nmarked ") + listed + "\nend\n");
        };
    };
    const std::wstring games = L" (the user root's) names games the database does not hold (3 games)";
    for (int row = 0; row < 8; ++row) {
        const fs::path folder = m_folder / ("journal" + std::to_string(row));
        const Case cases[] = {
            {"written by a member who may only read the family", "krh", kNobody, replaceJournal([](std::string&) {}),
             foreign},
            {"a slot length changed", "krh", 0, replaceJournal([](std::string& bytes) { PutU32(bytes, kOldSlot, 20); }),
             outside(folder / "club.krg")},
            {"a grown slot near 4 GB", "krh", 0,
             replaceJournal([](std::string& bytes) { PutU32(bytes, kNewSlot, 0xFFFFFF00u); }),
             outside(folder / "club.krg")},
            {"a later game's offset past the file's end", "krh", 0, replaceJournal([](std::string& bytes) {
                 const size_t batch = kTail + 8 + GetU64(bytes, kPartBytes) + GetU64(bytes, kTail);
                 PutU32(bytes, batch + 8, 0x7FFFFFF0u);
             }),
             outside(folder / "club.krg")},
            {"a PGN undo journal of a member who may only read the file", "pgn", kNobody,
             pgnUndo([](uint64_t size) { return size / 3; }), foreign},
            {"a PGN undo journal whose old length lies past the file's end", "pgn", 0,
             pgnUndo([](uint64_t size) { return size + 4096; }), outside(folder / "club.pgn")},
            {"a deletion's mark of a member who may only read the family", "krh", kNobody, deletionMark("0"), foreign,
             false},
            {"a deletion's mark listing a game the family does not hold", "krh", 0, deletionMark("0 7"), games, false},
        };
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        const fs::path path = MakeDatabase("journal" + std::to_string(row), c.extension);
        const auto [journalPath, journal] = c.craft(path);
        if (path.extension() == ".krh" && journalPath.extension() == ".updating" &&
            !HasUpdateAttribute(path.wstring())) {
            std::printf("skipped: the file system keeps no attributes of files\n");
            continue;
        }
        // The family is the secretary's (root's), which the group may only
        // read.
        SetModes(folder, 0644);
        std::ofstream(journalPath, std::ios::binary) << journal;
        ASSERT_EQ(::chown(journalPath.c_str(), c.owner, kNobody), 0);
        ::chmod(journalPath.c_str(), 0644);
        const auto before = FolderBytes(folder);
        for (const bool readOnly : {true, false}) {
            if (readOnly && !c.readers) continue;
            try {
                OpenToUse(path, readOnly);
                ADD_FAILURE() << "opened with the journal standing";
            } catch (const CRefusedJournalException& e) {
                EXPECT_EQ(e.GetMessageText().find(journalPath.wstring() + c.said), 0u)
                    << WideToUtf8(e.GetMessageText());
            }
        }
        EXPECT_EQ(FolderBytes(folder), before);
        fs::remove(journalPath);
        EXPECT_EQ(WhitesOf(*OpenDatabase(path)), kThree);
    }
}

// A compaction journal, and the compacted file it lists, that a member who
// may only read the family put there: not completed, refused by name, and
// the family's files stay as they were.
TEST_F(SharedFolder, ACompactionJournalOfAMemberWhoMayNotWriteIsNotCompleted)
{
    const fs::path path = MakeDatabase("0", "krh");
    const fs::path folder = path.parent_path();
    SetModes(folder, 0644);
    const fs::path journal = path.string() + ".compact-journal";
    const fs::path compacted = folder / "club.krg.compacting";
    std::ofstream(journal) << "club.krg\nend\n";
    std::ofstream(compacted) << "the member's games";
    for (const fs::path& made : {journal, compacted})
        ASSERT_EQ(::chown(made.c_str(), kNobody, kNobody), 0);
    const auto before = FolderBytes(folder);
    try {
        OpenDatabase(path);
        ADD_FAILURE() << "opened with the journal standing";
    } catch (const CRefusedJournalException& e) {
        EXPECT_EQ(e.GetMessageText().find(journal.wstring() + L" is the user nobody's, who may not write"), 0u)
            << WideToUtf8(e.GetMessageText());
    }
    EXPECT_EQ(FolderBytes(folder), before);
}

// A file or link of a member who may only read the family, where the
// update mark goes: the family is not repaired for it and no reader is told
// an update was begun; a write is refused, saying whose it is and that no
// work was begun, in a folder with the sticky bit and one without.
TEST_F(SharedFolder, AMarkOfAMemberWhoMayNotWriteIsNoMark)
{
    int row = 0;
    for (const mode_t folderMode : {02775u, 03775u}) {
        for (const bool link : {false, true}) {
            SCOPED_TRACE(std::string(link ? "a link" : "a file") + (folderMode & 01000 ? " in a sticky folder" : ""));
            const fs::path path = MakeDatabase("mark" + std::to_string(row++), "krh", folderMode);
            const fs::path folder = path.parent_path();
            SetModes(folder, 0644);
            const fs::path mark = path.string() + ".updating";
            if (link)
                fs::create_symlink(m_victim, mark);
            else
                std::ofstream(mark) << "";
            ASSERT_EQ(::lchown(mark.c_str(), kNobody, kNobody), 0);
            ::chmod(folder.c_str(), folderMode);
            const auto before = FolderBytes(folder);
            Whites whites;
            EXPECT_EQ(ReadOnlyOpenNotes(path, &whites), L"");
            EXPECT_EQ(whites, kThree);
            std::wstring message;
            try {
                Append(path);
            } catch (const CSideFileRefusedException& e) {
                message = e.GetMessageText();
            }
            EXPECT_EQ(message,
                      mark.wstring() + (link ? L" is a symbolic link" : L" is a file") +
                          L" of the user nobody that stands where the program's mark goes: no work on the database "
                          L"was begun, and nothing was written. Until nobody or an administrator removes it, the "
                          L"database is not written.");
            EXPECT_EQ(FolderBytes(folder), before);
            EXPECT_EQ(Contents(m_victim), kPrecious);
        }
    }
}

// A member's replace is killed after its journal stood, halfway through
// the game data file. A member who may only read the family (its files the
// secretary's, here root's, and the group may only read them) reads the
// games as the replace leaves them, is told in words who finishes it, and
// changes nothing; the owner's open finishes it.
TEST_F(SharedFolder, AReaderWhoMayNotWriteReadsAnInterruptedReplaceAsItLeavesTheGames)
{
    const fs::path path = MakeDatabase("0", "krh");
    const fs::path folder = path.parent_path();
    const std::string data = (folder / "club.krg").string();
    const std::string journal = WideToUtf8(ReplaceJournalPath(path.wstring()));
    testsupport::CTestChild killed("a replace killed halfway", [&](testsupport::CTestChild&) {
        int writes = 0;
        ScopedFileCalls watch(ScopedFileCalls::kNever, 0);
        watch.SetBeforeCall([&](FileCall kind, const std::string& at) {
            if (at == data && fs::exists(journal) && kind != FileCall::Fsync && ++writes == 2) ::_exit(0);
        });
        Replace(path);
        return 1;
    });
    ASSERT_EQ(killed.Finish(), 0) << "the replace was not killed halfway";
    ASSERT_TRUE(fs::exists(journal));
    SetModes(folder, 0644);
    // The killed writer's lock file, which the next writer takes over, aside.
    fs::remove(path.string() + ".lock");
    const auto before = FolderBytes(folder);
    EXPECT_EQ(AsOtherUser(022,
                          [&] {
                              Whites whites;
                              const std::wstring notes = ReadOnlyOpenNotes(path, &whites);
                              std::fprintf(stderr, "the reader is told: %s\n", WideToUtf8(notes).c_str());
                              const bool told = Contains(
                                  notes,
                                  path.wstring() +
                                      L": a replace of a game that the user root began was interrupted. It is "
                                      L"finished when root or another user who may write the database opens it; "
                                      L"until then the database is read as the replace leaves it. No game is lost.");
                              return whites == kReplaced && told && !Contains(notes, L"damaged") ? 0 : 1;
                          }),
              0);
    EXPECT_EQ(FolderBytes(folder), before);
    EXPECT_EQ(WhitesOf(*OpenDatabase(path)), kReplaced);
    EXPECT_FALSE(fs::exists(journal));
}

// The secretary (root) gives the group write access while a member's
// database is open read-only, or takes it while it is open to be written:
// the member's next save writes, or is refused saying whose the files are
// and that the group may only read them, with the family unchanged.
TEST_F(SharedFolder, ASaveIsDecidedByTheFilesPermissionsWhenItIsMade)
{
    const std::wstring group = GroupName(kNobody);
    int row = 0;
    for (const char* extension : {"pgn", "krh"}) {
        for (const bool given : {true, false}) {
            SCOPED_TRACE(std::string(extension) + (given ? ": chmod g+w" : ": chmod g-w"));
            const fs::path path = MakeDatabase("mode" + std::to_string(row++), extension);
            const fs::path folder = path.parent_path();
            SetModes(folder, given ? 0644 : 0664);
            COtherUserChild member(kNobody, kNobody, 002, [&](testsupport::CTestChild& self) {
                const std::unique_ptr<CGameDatabase> database = OpenDatabase(path);
                if (database->IsReadOnly() != given) return 1;
                self.Ready();
                self.AwaitGo();
                try {
                    database->AppendGame(nativetest::ClubGame(L"Club4"));
                    return given && WhitesOf(*database) == kFour ? 0 : 2;
                } catch (const CReadOnlyDatabaseException& e) {
                    const std::wstring expected = path.filename().wstring() +
                        L" is read-only: its files are the user root's, and the group " + group +
                        L" may only read them; root or an administrator can let the group write them (chmod g+w).";
                    std::fprintf(stderr, "the member's save: %s\n", WideToUtf8(e.GetMessageText()).c_str());
                    return !given && e.GetMessageText() == expected && database->DescribeReadOnly() == expected ? 0 : 3;
                }
            });
            ASSERT_TRUE(member.AwaitReady());
            SetModes(folder, given ? 0664 : 0644);
            const auto before = FolderBytes(folder);
            member.Go();
            EXPECT_EQ(member.Finish(), 0);
            if (given) {
                EXPECT_EQ(WhitesOf(*OpenDatabase(path)), kFour);
            } else {
                EXPECT_EQ(FolderBytes(folder), before);
            }
        }
    }
}

// A member with umask 077 makes a new database in the shared folder: the
// member is told that nobody else in the folder can read it, and how to
// share it.
TEST_F(SharedFolder, ANewDatabaseOnlyItsMakerMayReadIsSaidToBeSo)
{
    const fs::path folder = MakeDatabase("0", "pgn").parent_path();
    EXPECT_EQ(AsOtherUser(077,
                          [&] {
                              CPGNGameDatabase pgn;
                              pgn.Open((folder / "club2.pgn").wstring(), true, false);
                              CNativeGameDatabase native;
                              native.Open((folder / "club2.krh").wstring(), true, false);
                              const std::wstring said = L" was made readable by you alone (your umask 077): others "
                                                        L"in the folder cannot read it; chmod g+rw to share it";
                              const std::vector<std::wstring> notes = native.TakeNotes();
                              return pgn.SharingNote() == L"club2.pgn" + said &&
                                      std::find(notes.begin(), notes.end(), L"club2.krh" + said) != notes.end()
                                  ? 0
                                  : 1;
                          }),
              0);
    CPGNGameDatabase shared;
    shared.Open((folder / "club.pgn").wstring(), false, false);
    EXPECT_EQ(shared.SharingNote(), L"");
}

} // namespace talvorn::shared_folder_journals_test
