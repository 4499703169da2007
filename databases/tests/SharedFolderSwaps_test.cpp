// A member of the folder's group acts between two steps of another user's
// writer: renames a symbolic link (to a file of root's) or a file of their
// own over a file the writer has just written under a fresh name, or over a
// file of the family between two opens. Nothing of the member's becomes
// part of the database, nothing is written through the link, and the writer
// says what happened.

#include "databases/tests/SharedFolderSupport.h"

#include "platform/WriteFailure.h"

#include <atomic>
#include <mutex>

namespace talvorn::shared_folder_swaps_test {

using namespace sharedfolder;
// Names that other test files of the batch have too.
using sharedfolder::Append;
using sharedfolder::Contents;
using sharedfolder::FolderBytes;
using sharedfolder::OpenDatabase;
using sharedfolder::WhitesOf;

namespace {

constexpr char kMembers[] = "the member's own";

enum class Plant { Link, MembersFile };

// Puts what the member plants (a link of the member's to the victim, or a
// file of the member's) under the name at, by a rename as the member would.
void PlantOver(const fs::path& at, Plant plant, const fs::path& victim)
{
    const fs::path made = at.parent_path() / ".planted";
    fs::remove(made);
    if (plant == Plant::Link) {
        fs::create_symlink(victim, made);
        EXPECT_EQ(::lchown(made.c_str(), kNobody, kNobody), 0);
    } else {
        std::ofstream(made) << kMembers;
        EXPECT_EQ(::chown(made.c_str(), kNobody, kNobody), 0);
    }
    fs::rename(made, at);
}

const wchar_t* SaidOf(Plant plant)
{
    return plant == Plant::Link ? L" was replaced by a symbolic link of the user nobody while it was written"
                                : L" was replaced by a file of the user nobody while it was written";
}

// No symbolic link and no file of the member's stands among the family's
// files (the planted name aside).
void ExpectNothingOfTheMembers(const fs::path& folder, const fs::path& planted)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() == planted) continue;
        struct stat info { };
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << entry.path() << " is no regular file";
        EXPECT_NE(info.st_uid, kNobody) << entry.path() << " is the member's";
    }
}

void WriteIndex(const fs::path& path) { WritePositionIndex(path.wstring(), 8); }

} // namespace

// Every file a writer writes under a fresh name and renames into place, or
// opens again by that name: the member's link or file renamed over it just
// before the writer's check is refused by name, the victim and the member's
// file are as they were, the family is the old one, and with the name free
// again the write goes.
TEST_F(SharedFolder, AFreshFileSwappedBeforeItsRenameNeverJoinsTheDatabase)
{
    struct Case {
        const char* name;
        const char* extension;
        const char* fresh; // the start of the fresh name, after "club."
        std::function<void(const fs::path&)> write;
        Whites after;
        // What writes it again once the name is free (a compaction after its
        // deletion mark), when not write.
        std::function<void(const fs::path&)> again = nullptr;
    };
    const auto compact = [](const fs::path& path) {
        std::vector<int> removed;
        Opened<CNativeGameDatabase>(path)->Compact(removed, nullptr);
    };
    const Case cases[] = {
        {"a PGN file rewritten for a grown game", "pgn", "pgn.tmp", Replace, kReplaced},
        {"the replace journal", "krh", "krh.replace-journal.tmp", Replace, kReplaced},
        {"the compaction journal", "krh", "krh.compact-journal.tmp", DeleteAndCompact, kCompacted, compact},
        {"a compacted header", "krh", "krh.compacting", DeleteAndCompact, kCompacted, compact},
        {"a compacted game data file", "krh", "krg.compacting", DeleteAndCompact, kCompacted, compact},
        {"a compacted copy of the player file", "krh", "krp.compacting", DeleteAndCompact, kCompacted, compact},
        {"a compacted cross index", "krh", "cib.compacting", DeleteAndCompact, kCompacted, compact},
        {"the position index's key table", "krh", "rb0.tmp", WriteIndex, kThree},
        {"the position index's chains", "krh", "rb1.tmp", WriteIndex, kThree},
        {"the position index's slots", "krh", "rb2.tmp", WriteIndex, kThree},
        {"the search booster (opened again by each thread)", "krh", "krb.tmp", WriteIndex, kThree},
        {"the game index", "krh", "krgi.tmp", WriteIndex, kThree},
    };
    int row = 0;
    for (const Case& c : cases) {
        for (const Plant plant : {Plant::Link, Plant::MembersFile}) {
            SCOPED_TRACE(std::string(c.name) + (plant == Plant::Link ? ", a link" : ", a file of the member's"));
            const fs::path path = MakeDatabase("swap" + std::to_string(row++), c.extension);
            const fs::path folder = path.parent_path();
            const std::string prefix = std::string("club.") + c.fresh;
            std::mutex mutex;
            fs::path planted;
            std::wstring message;
            {
                ScopedFileCalls watch(ScopedFileCalls::kNever, 0);
                watch.SetBeforeCall([&](FileCall kind, const std::string& at) {
                    const std::lock_guard lock(mutex);
                    if (kind != FileCall::Place || !planted.empty() ||
                        !fs::path(at).filename().string().starts_with(prefix))
                        return;
                    planted = at;
                    PlantOver(planted, plant, m_victim);
                });
                try {
                    c.write(path);
                } catch (const CException& e) {
                    message = e.GetMessageText();
                }
            }
            ASSERT_FALSE(planted.empty()) << "no fresh file " << prefix;
            EXPECT_EQ(message.find(planted.wstring() + SaidOf(plant)), 0u) << WideToUtf8(message);
            EXPECT_EQ(Contents(m_victim), kPrecious);
            // The member's file stays as it was, or, under a name the
            // writer clears of what a killed compaction left, goes.
            if (plant == Plant::MembersFile && fs::exists(planted)) {
                EXPECT_EQ(Contents(planted), kMembers);
            }
            ExpectNothingOfTheMembers(folder, planted);
            EXPECT_EQ(WhitesOf(*OpenDatabase(path)), kThree);
            fs::remove(planted);
            (c.again ? c.again : c.write)(path);
            EXPECT_EQ(WhitesOf(*OpenDatabase(path)), c.after);
            ExpectNothingOfTheMembers(folder, planted);
        }
    }
}

// Between two writes, the member renames a link of theirs over a file of
// the family, to root's private copy of that file: the next writer (an
// append, then the position index brought up to date) never writes
// through it. It refuses,
// naming the link, and leaves the family's other files as they were; or
// goes on without the file, or puts a file of its own in the link's place.
TEST_F(SharedFolder, AFamilyFileSwappedForALinkBetweenOpensIsNeverWrittenThrough)
{
    const char* const native[] = {"krh", "krg", "kra", "krp", "krt",  "kre", "krs", "krc",
                                  "krj", "cit", "cib", "krb", "krgi", "rb0", "rb1", "rb2"};
    std::vector<std::pair<std::string, std::string>> cases;
    for (const char* extension : native)
        cases.emplace_back("krh", extension);
    cases.emplace_back("pgn", "pgn");
    int row = 0;
    for (const auto& [kind, extension] : cases) {
        SCOPED_TRACE("club." + extension);
        const fs::path path = MakeDatabase("link" + std::to_string(row++), kind.c_str());
        const fs::path folder = path.parent_path();
        if (kind == "krh") {
            // Every file a native family may have, the annotations too.
            WriteIndex(path);
            CGame annotated = nativetest::ClubGame(L"Club1");
            annotated.GetMainLine()[0].m_annotations.SetTextAfter(L"a note", 0);
            OpenDatabase(path)->ReplaceGame(annotated, 0);
        }
        // The victim: root's private copy of the very file, as a writer's
        // own database would hold one, which a write through the link would
        // change.
        const fs::path link = folder / ("club." + extension);
        const fs::path victim = m_folder / ("private" + std::to_string(row) + "." + extension);
        fs::rename(link, victim);
        ::chmod(victim.c_str(), 0600);
        const std::string precious = Contents(victim);
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
        auto before = FolderBytes(folder);
        before.erase(link.filename().string());
        std::wstring message;
        try {
            Append(path);
            if (kind == "krh") UpdatePositionIndex(path.wstring());
        } catch (const CException& e) {
            message = e.GetMessageText();
        }
        EXPECT_EQ(Contents(victim), precious);
        if (!message.empty()) {
            EXPECT_EQ(message.find(link.wstring() + L" is a symbolic link"), 0u) << WideToUtf8(message);
            EXPECT_NE(message.find(L"The link is the user nobody's, and removing it lets the work go on."),
                      std::wstring::npos)
                << WideToUtf8(message);
            auto after = FolderBytes(folder);
            after.erase(link.filename().string());
            EXPECT_EQ(after, before) << "the family changed";
        }
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.path() == link || !fs::is_symlink(entry.path())) << entry.path();
    }
}

} // namespace talvorn::shared_folder_swaps_test
