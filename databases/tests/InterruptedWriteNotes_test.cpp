// A writer killed part way (a dead battery, kill -9): the next use finds
// the database as it was before the write or as the write left it, and
// says in words which, so that nobody runs an import again whose games
// were stored, nor forgets one whose games were not.

#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PositionIndexBuilder.h"
#include "databases/pgn/PgnGameDatabase.h"

#include "platform/FileWriteLock.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"
#include "platform/tests/TestChild.h"

#include "databases/tests/NativeTestSupport.h"
#include "databases/tests/PositionIndexTestSupport.h"
#include "databases/tests/WriterTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace talvorn::interrupted_write_notes_test {

using namespace nativetest;
using namespace positiontest;
namespace fs = std::filesystem;

namespace {

// The first six of the ten test games are in the database before the write under test, and the
// last four are what an import adds. The 4 in the expected import messages must follow kNewGames.
constexpr int kOldGames = 6;
constexpr int kNewGames = 4;

enum class Format { Native, Pgn };

std::vector<CGame> TestGames()
{
    std::vector<CGame> games = RandomGames(kOldGames + kNewGames, 5);
    for (int i = 0; i < static_cast<int>(games.size()); ++i) {
        CGameHeader header = games[static_cast<size_t>(i)].GetHeader();
        header.m_white = L"Player" + std::to_wstring(i) + L", A";
        games[static_cast<size_t>(i)].SetHeader(header);
    }
    return games;
}

using Games = std::vector<CGame>;
using Calls = std::vector<ScopedFileCalls::Call>;

// The unnamed Format gives Import the same signature as Save, which KilledWrite::write needs. The
// whole list is passed together with kOldGames; the expected count of ten shows that games 6 to 9
// are the ones added.
void Import(const std::wstring& path, Format, const Games& games)
{
    writertest::ImportAsDbtool(path, games, kOldGames);
}

// Appends the seventh game, index 6, alone. The database is a temporary destroyed at the end of
// the statement, so file calls made while closing it belong to the write too.
void Save(const std::wstring& path, Format, const Games& games)
{
    writertest::OpenByExtension(path, false, false)->AppendGame(games[kOldGames]);
}

// Compares the end of the path, since the folder is a temporary one. A side file whose name goes
// on after "club.krh" does not match.
bool Named(const ScopedFileCalls::Call& call, const char* ending)
{
    return call.path.size() >= std::strlen(ending) && call.path.ends_with(ending);
}

// The number, among the calls of its kind, of the nth call that matches.
std::optional<uint64_t> NthCall(const Calls& calls, FileCall kind,
                                const std::function<bool(const ScopedFileCalls::Call&)>& matches, int nth)
{
    // The result starts at 0 and counts calls of this kind, matching or not, while nth starts at 1
    // and counts matches alone. For Fsync calls on another file, club.krh and club.krh, nth 2
    // gives 2.
    uint64_t number = 0;
    for (const ScopedFileCalls::Call& call : calls) {
        if (call.kind != kind) continue;
        if (matches(call) && --nth == 0) return number;
        ++number;
    }
    return std::nullopt;
}

struct KilledWrite {
    const char* name;
    Format format;
    // A plain function pointer, not a std::function, because the test compares it with Save and
    // Import.
    void (*write)(const std::wstring&, Format, const Games&);
    // Where the kill comes: the nth call of the kind that matches.
    FileCall kind;
    std::function<bool(const ScopedFileCalls::Call&)> at;
    int nth;
    // What the next use finds and says.
    bool stored;
    // Holds one %s, which the test replaces with the path of the database.
    const wchar_t* said;
};

// The first two rows end the same import at successive fsyncs of club.krh: at the first the old
// six games count, at the second all ten do.
const KilledWrite kKilled[] = {
    {"an import into a .krh before its games are stored", Format::Native, Import, FileCall::Fsync,
     [](const auto& call) { return Named(call, "club.krh"); }, 1, false,
     L"an import into %s was interrupted: none of its games were kept; the database is as it was before"},
    {"an import into a .krh once its count is written", Format::Native, Import, FileCall::Fsync,
     [](const auto& call) { return Named(call, "club.krh"); }, 2, true,
     L"the import of 4 games into %s finished before it was interrupted: all of them are stored"},
    {"an import into a .krh while its position index is written", Format::Native, Import, FileCall::Write,
     [](const auto& call) { return call.path.find(".rb") != std::string::npos; }, 1, true,
     L"the import of 4 games into %s finished before it was interrupted: all of them are stored"},
    {"a saved game in a .krh", Format::Native, Save, FileCall::Fsync,
     [](const auto& call) { return Named(call, "club.krh"); }, 1, false,
     L"saving a game into %s was interrupted: the game was not kept; the database is as it was before"},
    {"an import into a .pgn part way", Format::Pgn, Import, FileCall::Write,
     [](const auto& call) { return Named(call, "club.pgn"); }, 3, false,
     L"an import into %s was interrupted: none of its games were kept; the database is as it was before"},
    {"a saved game in a .pgn", Format::Pgn, Save, FileCall::Fsync,
     [](const auto& call) { return Named(call, "club.pgn"); }, 1, false,
     L"saving a game into %s was interrupted: the game was not kept; the database is as it was before"},
};

// Binary mode keeps line ends untranslated, so equal strings mean equal files. A file that cannot
// be opened gives an empty string.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sets up a folder with six stored games and a second folder with a copy of its files, so that one
// write can run twice from the same state.
class InterruptedWriteNotes : public ::testing::TestWithParam<KilledWrite> {
protected:
    void SetUp() override
    {
        m_games = TestGames();
        fs::create_directories(m_family);
        const bool native = GetParam().format == Format::Native;
        m_path = (m_family / (native ? "club.krh" : "club.pgn")).wstring();
        {
            // This scope closes the database before the index is written and the files are copied.
            const std::unique_ptr<CGameDatabase> database = writertest::OpenByExtension(m_path, true, false);
            for (int i = 0; i < kOldGames; ++i)
                database->AppendGame(m_games[static_cast<size_t>(i)]);
        }
        if (native) WritePositionIndex(m_path, kDefaultIndexPlies, 1);
        writertest::CopyFolderFiles(m_family, m_original);
    }

    void Restore() { writertest::CopyFolderFiles(m_original, m_family); }

    // The count, and the notes of an open that may write.
    std::pair<int, std::vector<std::wstring>> OpenToWrite()
    {
        const std::unique_ptr<CGameDatabase> database = writertest::OpenByExtension(m_path, false, false);
        return {database->GetGameCount(), writertest::TakeNotes(*database)};
    }

    // m_folder must stay ahead of the two paths: their initialisers call it, and members are
    // initialised in the order of declaration.
    TempFolder m_folder{"interrupted_write_notes_test_"};
    fs::path m_family = fs::path(m_folder.File("family"));
    fs::path m_original = fs::path(m_folder.File("original"));
    std::wstring m_path;
    Games m_games;
};

// The write runs twice. The first run goes through and records its file calls, which turns the
// row's nth matching call into a plain call number; the second, in a child process on restored
// files, ends at that number. Both runs must therefore make the same calls in the same order.
TEST_P(InterruptedWriteNotes, TheNextUseFindsTheOldOrTheNewDatabaseAndSaysWhich)
{
    const KilledWrite& killed = GetParam();
    Calls calls;
    {
        // The recorder lives in this scope alone, so the copying done by Restore is not recorded.
        const ScopedFileCalls record;
        killed.write(m_path, killed.format, m_games);
        calls = record.Calls();
    }
    const std::optional<uint64_t> at = NthCall(calls, killed.kind, killed.at, killed.nth);
    ASSERT_TRUE(at.has_value()) << "no such call";
    Restore();
    const std::string before = killed.format == Format::Pgn ? Bytes(m_path) : std::string();
    {
        testsupport::CTestChild child("a writer killed part way", [&](testsupport::CTestChild&) {
            const ScopedFileCalls kill(*at, static_cast<unsigned>(killed.kind), EIO,
                                       ScopedWriteFailure::AtLimit::EndProcess);
            killed.write(m_path, killed.format, m_games);
            return 0;
        });
        // This status shows that the kill took place; a child that got through the whole write
        // would return 0 from the lambda.
        ASSERT_EQ(child.Finish(), ScopedWriteFailure::kEndedStatus);
    }
    if (killed.format == Format::Pgn) {
        // While another writer holds the file, a reader reads it as it was
        // before the write.
        CFileWriteLock::SetDefaultWait(std::chrono::milliseconds(50));
        {
            // The open under the lock must report nothing: undoing the write and saying so is left
            // to OpenToWrite below.
            const CFileWriteLock held(m_path);
            CPGNGameDatabase reader;
            reader.Open(m_path, false, true);
            EXPECT_EQ(reader.GetGameCount(), kOldGames);
            EXPECT_TRUE(reader.TakeNotes().empty());
        }
        // The wait is a static setting, so it is raised again for the opens that follow. The
        // checks above are EXPECTs, which do not return early, so this line is reached even when
        // they fail.
        CFileWriteLock::SetDefaultWait(std::chrono::seconds(2));
    }
    const auto [count, notes] = OpenToWrite();
    const int stored = killed.write == Save ? kOldGames + 1 : kOldGames + kNewGames;
    EXPECT_EQ(count, killed.stored ? stored : kOldGames);
    std::wstring said = killed.said;
    said.replace(said.find(L"%s"), 2, m_path);
    std::wstring all;
    for (const std::wstring& note : notes)
        all += note + L"\n";
    EXPECT_NE(all.find(said), std::wstring::npos) << WideToUtf8(all);
    if (!killed.stored && killed.format == Format::Pgn) {
        EXPECT_EQ(Bytes(m_path), before);
    }
    // An import whose games are stored is said to be so until the index
    // lists them; anything else is said once, by the open that undid or
    // kept the write.
    if (killed.format == Format::Native && killed.write == Import && killed.stored) {
        // The second open repeats the note because the index still lacks the new games. After
        // UpdatePositionIndex the third open finds the index current and has nothing to say.
        const std::vector<std::wstring> again = OpenToWrite().second;
        ASSERT_EQ(again.size(), 1u);
        EXPECT_NE(again[0].find(L"finished before it was interrupted"), std::wstring::npos) << WideToUtf8(again[0]);
        UpdatePositionIndex(m_path, 1);
        CNativeGameDatabase database;
        database.Open(m_path, false, true);
        EXPECT_TRUE(database.IsPositionIndexCurrent());
        EXPECT_TRUE(database.TakeNotes().empty());
        return;
    }
    EXPECT_TRUE(OpenToWrite().second.empty());
}

// Test names may not contain spaces or dots, so the row's description goes through TestNameOf.
INSTANTIATE_TEST_SUITE_P(Writes, InterruptedWriteNotes, ::testing::ValuesIn(kKilled),
                         [](const auto& info) { return writertest::TestNameOf(info.param.name); });

} // namespace

} // namespace talvorn::interrupted_write_notes_test
