// A PGN file in a single-byte code page keeps every letter: a game with
// letters the page lacks, saved, imported, replaced or given a new header,
// has the file rewritten in UTF-8 with every game as it was, its index
// right; a file with a second name is refused and left whole, and so is the
// file on a full disk at any point of the rewrite.

#include "databases/pgn/PgnGameDatabase.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"
#include "databases/pgn/PgnTextConversion.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Utf8.h"
#include "platform/WriteFailure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace pgn_encoding_test {

using namespace talvorn;
using namespace nativetest;
namespace fs = std::filesystem;

namespace {

std::wstring GameText(const std::wstring& white, const std::wstring& black, const std::wstring& comment)
{
    return L"[Event \"Archive\"]\n[Site \"?\"]\n[Date \"1999.01.01\"]\n[Round \"1\"]\n[White \"" + white +
        L"\"]\n[Black \"" + black + L"\"]\n[Result \"1-0\"]\n\n1. e4 {" + comment + L"} e5 2. Nf3 1-0\n\n";
}

// The games of the old archive: letters of code page 1252 only.
const std::wstring kArchive[][3] = {
    {L"Müller, Jürgen", L"Lékó, Péter", L"Très bien, déjà vu"},
    {L"Ølsen, Ole", L"Carlsen, Magnus", L"plain"},
    {L"Ibáñez, José", L"Ünzicker, Wolfgang", L"Señor ½"},
};

// Games of a download: letters outside 1252.
const std::wstring kNew[][3] = {
    {L"Непомнящий, Ян", L"Грищук, Александр", L"Přehlédl jsem Kd8; Łódź; Ayşe; Жук"},
    {L"Nguyễn Ngọc Trường Sơn", L"丁立人", L"ễ ș Σς"},
};

CGame MakeGame(const std::wstring (&names)[3])
{
    CGame game;
    EXPECT_TRUE(ParsePgnGame(GameText(names[0], names[1], names[2]), &game));
    return game;
}

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream(fs::path(path), std::ios::binary | std::ios::trunc) << bytes;
}

std::string ArchiveBytes()
{
    std::wstring text;
    for (const auto& names : kArchive)
        text += GameText(names[0], names[1], names[2]);
    return WideToCodePage(text, kCodePageWesternEurope);
}

// Each game as the writer writes it: what a round trip compares.
std::vector<std::wstring> GamesOf(CGameDatabase& database)
{
    std::vector<std::wstring> games;
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        database.ReadGame(game, i);
        games.push_back(WritePgnGame(game));
    }
    return games;
}

std::vector<std::wstring> Written(std::initializer_list<CGame> games)
{
    std::vector<std::wstring> texts;
    for (const CGame& game : games)
        texts.push_back(WritePgnGame(game));
    return texts;
}

class PgnEncoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_codePage = GetSystemAnsiCodePage();
        SetSystemAnsiCodePage(kCodePageWesternEurope);
        WriteBytes(m_path, ArchiveBytes());
    }
    void TearDown() override { SetSystemAnsiCodePage(m_codePage); }

    std::unique_ptr<CPGNGameDatabase> Open() const
    {
        auto database = std::make_unique<CPGNGameDatabase>();
        database->Open(m_path, false, false);
        return database;
    }

    // The file is UTF-8 without a byte-order mark and reads back the games;
    // its index needs no rebuilding when it was kept.
    void ExpectUtf8WithIndex(const std::vector<std::wstring>& games, bool indexKept = true) const
    {
        const std::string bytes = ReadBytes(m_path);
        ASSERT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
        EXPECT_TRUE(IsValidUtf8(bytes));
        CPGNGameDatabase reopened;
        reopened.Open(m_path, false, true);
        if (indexKept) {
            EXPECT_FALSE(reopened.WasRebuilt());
        }
        EXPECT_EQ(GamesOf(reopened), games);
    }

    TempFolder m_folder{"pgn_encoding_"};
    std::wstring m_path = m_folder.File("archive.pgn");
    unsigned m_codePage = 0;
};

TEST_F(PgnEncoding, AGameWithLettersTheCodePageLacksHasTheFileRewrittenInUtf8)
{
    const CGame old0 = MakeGame(kArchive[0]);
    const CGame old1 = MakeGame(kArchive[1]);
    const CGame old2 = MakeGame(kArchive[2]);
    const CGame cyrillic = MakeGame(kNew[0]);
    const CGame vietnamese = MakeGame(kNew[1]);
    CGameHeader header = old0.GetHeader();
    header.m_white = L"Ибраимов, Рустам";
    CGame renamed = old0;
    renamed.SetHeader(header);

    struct Case {
        const char* name;
        std::function<void(CPGNGameDatabase&)> write;
        const CGame* described; // the game DescribeChangesOnWrite is asked about
        std::vector<std::wstring> games;
    };
    const Case cases[] = {
        {"Save Game", [&](CPGNGameDatabase& db) { db.AppendGame(cyrillic); }, &cyrillic,
         Written({old0, old1, old2, cyrillic})},
        {"import",
         [&](CPGNGameDatabase& db) {
             db.BeginBulkAppend();
             db.AppendGame(old1);
             db.AppendGame(cyrillic);
             db.AppendGame(vietnamese);
             db.EndBulkAppend();
         },
         &cyrillic, Written({old0, old1, old2, old1, cyrillic, vietnamese})},
        {"Replace Game", [&](CPGNGameDatabase& db) { db.ReplaceGame(vietnamese, 1); }, &vietnamese,
         Written({old0, vietnamese, old2})},
        {"Replace Header", [&](CPGNGameDatabase& db) { db.ReplaceHeader(header, 0); }, &renamed,
         Written({renamed, old1, old2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(m_path, ArchiveBytes());
        fs::remove(fs::path(m_folder.File("archive.pgi")));
        auto database = Open();
        EXPECT_EQ(GamesOf(*database), Written({old0, old1, old2}));
        EXPECT_NE(database->DescribeChangesOnWrite(*c.described).find(L"Western European code page (Windows-1252)"),
                  std::wstring::npos);
        EXPECT_EQ(database->DescribeChangesOnWrite(old1), L"");
        c.write(*database);
        ASSERT_EQ(database->ConvertedFrom(), std::optional<unsigned>(kCodePageWesternEurope));
        EXPECT_EQ(GamesOf(*database), c.games);
        EXPECT_EQ(database->DescribeChangesOnWrite(*c.described), L"");
        ExpectUtf8WithIndex(c.games);
        // Written on, the file stays UTF-8.
        database->AppendGame(vietnamese);
        std::vector<std::wstring> more = c.games;
        more.push_back(WritePgnGame(vietnamese));
        ExpectUtf8WithIndex(more);
    }
}

TEST_F(PgnEncoding, AFileWithASecondNameIsRefusedAndLeftWhole)
{
    const std::wstring other = m_folder.File("other.pgn");
    fs::create_hard_link(fs::path(m_path), fs::path(other));
    auto database = Open();
    const std::string before = ReadBytes(m_path);
    try {
        database->AppendGame(MakeGame(kNew[0]));
        ADD_FAILURE() << "no error";
    } catch (const CPgnConversionException& refused) {
        const std::wstring message = refused.GetMessageText();
        EXPECT_NE(message.find(L"hard link"), std::wstring::npos);
        EXPECT_NE(message.find(L"the game was not written"), std::wstring::npos);
    }
    EXPECT_EQ(ReadBytes(m_path), before);
    EXPECT_EQ(database->GetGameCount(), 3);
    // Still one file: a game its code page holds is written in place for both names.
    database->AppendGame(MakeGame(kArchive[1]));
    EXPECT_EQ(fs::hard_link_count(fs::path(m_path)), 2u);
    EXPECT_EQ(ReadBytes(other), ReadBytes(m_path));
    EXPECT_EQ(ReadBytes(m_path).find("\xEF\xBB\xBF"), std::string::npos);
}

// Each write of the rewrite, and a point inside each, fails as on a full
// disk: the old file stays whole and is read as before, or (past the
// rename) the new one is whole; the next save works either way.
TEST_F(PgnEncoding, AFullDiskAtAnyPointOfTheRewriteLeavesTheOldFileOrTheNewOne)
{
    const CGame game = MakeGame(kNew[0]);
    std::vector<uint64_t> points{0};
    std::string done;
    {
        auto database = Open();
        ScopedWriteFailure counting(ScopedWriteFailure::kNever);
        database->AppendGame(game);
        for (const uint64_t boundary : counting.WriteBoundaries()) {
            points.push_back(boundary - 1);
            points.push_back(boundary);
        }
        points.pop_back();
        done = ReadBytes(m_path);
    }
    const std::string before = ArchiveBytes();
    for (const uint64_t point : points) {
        SCOPED_TRACE("fails after byte " + std::to_string(point));
        WriteBytes(m_path, before);
        fs::remove(fs::path(m_folder.File("archive.pgi")));
        auto database = Open();
        const std::vector<std::wstring> games = GamesOf(*database);
        bool refused = false;
        {
            ScopedWriteFailure full(point);
            try {
                database->AppendGame(game);
            } catch (const CFileException& failure) {
                refused = true;
                EXPECT_EQ(failure.m_osError, ENOSPC);
                EXPECT_NE(failure.GetMessageText().find(L"is unchanged"), std::wstring::npos);
            }
        }
        EXPECT_EQ(ReadBytes(m_path), refused ? before : done);
        for (const auto& entry : fs::directory_iterator(fs::path(m_folder.File(""))))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        if (refused) {
            EXPECT_EQ(GamesOf(*database), games);
        }
        database->AppendGame(game);
        std::vector<std::wstring> expected = games;
        if (!refused) expected.push_back(WritePgnGame(game));
        expected.push_back(WritePgnGame(game));
        EXPECT_EQ(GamesOf(*database), expected);
        // An index that could not be written on the full disk is kept in
        // memory and made again on the next open.
        ExpectUtf8WithIndex(expected, database->IndexInMemory() == false);
    }
}

} // namespace

} // namespace pgn_encoding_test
