// The same accented names in a UTF-8 file (without a byte-order mark) and in
// a single-byte file, and in the native imports of both: every database reads
// the same names and finds the same games for every form of a typed name.

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"
#include "core/util/CodePage.h"
#include "databases/HeaderSearchMask.h"
#include "databases/PlayerNameRule.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/pgn/ParallelPgnReader.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace player_name_search_test {

using namespace talvorn;
using namespace nativetest;

namespace {

// Each row is one game, White first and Black second. The accented letters all exist in the
// Western European code page, so the single-byte file loses none of them. The Carlsen games differ
// on purpose: one has a full first name after a blank, the other a bare initial with no blank. The
// expected counts further down depend on these rows.
const wchar_t* const kGames[][2] = {
    {L"L\u00E9k\u00F3, P\u00E9ter", L"Carlsen, Magnus"},
    {L"\u00DCnzicker, Wolfgang", L"\u00D8lsen, Ole"},
    {L"Carlsen,M", L"Anand,V"},
};

std::wstring GamesText()
{
    std::wstring text;
    for (const auto& game : kGames)
        text += std::wstring(L"[Event \"Names\"]\n[White \"") + game[0] + L"\"]\n[Black \"" + game[1] +
            L"\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n";
    return text;
}

// Binary mode keeps the bytes as encoded and nothing is put in front of them, so the UTF-8 file
// has no mark that gives its encoding away.
void WriteFile(const std::wstring& path, const std::string& bytes)
{
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

// What dbtool import does: the file's pieces parsed on threads, appended in order.
std::unique_ptr<CGameDatabase> ImportIntoNative(const std::wstring& source, const std::wstring& target)
{
    auto native = std::make_unique<CNativeGameDatabase>();
    native->Open(target, true, false);
    // The first callback only fills the prepared record and does not touch the target database.
    // Appending is left to the callback given to Run.
    CParallelPgnReader<NativePreparedGame> reader(source, 2, [](CGame& game, NativePreparedGame& prepared) {
        prepared = CNativeGameDatabase::PrepareGame(game, false);
        return true;
    });
    reader.Run([&](CParallelPgnReader<NativePreparedGame>::Piece& piece) {
        // A game lost to a parse error would shift the indexes and counts the test relies on, so
        // it is reported here, at its cause.
        EXPECT_EQ(piece.errors, 0);
        for (const NativePreparedGame& game : piece.items)
            native->AppendPreparedGame(game);
    });
    return native;
}

// Returns the number of games found, not of players. With colours ignored, a name put in the White
// field also finds games where that player had Black.
int FindPlayer(CGameDatabase& database, const std::wstring& name)
{
    CHeaderSearchMask mask;
    mask.m_white = name;
    mask.m_ignoreColours = true;
    return database.Search(mask)->GetCount();
}

TEST(PlayerNameSearch, EveryDatabaseReadsAndFindsTheSameNames)
{
    TempFolder folder("player_names_");
    const std::wstring text = GamesText();
    WriteFile(folder.File("utf8.pgn"), WideToUtf8(text));
    WriteFile(folder.File("latin1.pgn"), WideToCodePage(text, kCodePageWesternEurope));

    // Each PGN file is followed by the native database imported from it, which makes four
    // databases under test, all held to one table of answers.
    std::vector<std::pair<std::string, std::unique_ptr<CGameDatabase>>> databases;
    for (const char* name : {"utf8", "latin1"}) {
        auto pgn = std::make_unique<CPGNGameDatabase>();
        pgn->Open(folder.File((std::string(name) + ".pgn").c_str()), false, false);
        databases.emplace_back(std::string(name) + ".pgn", std::move(pgn));
        databases.emplace_back(std::string(name) + ".krh",
                               ImportIntoNative(folder.File((std::string(name) + ".pgn").c_str()),
                                                folder.File((std::string(name) + ".krh").c_str())));
    }

    struct Query {
        const wchar_t* typed;
        int found;
    };
    // Without a comma the typed text is the start of a last name, so "Carl" finds both Carlsen
    // games. A comma ends the last name, so "Carl," finds none. What follows the comma is the
    // start of a first name: "Carlsen, M" finds 2 games, "Carlsen, Magnus" only the first. Case is
    // ignored but accents count, so "Leko" finds nothing, and an empty name finds all 3.
    const Query queries[] = {
        {L"L\u00E9k\u00F3", 1},          {L"l\u00E9k\u00F3", 1},          {L"L\u00C9K\u00D3, P", 1},
        {L"L\u00E9k\u00F3,P\u00E9ter", 1}, {L"Leko", 0},                  {L"\u00DCnzicker", 1},
        {L"\u00FCnzicker", 1},           {L"\u00D8lsen", 1},              {L"\u00F8lsen, o", 1},
        {L"Carlsen, M", 2},              {L"Carlsen,M", 2},               {L"carlsen , m", 2},
        {L"Carlsen, Magnus", 1},         {L"Carlsen,Ma", 1},              {L"Carl", 2},
        {L"Carl,", 0},                   {L"Anand, V", 1},                {L"", 3},
    };
    for (auto& [name, database] : databases) {
        SCOPED_TRACE(name);
        // The reads below use indexes 0 and 1, so a database with missing games ends the test
        // here.
        ASSERT_EQ(database->GetGameCount(), 3);
        // The games list and Game Data read the names as they were written;
        // the native form writes a blank after the comma.
        CGameHeader header;
        database->ReadHeader(header, 0);
        EXPECT_EQ(header.m_white, kGames[0][0]);
        database->ReadHeader(header, 1);
        EXPECT_EQ(header.m_black, kGames[1][1]);
        CGame game;
        database->ReadGame(game, 1);
        EXPECT_EQ(game.GetHeader().m_white, kGames[1][0]);
        // Copy Game writes the game's tags.
        EXPECT_NE(WritePgnGame(game).find(L"[White \"\u00DCnzicker, Wolfgang\"]"), std::wstring::npos);
        for (const Query& query : queries) {
            SCOPED_TRACE(WideToUtf8(query.typed));
            EXPECT_EQ(FindPlayer(*database, query.typed), query.found);
        }
    }
}

TEST(PlayerNameSearch, TheRuleSplitsTypedAndStoredNamesAlike)
{
    struct Case {
        const wchar_t* typed;
        const wchar_t* stored;
        bool matches;
    };
    // The typed name may be shorter than the stored one but not longer: "Mag" does not match a
    // stored "M". In the last row the last names agree in their first 29 letters, then go on with
    // "d" and "x". The comma asks for the whole last name, so they match only because both are cut
    // before they are compared.
    const Case cases[] = {
        {L"Carlsen, M", L"Carlsen,Magnus", true},
        {L"Carlsen,M", L"Carlsen, Magnus", true},
        {L"CARLSEN", L"Carlsen, Magnus", true},
        {L"Carlsen,", L"Carlsen", true},
        {L"Carlsen,", L"Carlsenn", false},
        {L"Carlsen, Mag", L"Carlsen, M", false},
        {L"\u00E9", L"\u00C9lan", true},
        {L"e", L"\u00C9lan", false},
        // Cut to the stored lengths, as the native records keep them.
        {L"Abcdefghijklmnopqrstuvwxyzabcdefgh,", L"Abcdefghijklmnopqrstuvwxyzabcxyz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.typed) + L" / " + c.stored));
        EXPECT_EQ(CPlayerNameRule(c.typed).Matches(c.stored), c.matches);
    }
}

} // namespace

} // namespace player_name_search_test
