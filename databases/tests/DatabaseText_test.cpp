// Text through every kind of database: the same accented names in a UTF-8
// file (without a byte-order mark) and in a single-byte file, and in the
// native imports of both, read alike and found alike for every form of a
// typed name; comments and tags through the native form keep every character
// it can hold and count what it writes as text or cuts.

#include "core/chess/Game.h"
#include "core/chess/StoredTextChars.h"
#include "core/chess/SymbolAnnotation.h"
#include "core/pgn/PgnGame.h"
#include "core/util/CodePage.h"
#include "databases/HeaderSearchMask.h"
#include "databases/PlayerNameRule.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/native/PlayerNameMatch.h"
#include "databases/pgn/ParallelPgnReader.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace database_text_test {

using namespace talvorn;
using namespace nativetest;

namespace {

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

void WriteFile(const std::wstring& path, const std::string& bytes)
{
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

// What dbtool import does: the file's pieces parsed on threads, appended in order.
std::unique_ptr<CNativeGameDatabase> ImportIntoNative(const std::wstring& source, const std::wstring& target)
{
    auto native = std::make_unique<CNativeGameDatabase>();
    native->Open(target, true, false);
    native->BeginBulkAppend();
    CParallelPgnReader<NativePreparedGame> reader(source, 2, [](CGame& game, NativePreparedGame& prepared) {
        prepared = CNativeGameDatabase::PrepareGame(game, false);
        return true;
    });
    reader.Run([&](CParallelPgnReader<NativePreparedGame>::Piece& piece) {
        EXPECT_EQ(piece.errors, 0);
        for (const NativePreparedGame& game : piece.items)
            native->AppendPreparedGame(game);
    });
    native->EndBulkAppend();
    return native;
}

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
    const Query queries[] = {
        {L"L\u00E9k\u00F3", 1},
        {L"l\u00E9k\u00F3", 1},
        {L"L\u00C9K\u00D3, P", 1},
        {L"L\u00E9k\u00F3,P\u00E9ter", 1},
        {L"Leko", 0},
        {L"\u00DCnzicker", 1},
        {L"\u00FCnzicker", 1},
        {L"\u00D8lsen", 1},
        {L"\u00F8lsen, o", 1},
        {L"Carlsen, M", 2},
        {L"Carlsen,M", 2},
        {L"carlsen , m", 2},
        {L"Carlsen, Magnus", 1},
        {L"Carlsen,Ma", 1},
        {L"Carl", 2},
        {L"Carl,", 0},
        {L"Anand, V", 1},
        {L"", 3},
    };
    for (auto& [name, database] : databases) {
        SCOPED_TRACE(name);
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

std::wstring FirstComment(const CGame& game)
{
    const std::wstring written = WritePgnGame(game);
    const size_t open = written.find(L'{');
    const size_t close = written.find(L'}', open);
    if (open == std::wstring::npos) return {};
    std::wstring comment = written.substr(open + 1, close - open - 1);
    std::replace(comment.begin(), comment.end(), L'\n', L' '); // the writer's line breaks
    return comment;
}

TEST(NativeText, CommentCharactersComeBackOrAsTextAndCounted)
{
    TempFolder folder("native_text_");
    const std::wstring comment = L"White is better \u00B1 after 20 moves; 90\u00B0 turn; \u00ABquote\u00BB "
                                 L"\u201Elow\u201C \u2026 \u2020; kept: \u00E9\u00E8\u00FC\u00DF \u2014 \u00D7 \u20AC";
    const std::wstring expected = L"White is better +/- after 20 moves; 90deg turn; \"quote\" \"low\" ... +; "
                                  L"kept: \u00E9\u00E8\u00FC\u00DF \u2014 \u00D7 \u20AC";
    const std::wstring event = L"Championship of the World Final Playoff Game";
    const std::wstring text = L"[Event \"" + event +
        L"\"]\n[Round \"2.3.1\"]\n[White \"A\"]\n[Black \"B\"]\n"
        L"[Result \"1-0\"]\n\n1. e4 {" +
        comment + L"} e5 1-0\n\n";
    WriteFile(folder.File("c.pgn"), WideToUtf8(text));

    // dbtool import, then export.
    auto imported = ImportIntoNative(folder.File("c.pgn"), folder.File("c.krh"));
    CGame game;
    imported->ReadGame(game, 0);
    EXPECT_EQ(FirstComment(game), expected);
    EXPECT_EQ(imported->GetTextChanges().charactersAsText, 8);
    EXPECT_EQ(imported->GetTextChanges().tagsShortened, 2); // the event and the round
    EXPECT_EQ(imported->GetTextChanges().tagsShortenedByName,
              (std::map<std::wstring, int>{{L"Event", 1}, {L"Round", 1}}));
    EXPECT_EQ(game.GetHeader().m_event.m_name, event.substr(0, 39));

    // The program's save of a game holding the same comment, and its reading.
    CPGNGameDatabase pgn;
    pgn.Open(folder.File("c.pgn"), false, true);
    CGame fromText;
    pgn.ReadGame(fromText, 0);
    EXPECT_EQ(FirstComment(fromText), comment);
    CNativeGameDatabase saved;
    saved.Open(folder.File("saved.krh"), true, false);
    saved.AppendGame(fromText);
    saved.ReplaceGame(fromText, 0);
    CGame back;
    saved.ReadGame(back, 0);
    EXPECT_EQ(FirstComment(back), expected);
}

// Names in scripts the system code page (1252) cannot hold, and in the
// Latin letters it can, through the PGN file and its native import.
struct WorldName {
    const wchar_t* given;
    const wchar_t* stored; // in the native database
    const wchar_t* typed;  // a search that finds only this name's game
};
const WorldName kWorldNames[] = {
    {L"Непомнящий, Ян", L"Nepomnyashchiy, Yan", L"Непомнящий"},
    {L"Грищук, Александр", L"Grishchuk, Aleksandr", L"Грищук"},
    {L"丁立人", L"ding li ren", L"丁立人"},
    {L"Nguyễn Ngọc Trường Sơn", L"Nguyen Ngoc Truong Son", L"Nguyễn Ngọc"},
    {L"Şahin, Özgür", L"Sahin, Özgür", L"Şahin, Ö"},
    {L"Müller, Jürgen", L"Müller, Jürgen", L"müller"},
    // ICU writes the ain as a modifier letter no single-byte page holds.
    {L"عمر, علي", L"'mr, 'ly", L"عمر"},
};

TEST(PlayerNameSearch, NamesOutsideTheCodePageAreStoredInLatinLettersAndFoundAsTyped)
{
    TempFolder folder("world_names_");
    std::wstring text;
    for (const WorldName& name : kWorldNames)
        text += std::wstring(L"[White \"") + name.given +
            L"\"]\n[Black \"Carlsen, Magnus\"]\n[Result \"1-0\"]\n\n"
            L"1. e4 e5 1-0\n\n";
    WriteFile(folder.File("world.pgn"), WideToUtf8(text));
    CPGNGameDatabase pgn;
    pgn.Open(folder.File("world.pgn"), false, true);
    auto native = ImportIntoNative(folder.File("world.pgn"), folder.File("world.krh"));

    for (CGameDatabase* database : std::initializer_list<CGameDatabase*>{&pgn, native.get()}) {
        const bool isNative = database == native.get();
        SCOPED_TRACE(isNative ? "krh" : "pgn");
        for (int i = 0; i < static_cast<int>(std::size(kWorldNames)); ++i) {
            const WorldName& name = kWorldNames[i];
            SCOPED_TRACE(WideToUtf8(name.given));
            CGame game;
            database->ReadGame(game, i);
            const std::wstring white = isNative ? name.stored : name.given;
            EXPECT_EQ(game.GetHeader().m_white, white);
            EXPECT_NE(WritePgnGame(game).find(L"[White \"" + white + L"\"]"), std::wstring::npos);
            CHeaderSearchMask mask;
            mask.m_white = name.typed;
            mask.m_ignoreColours = true;
            const auto found = database->Search(mask);
            ASSERT_EQ(found->GetCount(), 1);
            EXPECT_EQ(found->GetAt(0), i);
        }
    }
    // Each name outside the page is named once, with what was stored.
    const NativeTextChanges& changes = native->GetTextChanges();
    EXPECT_EQ(changes.namesInLatin.size(), 6u);
    EXPECT_EQ(changes.namesInLatin.at(L"丁立人"), L"ding li ren");
    EXPECT_EQ(changes.namesInLatin.count(L"Müller, Jürgen"), 0u);
    EXPECT_EQ(changes.charactersAsText, 0);
}

TEST(PlayerNameSearch, AStoredQuestionMarkIsNoLetter)
{
    // As databases written before names were transliterated hold them.
    PlayerRecord unknown;
    unknown.m_last = "??????????";
    unknown.m_first = "??";
    EXPECT_FALSE(CPlayerNameMatch(L"Грищук").Matches(unknown));
    // A typed character with no form in the page finds nothing rather than
    // every name with a question mark.
    EXPECT_FALSE(CPlayerNameMatch(L"\U0001F600").Matches(unknown));
    EXPECT_FALSE(CPlayerNameMatch(L"\U0001F600").MayMatchBetween(nullptr, nullptr));
    EXPECT_TRUE(CPlayerNameMatch(L"?").Matches(unknown));
}

// A game as an online site writes it: tags beyond the roster, a name in
// lower case, no event date.
constexpr const wchar_t* kOnlineGame =
    L"[Event \"Rated Blitz game\"]\n[Site \"https://games.example/AbCd1234\"]\n[Date \"2026.12.01\"]\n"
    L"[Round \"-\"]\n[White \"clubplayer\"]\n[Black \"Непомнящий, Ян\"]\n[Result \"1-0\"]\n"
    L"[UTCDate \"2026.12.01\"]\n[UTCTime \"18:04:11\"]\n[WhiteElo \"1500\"]\n[BlackElo \"1620\"]\n"
    L"[WhiteRatingDiff \"+7\"]\n[BlackRatingDiff \"-7\"]\n[WhiteTitle \"FM\"]\n[Variant \"Standard\"]\n"
    L"[TimeControl \"180+0\"]\n[ECO \"C20\"]\n[Opening \"King's Pawn Game\"]\n[Termination \"Normal\"]\n"
    L"[Annotator \"games.example\"]\n[EventCategory \"5\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n";

TEST(NativeText, ASavedGameKeepsItsNamesAsTypedInventsNoTagAndNamesTheTagsItCannotKeep)
{
    TempFolder folder("online_tags_");
    CGame game;
    ASSERT_TRUE(ParsePgnGame(kOnlineGame, &game));
    const std::vector<std::wstring> dropped = {L"Annotator",   L"BlackRatingDiff", L"Opening",
                                               L"Termination", L"UTCDate",         L"UTCTime",
                                               L"Variant",     L"WhiteRatingDiff", L"WhiteTitle"};

    CNativeGameDatabase saved;
    saved.Open(folder.File("saved.krh"), true, false);
    const std::wstring said = saved.DescribeChangesOnWrite(game);
    for (const std::wstring& tag : dropped)
        EXPECT_NE(said.find(tag), std::wstring::npos) << WideToUtf8(tag);
    EXPECT_NE(said.find(L"Непомнящий, Ян as Nepomnyashchiy, Yan"), std::wstring::npos);
    saved.AppendGame(game);
    CGame back;
    saved.ReadGame(back, 0);
    EXPECT_EQ(back.GetHeader().m_white, L"clubplayer");
    // The category is kept in its field; "180+0" and "-" only write the time
    // control and the round otherwise: none of them is named.
    EXPECT_EQ(back.GetHeader().m_event.m_category, 5);
    EXPECT_EQ(back.GetHeader().m_event.m_date, CDateRecord());
    EXPECT_EQ(WritePgnGame(back).find(L"EventDate"), std::wstring::npos);
    std::vector<std::wstring> counted;
    for (const auto& [tag, games] : saved.GetTextChanges().tagsNotKept) {
        counted.push_back(tag);
        EXPECT_EQ(games, 1);
    }
    EXPECT_EQ(counted, dropped);

    // The name as typed is found in any case; a PGN file keeps the game whole.
    CHeaderSearchMask mask;
    mask.m_white = L"Clubplayer";
    EXPECT_EQ(saved.Search(mask)->GetCount(), 1);
    WriteFile(folder.File("saved.pgn"), "");
    CPGNGameDatabase pgn;
    pgn.Open(folder.File("saved.pgn"), false, false);
    EXPECT_EQ(pgn.DescribeChangesOnWrite(game), L"");
    pgn.AppendGame(game);
    pgn.ReadGame(back, 0);
    EXPECT_EQ(back.GetHeader(), game.GetHeader());
}

// Names, events and sites typed in another case find their games in every
// database: case folds by Unicode's rules in a PGN file, and the native
// database writes typed and stored text alike in Latin letters.
TEST(PlayerNameSearch, TextsTypedInAnotherCaseFindTheirGamesInEveryDatabase)
{
    TempFolder folder("case_folding_");
    const wchar_t* const whites[] = {L"Ștefănescu, Ion", L"Nguyễn, Anh", L"Ανδρέας, Σαββάς",
                                     L"Արոնյան, Լևոն",   L"Işık, Ayşe",  L"İnan, Emre"};
    std::wstring text;
    for (const wchar_t* white : whites)
        text += std::wstring(L"[Event \"Άνοιξη Ștefan Cup\"]\n[Site \"Ελλάς\"]\n[White \"") + white +
            L"\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n";
    WriteFile(folder.File("world.pgn"), WideToUtf8(text));
    CPGNGameDatabase pgn;
    pgn.Open(folder.File("world.pgn"), false, true);
    auto native = ImportIntoNative(folder.File("world.pgn"), folder.File("world.krh"));

    struct Query {
        const wchar_t* white;
        const wchar_t* event;
        const wchar_t* site;
        int found;
    };
    const Query queries[] = {
        {L"ȘTEFĂNESCU", L"", L"", 1}, {L"ștefănescu, i", L"", L"", 1},
        {L"NGUYỄN", L"", L"", 1},     {L"ΑΝΔΡΈΑΣ, σαββάς", L"", L"", 1},
        {L"ԱՐՈՆՅԱՆ", L"", L"", 1},    {L"IŞIK", L"", L"", 1},
        {L"ışık", L"", L"", 1},       {L"inan", L"", L"", 1},
        {L"İNAN", L"", L"", 1},       {L"", L"ΆΝΟΙΞΗ", L"", 6},
        {L"", L"", L"ΕΛΛΆΣ", 6},      {L"", L"", L"ελλάσ", 6},
    };
    for (CGameDatabase* database : std::initializer_list<CGameDatabase*>{&pgn, native.get()}) {
        SCOPED_TRACE(database == &pgn ? "pgn" : "krh");
        for (const Query& query : queries) {
            SCOPED_TRACE(WideToUtf8(std::wstring(query.white) + L" / " + query.event + L" / " + query.site));
            CHeaderSearchMask mask;
            mask.m_white = query.white;
            mask.SetEvent(query.event);
            mask.m_site = query.site;
            EXPECT_EQ(database->Search(mask)->GetCount(), query.found);
        }
    }
}

std::wstring CommentGame(const std::wstring& comment)
{
    return L"[Event \"Notes\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 {" + comment + L"} e5 1-0\n\n";
}

// The comment of the first move, read from the game.
std::wstring CommentOf(const CGame& game) { return game.GetMainLine()[0].m_annotations.GetTextAfter(); }

TEST(NativeText, CommentLettersOutsideTheCodePageAreWrittenInLatinLettersAndNamed)
{
    TempFolder folder("comment_letters_");
    const unsigned before = GetSystemAnsiCodePage();
    SetSystemAnsiCodePage(kCodePageWesternEurope);
    struct Case {
        const wchar_t* given;
        const wchar_t* stored;
        const wchar_t* named; // a word the notes name, as given and stored
    };
    const Case cases[] = {
        {L"Přehlédl jsem Kd8", L"Prehlédl jsem Kd8", L"\"Přehlédl\" as \"Prehlédl\""},
        {L"Łódź, Gdańsk", L"Lódz, Gdansk", L"\"Łódź,\" as \"Lódz,\""},
        {L"Ayşe ağabey", L"Ayse agabey", L"\"ağabey\" as \"agabey\""},
        // "ë" is held, but the stored form gives it to a figurine.
        {L"Жук берёт", L"Zhuk beret", L"\"Жук\" as \"Zhuk\""},
        {L"Přehlédl jsem Kd8; Łódź; Ayşe; Жук", L"Prehlédl jsem Kd8; Lódz; Ayse; Zhuk", L"\"Ayşe;\" as \"Ayse;\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.given));
        CGame game;
        ASSERT_TRUE(ParsePgnGame(CommentGame(c.given), &game));
        // The import names the game's changed words.
        const NativePreparedGame prepared = CNativeGameDatabase::PrepareGame(game, false);
        ASSERT_EQ(prepared.notes.size(), 1u);
        EXPECT_NE(prepared.notes[0].find(c.named), std::wstring::npos) << WideToUtf8(prepared.notes[0]);
        EXPECT_EQ(prepared.white, L"A");
        // Save, then Ctrl+S over it: the window's box names them too.
        CNativeGameDatabase saved;
        std::filesystem::remove_all(std::filesystem::path(folder.File("")) / "c");
        std::filesystem::create_directories(std::filesystem::path(folder.File("")) / "c");
        saved.Open(folder.File("c/saved.krh"), true, false);
        EXPECT_NE(saved.DescribeChangesOnWrite(game).find(c.named), std::wstring::npos);
        saved.AppendGame(game);
        CGame back;
        saved.ReadGame(back, 0);
        EXPECT_EQ(CommentOf(back), c.stored);
        saved.ReplaceGame(game, 0);
        saved.ReadGame(back, 0);
        EXPECT_EQ(CommentOf(back), c.stored);
        EXPECT_EQ(saved.GetTextChanges().gamesNotKeptAsGiven, 1);
        // What it stored is kept as it is.
        EXPECT_EQ(saved.DescribeChangesOnWrite(back), L"");
    }
    SetSystemAnsiCodePage(before);
}

// A comment longer than one annotation record holds comes back whole, in
// several records; the records' limit cuts nothing.
TEST(NativeText, ACommentLongerThanARecordComesBackWhole)
{
    TempFolder folder("long_comment_");
    std::wstring latin;
    while (latin.size() < 100020)
        latin += L"Weiß zieht; " + std::to_wstring(latin.size()) + L" ";
    latin.resize(100020);
    std::wstring cyrillic = L"Жук";
    while (cyrillic.size() < 100020)
        cyrillic += L" Белые ходят";
    cyrillic.resize(100020);
    std::wstring cyrillicStored = cyrillic;
    MakeStorableText(cyrillicStored, 0);
    ASSERT_GT(cyrillicStored.size(), 100020u);
    struct Case {
        const std::wstring* given;
        const std::wstring* stored;
        size_t notes;
    };
    const Case cases[] = {{&latin, &latin, 0}, {&cyrillic, &cyrillicStored, 1}};
    std::wstring text;
    for (const Case& c : cases)
        text += CommentGame(*c.given);
    WriteFile(folder.File("long.pgn"), WideToUtf8(text));

    auto imported = ImportIntoNative(folder.File("long.pgn"), folder.File("long.krh"));
    CNativeGameDatabase saved;
    saved.Open(folder.File("saved.krh"), true, false);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CGame game;
        ASSERT_TRUE(ParsePgnGame(CommentGame(*cases[i].given), &game));
        EXPECT_EQ(CNativeGameDatabase::PrepareGame(game, false).notes.size(), cases[i].notes);
        saved.AppendGame(game);
        for (CNativeGameDatabase* database : {imported.get(), &saved}) {
            CGame back;
            database->ReadGame(back, i);
            EXPECT_EQ(CommentOf(back).size(), cases[i].stored->size());
            EXPECT_EQ(CommentOf(back) == *cases[i].stored, true);
            EXPECT_EQ(back.GetMainLine()[0].m_annotations.GetCount(), 1);
        }
    }
}

TEST(NativeText, SymbolsAndAStartTheNativeFormCannotKeepAreNamed)
{
    CGame game;
    ASSERT_TRUE(ParsePgnGame(L"[Event \"Study\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
                             L"[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 37 300\"]\n\n300. e4 Kd7 *\n\n",
                             &game));
    // Two codes in the slots of one kind: the stored record keeps one.
    CSymbolAnnotation symbols;
    symbols.m_value = {0, 3, 22};
    game.GetMainLine()[1].m_annotations.Add(symbols.Clone());
    const std::vector<std::wstring> notes = DescribeNativeGameChanges(game);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_NE(notes[0].find(L"$3 at 300...Kd7"), std::wstring::npos) << WideToUtf8(notes[0]);
    EXPECT_NE(notes[1].find(L"half-move count 37"), std::wstring::npos);
    EXPECT_NE(notes[2].find(L"move number 300"), std::wstring::npos);
    EXPECT_NE(notes[2].find(L"reads back as 44"), std::wstring::npos);

    TempFolder folder("native_start_");
    CNativeGameDatabase saved;
    saved.Open(folder.File("saved.krh"), true, false);
    const std::wstring said = saved.DescribeChangesOnWrite(game);
    EXPECT_NE(said.find(L"The half-move count 37"), std::wstring::npos) << WideToUtf8(said);
    saved.AppendGame(game);
    CGame back;
    saved.ReadGame(back, 0);
    EXPECT_EQ(back.GetStartPosition().GetSetup().reversiblePlies, 0);
    EXPECT_EQ(back.GetMainLine()[1].m_annotations.GetSymbols(), (SymbolCodes{0, 22, 0}));
    EXPECT_EQ(saved.GetTextChanges().gamesNotKeptAsGiven, 1);
}

// A move read from PGN with more glyphs than the stored slots hold: the game
// in memory keeps them all, and the import's note and the window's box name
// each code the record drops; what was stored names nothing.
TEST(NativeText, GlyphsBeyondTheSlotsOfAMoveAreNamed)
{
    CGame game;
    ASSERT_TRUE(ParsePgnGame(L"[Event \"Glyphs\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n"
                             L"1. e4 $1 $3 $22 $14 $18 e5 $146 2. Nf3 $2 $16 *\n\n",
                             &game));
    ASSERT_EQ(game.GetMainLine()[0].m_annotations.GetMoreSymbols(), (std::vector<uint8_t>{3, 22, 18}));
    const NativePreparedGame prepared = CNativeGameDatabase::PrepareGame(game, false);
    ASSERT_EQ(prepared.notes.size(), 1u);
    EXPECT_EQ(prepared.notes[0],
              L"symbols beyond the one of each kind a move keeps are not kept: $3 at 1.e4, $18 at 1.e4, $22 at 1.e4");

    TempFolder folder("glyphs_");
    CNativeGameDatabase saved;
    saved.Open(folder.File("saved.krh"), true, false);
    EXPECT_NE(saved.DescribeChangesOnWrite(game).find(L"$3 at 1.e4, $18 at 1.e4, $22 at 1.e4"), std::wstring::npos);
    saved.AppendGame(game);
    EXPECT_EQ(saved.GetTextChanges().gamesNotKeptAsGiven, 1);
    CGame back;
    saved.ReadGame(back, 0);
    EXPECT_EQ(back.GetMainLine()[0].m_annotations.GetSymbols(), (SymbolCodes{0, 1, 14}));
    EXPECT_EQ(back.GetMainLine()[2].m_annotations.GetSymbols(), (SymbolCodes{0, 2, 16}));
    EXPECT_EQ(saved.DescribeChangesOnWrite(back), L"");
}

// The note names a dropped code by its move's number and side, in
// variations (nested ones too) as in the main line.
TEST(NativeText, GlyphsBeyondTheSlotsAreNamedByTheirMoveInVariations)
{
    CGame game;
    ASSERT_TRUE(ParsePgnGame(L"[Event \"Glyphs\"]\n[Result \"*\"]\n\n"
                             L"1. e4 e5 2. Nf3 (2. Bc4 Nf6 $1 $3 (2... Bc5 3. Qh5 $2 $4) 3. d3) 2... Nc6 "
                             L"3. Bb5 a6 $1 $3 *\n\n",
                             &game));
    const NativePreparedGame prepared = CNativeGameDatabase::PrepareGame(game, false);
    ASSERT_EQ(prepared.notes.size(), 1u);
    EXPECT_EQ(prepared.notes[0],
              L"symbols beyond the one of each kind a move keeps are not kept: $3 at 3...a6, "
              L"$3 at 2...Nf6, $4 at 3.Qh5");
}

} // namespace

} // namespace database_text_test
