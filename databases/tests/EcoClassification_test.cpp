/*
 * Builds ECO tables from short line lists, opens them in a classifier and checks the code that a
 * game, a line or one position gets. CEcoTableBuilder turns the text into a byte table, which
 * CECOClassifier takes from memory or from a file in a temporary folder. Positions along the main
 * line are looked up, and the deepest one found decides the code. CECOTracker ties that classifier
 * to a CGame and keeps the code in its header in step with the moves.
 */
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnReader.h"
#include "core/util/StringTable.h"
#include "databases/eco/EcoNames.h"
#include "databases/eco/EcoTableBuilder.h"
#include "databases/eco/EcoTracker.h"
#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace talvorn;
using talvorn::nativetest::TempFolder;

namespace {

namespace fs = std::filesystem;

// Ten records follow the heading. Three are rejected: X99 is no code, Ke7 is illegal after 1. d4,
// and the last has no moves. The two C44 lines end in one position, so 10 - 3 - 1 = 6 records
// remain.
const char kLines[] = "eco\tname\tpgn\n"
                      "B00\tKing's Pawn\t1. e4\n"
                      "C20\tKing's Pawn Game\t1. e4 e5\n"
                      "C40\tKing's Knight Opening\t1. e4 e5 2. Nf3\n"
                      "C44\tKing's Knight: Long Way\t1. Nf3 Nc6 2. e4 e5\n"
                      "C44\tKing's Pawn Game: Two Knights Order\t1. e4 e5 2. Nf3 Nc6\n"
                      "B01\tScandinavian Defense\t1. e4 d5\n"
                      "B01\tScandinavian: Exchange\t1. e4 d5 2. exd5\n"
                      "X99\tNo code\t1. d4\n"
                      "A40\tBad moves\t1. d4 Ke7\n"
                      "A40\tNo moves\t\n";

CGame GameOf(const char* movetext)
{
    CGame game;
    // The added * ends the game as PGN requires. This is an EXPECT because ASSERT macros can't be
    // used in a function that returns a value.
    EXPECT_TRUE(ParsePgnGame(std::wstring(movetext, movetext + std::strlen(movetext)) + L" *", &game));
    return game;
}

class EcoTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterEcoStrings();
        m_builder.AddTable(kLines);
        ASSERT_TRUE(m_classifier.OpenData(m_builder.BuildTable(), true));
    }
    int Code(const char* movetext) { return ClassifyMainLine(m_classifier, GameOf(movetext)); }

    CEcoTableBuilder m_builder;
    CECOClassifier m_classifier;
};

TEST_F(EcoTable, GeneratorReportsAndTheDeepestFoundPositionWins)
{
    const CEcoBuildReport& report = m_builder.GetReport();
    EXPECT_EQ(report.read, 10);
    EXPECT_EQ(report.rejected, 3);
    EXPECT_EQ(report.merged, 1); // the two C44 orders reach one position
    EXPECT_EQ(m_classifier.GetRecordCount(), 6);
    EXPECT_EQ(m_classifier.GetMinPieces(), 31);
    // In the transposed game the first three positions are missing from the table, so a miss must
    // not end the search. Both 1. d4 records were rejected, which leaves 1. d4 d5 without a code.
    const struct {
        const char* moves;
        const wchar_t* eco;
    } cases[] = {
        {"1. e4 e5 2. Nf3 Nc6 3. a3 a6", L"C44"}, // later positions are not in the table
        {"1. e4 e5 2. Nc3", L"C20"},
        {"1. Nf3 Nc6 2. e4 e5", L"C44"}, // a transposition
        {"1. e4 d5 2. exd5 Qxd5", L"B01"},
        {"1. d4 d5", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEcoCode(Code(c.moves)), c.eco) << c.moves;
    // The shortest line names its code.
    EXPECT_NE(m_builder.BuildNames().find("C44\tKing's Knight: Long Way\n"), std::string::npos);
    // The two-ply line wins over the three-ply Exchange. The C44 lines above tie at four plies,
    // and there the one listed first gives the name.
    EXPECT_NE(m_builder.BuildNames().find("B01\tScandinavian Defense\n"), std::string::npos);
}

TEST_F(EcoTable, PositionsWithFewerMenThanAnyStoredBoardEndTheSearch)
{
    CEcoLineClassifier line(m_classifier);
    // SAN is read against the position before the move, so this copy runs ahead of the classifier.
    // After the loop it holds the 30-man position for the Lookup at the end.
    CPosition position = line.GetPosition();
    std::vector<ChessMove> moves;
    for (const wchar_t* san : {L"e4", L"d5", L"exd5", L"Qxd5"}) {
        moves.push_back(*ParseSanMoveText(san, position));
        CMoveUndo undo;
        position.MakeMove(moves.back(), undo);
    }
    EXPECT_TRUE(line.Play(moves[0]));
    EXPECT_TRUE(line.Play(moves[1]));
    EXPECT_TRUE(line.Play(moves[2])); // 31 men: still looked up
    // Qxd5 leaves 30 men, fewer than the minimum of 31. Men never come back in a game, so no later
    // position could match; the code found before stays.
    EXPECT_FALSE(line.Play(moves[3]));
    EXPECT_EQ(FormatEcoCode(line.GetCode()), L"B01");
    int code = 0;
    EXPECT_FALSE(m_classifier.Lookup(position, code));
}

TEST(EcoClassifier, OnlyKrcodTablesKeyTheSideToMove)
{
    TempFolder folder("eco_side_");
    for (const bool keyed : {true, false}) {
        CEcoTableBuilder builder(keyed);
        ASSERT_TRUE(builder.AddLine(L"A00", L"Knights out and back", L"1. Nf3 Nf6 2. Ng1"));
        // Open tells the two kinds of table apart by the extension, and upper case counts as well.
        const std::wstring path = folder.File(keyed ? "eco.KRCOD" : "eco.cod");
        builder.Write(path, EcoNamesPath(path));
        CECOClassifier classifier;
        ASSERT_TRUE(classifier.Open(path));
        EXPECT_EQ(classifier.IsSideToMoveKeyed(), keyed);
        int code = 0;
        EXPECT_TRUE(classifier.Lookup(CPosition(L"rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 2 2"), code));
        EXPECT_EQ(code, ParseEcoCode(L"A00"));
        // The same men with White to move: a keyed table misses them, an unkeyed one still finds
        // A00.
        EXPECT_EQ(classifier.Lookup(CPosition(L"rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 2 2"), code),
                  !keyed);
    }
}

TEST(EcoClassifier, ProgramOpensItsKrcodTableElseTheCodTableWithTheNamesBeside)
{
    TempFolder folder("eco_installed_");
    const fs::path eco = fs::path(folder.File("ECO"));
    fs::create_directories(eco);
    CECOClassifier classifier;
    // The ECO folder exists but is empty, so no path comes back and the classifier stays unusable.
    EXPECT_EQ(OpenInstalledEcoClassifier(classifier, folder.File("")), L"");
    EXPECT_FALSE(classifier.IsUsable());
    CEcoTableBuilder cod(false);
    ASSERT_TRUE(cod.AddLine(L"A45", L"Indian Game", L"1. d4 Nf6"));
    cod.Write((eco / "eco.cod").wstring(), (eco / "eco.names").wstring());
    EXPECT_EQ(fs::path(OpenInstalledEcoClassifier(classifier, folder.File(""))), eco / "eco.cod");
    EXPECT_FALSE(classifier.IsSideToMoveKeyed());
    EXPECT_EQ(GetEcoName(ParseEcoCode(L"A45")), L"Indian Game");
    CEcoTableBuilder krcod(true);
    ASSERT_TRUE(krcod.AddLine(L"A45", L"Indian Game", L"1. d4 Nf6"));
    krcod.Write((eco / "eco.krcod").wstring(), (eco / "eco.names").wstring());
    // The cod table is still in the folder, so the krcod table is the one preferred. The reused
    // classifier has to take over the new table's keying too.
    EXPECT_EQ(fs::path(OpenInstalledEcoClassifier(classifier, folder.File(""))), eco / "eco.krcod");
    EXPECT_TRUE(classifier.IsSideToMoveKeyed());
    EXPECT_TRUE(classifier.IsUsable());
}

TEST(EcoClassifier, DamagedTablesAreNotUsedAndTheGameKeepsItsText)
{
    CECOClassifier classifier;
    EXPECT_FALSE(classifier.Open(L"/nonexistent/eco.krcod"));
    // Two zero bytes alone are accepted below as a table without records; with 25 more bytes
    // behind them the length doesn't fit and the table is refused.
    EXPECT_FALSE(classifier.OpenData(std::vector<uint8_t>(2 + 25), true));
    EXPECT_FALSE(classifier.OpenData({}, true));
    EXPECT_TRUE(classifier.OpenData({0, 0}, true)); // no records: usable, finds nothing
    // The tracker below works with the classifier as this failed open leaves it, not with the
    // empty table opened before.
    EXPECT_FALSE(classifier.OpenData(std::vector<uint8_t>(1), false));
    CGame game = GameOf("1. e4 e5");
    CGameHeader header = game.GetHeader();
    header.m_eco = L"C20";
    game.SetHeader(header);
    CECOTracker tracker(classifier);
    tracker.SetGame(&game);
    tracker.Classify();
    EXPECT_EQ(game.Header().m_eco, L"C20");
    // A record's board whose bits run out leaves the rest of the board
    // empty: 38 whole men and one cut short.
    uint8_t stored[kEcoBoardSize];
    std::fill(std::begin(stored), std::end(stored), 0xFF);
    uint8_t board[64];
    DecodeEcoBoard(stored, board);
    EXPECT_EQ(CountEcoPieces(board), 39);
}

TEST_F(EcoTable, TrackerFollowsTheGameAndThePaneShowsNames)
{
    TempFolder folder("eco_names_");
    const std::wstring names = folder.File("eco.names");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. Six records give five names, as B01 has two records; E99 makes six and Z12 is
    // skipped.
    std::ofstream(fs::path(names)) << m_builder.BuildNames() << "E99\tLast Code\nZ12\tnot a code\n";
    EXPECT_EQ(LoadEcoNames(names), 6);

    CGame game;
    EXPECT_EQ(GetEcoPaneText(&game), L"(Startposition)");
    EXPECT_EQ(GetEcoPaneText(nullptr), std::nullopt);
    CECOTracker tracker(m_classifier);
    tracker.SetGame(&game);
    int headerChanges = 0;
    // Added after the tracker took the game, it counts no change while moves are entered: the
    // tracker sets the code without notifying header listeners.
    struct Counter : CGameHeaderListener {
        int* count;
        void OnHeaderChanged(CGame&) override { ++*count; }
    } counter;
    counter.count = &headerChanges;
    game.AddHeaderListener(&counter);
    for (const wchar_t* san : {L"e4", L"e5", L"Nf3"}) {
        CPosition position = game.GetCurrentPosition();
        game.EnterMove(*ParseSanMoveText(san, position));
    }
    EXPECT_EQ(game.Header().m_eco, L"C40");
    EXPECT_EQ(GetEcoPaneText(&game), L"C40 King's Knight Opening");
    EXPECT_EQ(GetEcoName(ParseEcoCode(L"C40")), L"King's Knight Opening");
    EXPECT_EQ(headerChanges, 0);
    // A move not in the table keeps the code; a new game is classified again.
    CPosition position = game.GetCurrentPosition();
    game.EnterMove(*ParseSanMoveText(L"h6", position));
    EXPECT_EQ(game.Header().m_eco, L"C40");
    game.Assign(GameOf("1. e4 d5 2. exd5"));
    EXPECT_EQ(game.Header().m_eco, L"B01");
    // Unlike h6 above, this miss has no earlier hit in its own game, so the B01 of the previous
    // game is cleared.
    game.Assign(GameOf("1. d4"));
    EXPECT_EQ(game.Header().m_eco, L"");
    EXPECT_EQ(GetEcoPaneText(&game), L"(Unknown Opening)");
    tracker.SetGame(nullptr);
    // The counter is declared after the game and destroyed before it, so the game must not keep
    // its pointer.
    game.RemoveHeaderListener(&counter);

    // Codes beyond E99 show E99.
    std::vector<uint8_t> table = m_builder.BuildTable();
    // Just the first two bytes of each record, its code, are overwritten. The boards stay, so 1.
    // e4 is still found but with a code past the range.
    for (size_t at = kEcoHeaderSize; at < table.size(); at += kEcoRecordSize) {
        table[at] = 0xFF;
        table[at + 1] = 0x80;
    }
    CECOClassifier beyond;
    ASSERT_TRUE(beyond.OpenData(table, true));
    CGame late = GameOf("1. e4");
    CECOTracker lateTracker(beyond);
    lateTracker.SetGame(&late);
    EXPECT_EQ(late.Header().m_eco, L"E99");
    EXPECT_EQ(GetEcoPaneText(&late), L"E99 Last Code");

    // A set-up game keeps its header's text.
    CGame setUp(CPosition(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1"));
    EXPECT_EQ(GetEcoPaneText(&setUp), L"(Unknown Opening)");
    CGameHeader header = setUp.GetHeader();
    header.m_eco = L"B01";
    setUp.SetHeader(header);
    EXPECT_EQ(GetEcoPaneText(&setUp), L"B01 Scandinavian Defense");
}

TEST(EcoClassifier, EveryLineOfTheOpeningTablesClassifiesToItsCodeUnlessMerged)
{
    const fs::path tables = fs::path(TALVORN_SOURCE_DIR) / "databases/eco/tables";
    CEcoTableBuilder builder;
    std::vector<std::string> lines;
    for (const char* file : {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"}) {
        std::ifstream in(tables / file);
        std::stringstream text;
        text << in.rdbuf();
        builder.AddTable(text.str());
        std::string line;
        // Reading starts again at the beginning, and this first getline drops the heading row.
        std::getline(text.seekg(0), line);
        while (std::getline(text, line))
            lines.push_back(line);
    }
    EXPECT_EQ(builder.GetReport().rejected, 0);
    CECOClassifier classifier;
    ASSERT_TRUE(classifier.OpenData(builder.BuildTable(), true));
    // Lines by their end position: a position that several lines reach
    // carries one of their codes.
    std::map<EcoKey, std::vector<int>> codesOfPosition;
    // Judged in a second pass, because codesOfPosition must first know all lines that end in the
    // same position.
    std::vector<std::pair<EcoKey, int>> classified;
    for (const std::string& line : lines) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        const std::string moves = line.substr(tab2 + 1);
        CGame game = GameOf(moves.c_str());
        CPosition end;
        game.GetPositionAt(game.GetMainLine(), game.GetMainLine().GetSize(), end);
        uint8_t board[64];
        // The side to move is part of the key, as in the table opened above, so lines with equal
        // keys share a record.
        EcoBoardOfPosition(end, true, board);
        const int own = ParseEcoCode(std::wstring(line.begin(), line.begin() + 3));
        codesOfPosition[PackEcoKey(board)].push_back(own);
        classified.emplace_back(PackEcoKey(board), ClassifyMainLine(classifier, game));
    }
    for (const auto& [key, code] : classified) {
        const std::vector<int>& codes = codesOfPosition[key];
        if (codes.size() == 1) {
            EXPECT_EQ(code, codes[0]);
        } else {
            EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end());
        }
    }
    EXPECT_EQ(static_cast<int>(codesOfPosition.size()), classifier.GetRecordCount());
    // Lines beyond one per position are the merged ones; in the small table above, 7 accepted
    // lines on 6 positions give 1.
    EXPECT_EQ(static_cast<int>(lines.size()) - classifier.GetRecordCount(), builder.GetReport().merged);
}

} // namespace
