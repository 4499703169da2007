// Every way a game from another program or site gets into a database keeps
// it up to its first move that cannot be played and names that move, and
// keeps what each source writes (clocks with tenths and commands of their
// own of online sites, studies, bulletins with escape lines, several glyphs
// on a move): dbtool's import into both kinds of database and its export,
// pgntool --write, a pasted game saved by the window into both kinds, and
// games of a PGN file replaced, changed or not.

#include "core/chess/EvalValue.h"
#include "core/chess/Game.h"
#include "core/chess/AnnotationList.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnImportReport.h"
#include "core/pgn/PgnReader.h"
#include "databases/native/NativeGameDatabase.h"
#include "databases/pgn/ParallelPgnReader.h"
#include "databases/pgn/PgnGameDatabase.h"
#include "databases/tests/NativeTestSupport.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace import_paths_test {

using namespace talvorn;
using namespace nativetest;

namespace {

struct SourceGame {
    std::wstring text;
    std::wstring keptMoves; // the main line every path keeps
    // The report's words on the game; none when it is read whole.
    std::optional<std::wstring> problem;
    // The move the window names when it loads the game.
    std::optional<PgnUnreadMove> unread;
};

const std::vector<SourceGame>& SourceGames()
{
    static const std::vector<SourceGame> games = {
        {L"[Event \"Misspelt\"]\n[White \"Carlsen\"]\n[Black \"Caruana\"]\n[Result \"*\"]\n\n"
         L"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Bxc7 Nf6 5.O-O Be7 6.Re1 b5 *\n",
         L"e4 e5 Nf3 Nc6 Bb5 a6", L"move 4.Bxc7 cannot be played; kept up to move 3",
         PgnUnreadMove{4, false, L"Bxc7", false, {}, {}, 0}},
        {L"[Event \"Misspelt\"]\n[White \"Kasparov\"]\n[Black \"Karpov\"]\n[Result \"*\"]\n\n"
         L"1.d4 Nf6 2.c4 e6 3.Nc3 d5 4.Qxh7 Be7 5.Bg5 O-O *\n",
         L"d4 Nf6 c4 e6 Nc3 d5", L"move 4.Qxh7 cannot be played; kept up to move 3",
         PgnUnreadMove{4, false, L"Qxh7", false, {}, {}, 0}},
        // Castling with the rooks where Chess960 put them is no move of
        // standard chess: the game ends before it, with its name.
        {L"[Event \"Freestyle\"]\n[White \"Nakamura\"]\n[Black \"So\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
         L"[FEN \"bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w KQkq - 0 1\"]\n[Result \"*\"]\n\n"
         L"1.Nf3 Nf6 2.g3 g6 3.O-O O-O 4.Bg2 Bg7 *\n",
         L"Nf3 Nf6 g3 g6", L"move 3.O-O cannot be played; kept up to move 2",
         PgnUnreadMove{3, false, L"O-O", false, {}, {}, 0}},
        {L"[Event \"Rated Blitz game\"]\n[Site \"https://example.org/AbCdEfGh\"]\n[White \"clubplayer\"]\n"
         L"[Black \"Opponent\"]\n[Result \"1-0\"]\n[TimeControl \"180+2\"]\n\n"
         L"1. e4 { [%eval 0.31] [%clk 0:02:59] } 1... e5 { [%eval 0.25] [%clk 0:02:58] } "
         L"2. Nf3 { [%eval -1.5] [%clk 0:02:55] } 2... Nc6 { [%eval #3] [%clk 0:02:50] } 1-0\n",
         L"e4 e5 Nf3 Nc6", std::nullopt, std::nullopt},
        {L"[Event \"Sound\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1/2-1/2\"]\n\n1.e4 c5 2.Nf3 d6 1/2-1/2\n",
         L"e4 c5 Nf3 d6", std::nullopt, std::nullopt},
        // A site that writes its clocks with tenths and a time stamp of its
        // own beside them.
        {L"[Event \"Live Chess\"]\n[Site \"games.example\"]\n[Date \"2024.03.05\"]\n[Round \"-\"]\n"
         L"[White \"fastplayer\"]\n[Black \"slowplayer\"]\n[Result \"0-1\"]\n[TimeControl \"180\"]\n"
         L"[Termination \"slowplayer won on time\"]\n\n"
         L"1. e4 {[%clk 0:02:59.9][%timestamp 1]} 1... c5 {[%clk 0:02:58.3][%timestamp 17]} "
         L"2. Nf3 {[%clk 0:02:57.1][%timestamp 12]} 2... d6 {[%clk 0:00:00.4][%timestamp 1580]} "
         L"3. d4 {[%emt 0:00:01.5]} 0-1\n",
         L"e4 c5 Nf3 d6 d4", std::nullopt, std::nullopt},
        // A study: comments before moves, squares and arrows, commands of
        // the site's own that the reader does not know, a variation.
        {L"[Event \"Opening study: Sicilian\"]\n[Site \"https://example.org/study/AbCd\"]\n[Result \"*\"]\n"
         L"[Annotator \"https://example.org/@/coach\"]\n[ECO \"B50\"]\n[UTCDate \"2024.02.01\"]\n\n"
         L"{ The main ideas. } 1. e4 { [%csl Ge4][%cal Ge2e4] } 1... c5 { Sicilian [%mdl 8192] } "
         L"( 1... e5 2. Nf3 { [%evp 0.2,0.3,0.1] } ) 2. Nf3 d6 *\n",
         L"e4 c5 Nf3 d6", std::nullopt, std::nullopt},
        // A bulletin typed by hand, with escape lines before the game and
        // between its moves.
        {L"% Bulletin 7 of the club championship\n% typed by the arbiter\n[Event \"Club Championship\"]\n"
         L"[Site \"Town\"]\n[Date \"1998.11.21\"]\n[Round \"7\"]\n[White \"Miller, A\"]\n[Black \"Smith, B\"]\n"
         L"[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6\n% 3. Bc4 Bc5 was the old main line\n"
         L"3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0\n",
         L"e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7", std::nullopt, std::nullopt},
        // A database program's game: several glyphs on one move, null moves
        // of both forms, tag values the fields do not give back.
        {L"[Event \"Candidates\"]\n[Site \"Toronto\"]\n[Date \"2024.04.04\"]\n[Round \"1.3\"]\n"
         L"[White \"Player, A\"]\n[Black \"Player, B\"]\n[Result \"1/2-1/2\"]\n[ECO \"C65\"]\n"
         L"[EventCategory \"21\"]\n[TimeControl \"G/90\"]\n[Annotator \"Db\"]\n\n"
         L"1. e4 e5 2. Nf3 Nc6 3. Bb5 $3 $22 $14 $36 Nf6 4. d3 $1 $146 $140 Bc5 5. c3 -- 6. O-O Z0 1/2-1/2\n",
         L"e4 e5 Nf3 Nc6 Bb5 Nf6 d3 Bc5 c3 -- O-O --", std::nullopt, std::nullopt},
        // A move that cannot be played in a variation ends that variation
        // only.
        {L"[Event \"Annotated\"]\n[White \"Anand\"]\n[Black \"Topalov\"]\n[Result \"*\"]\n\n"
         L"1. e4 e5 2. Nf3 (2. Bc4 Nf6 3. d3 c6 4. Nf3 d5 5. Bb3 Bd6 6. Nc3 dxe4 7. Bxc7) 2... Nc6 3. Bb5 a6 "
         L"4. Ba4 Nf6 5. O-O Be7 *\n",
         L"e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7",
         L"move 7.Bxc7 of the variation 2.Bc4 cannot be played; the variation is kept up to move 6",
         PgnUnreadMove{7, false, L"Bxc7", false, {}, L"2.Bc4", 1}},
    };
    return games;
}

constexpr size_t kOnlineGame = 3;

std::wstring FileText()
{
    std::wstring text;
    for (const SourceGame& game : SourceGames())
        text += game.text + L"\n";
    return text;
}

void WriteFile(const std::wstring& path, const std::wstring& text)
{
    std::ofstream(std::filesystem::path(path), std::ios::binary) << WideToUtf8(text);
}

// What a path gives: the games read back from what it wrote, in file order,
// and the lines it reported on the games it did not keep whole.
struct PathResult {
    std::vector<CGame> games;
    std::vector<std::wstring> report;
};

std::vector<CGame> ReadAll(CGameDatabase& database)
{
    std::vector<CGame> games(static_cast<size_t>(database.GetGameCount()));
    for (size_t i = 0; i < games.size(); ++i)
        database.ReadGame(games[i], static_cast<int>(i));
    return games;
}

std::unique_ptr<CGameDatabase> Create(const std::wstring& path)
{
    if (path.ends_with(L".krh")) {
        auto native = std::make_unique<CNativeGameDatabase>();
        native->Open(path, true, false);
        return native;
    }
    auto pgn = std::make_unique<CPGNGameDatabase>();
    pgn->Open(path, true, false);
    return pgn;
}

void ReportPiece(PathResult& result, long long& read, int games, const std::vector<PgnPieceNote>& notes)
{
    for (const PgnPieceNote& note : notes)
        result.report.push_back(ImportReportLine(read + note.index + 1, note.white, note.black, note.problem));
    read += games;
}

// dbtool import: the file's pieces parsed on threads and appended in order,
// prepared for the native form or appended whole to a PGN database.
PathResult ImportWithDbtool(const TempFolder& folder, const char* target)
{
    PathResult result;
    const std::wstring source = folder.File("source.pgn");
    auto database = Create(folder.File(target));
    long long read = 0;
    if (auto* native = dynamic_cast<CNativeGameDatabase*>(database.get())) {
        native->BeginBulkAppend();
        CParallelPgnReader<NativePreparedGame> reader(source, 2, [](CGame& game, NativePreparedGame& prepared) {
            prepared = CNativeGameDatabase::PrepareGame(game, false);
            return true;
        });
        reader.Run([&](CParallelPgnReader<NativePreparedGame>::Piece& piece) {
            ReportPiece(result, read, piece.games, piece.notes);
            for (const NativePreparedGame& game : piece.items)
                native->AppendPreparedGame(game);
        });
        native->EndBulkAppend();
    } else {
        CParallelPgnReader<std::unique_ptr<CGame>> reader(source, 2, [](CGame& game, std::unique_ptr<CGame>& item) {
            item = std::make_unique<CGame>(game);
            return true;
        });
        reader.Run([&](CParallelPgnReader<std::unique_ptr<CGame>>::Piece& piece) {
            ReportPiece(result, read, piece.games, piece.notes);
            for (const auto& game : piece.items)
                database->AppendGame(*game);
        });
    }
    result.games = ReadAll(*database);
    return result;
}

// pgntool --write: each game of the file read and written back as PGN.
PathResult WriteWithPgntool(const TempFolder& folder)
{
    PathResult result;
    std::wstring written;
    int number = 0;
    ReadPgnGameTrees(FileText(), [&](PgnStreamGame&& streamed) {
        ++number;
        PgnGameParts parts;
        BuildPgnGame(streamed.tree, parts);
        if (const auto problem = DescribeImportProblem(streamed, parts))
            result.report.push_back(ImportReportLine(number, parts.header.m_white, parts.header.m_black, *problem));
        WritePgnGameParts(written, parts);
    });
    WriteFile(folder.File("written.pgn"), written);
    CPGNGameDatabase database;
    database.Open(folder.File("written.pgn"), false, true);
    result.games = ReadAll(database);
    return result;
}

// Edit > Paste > Game reads each game as the window loads one, then the
// window's Save appends it to the open database.
PathResult PasteAndSave(const TempFolder& folder, const char* target)
{
    PathResult result;
    auto database = Create(folder.File(target));
    for (const SourceGame& source : SourceGames()) {
        CGame pasted;
        if (const auto unread = ReadPgnGameUpToDamage(source.text, pasted))
            result.report.push_back(DescribeUnreadMove(L"The pasted game", *unread));
        database->AppendGame(pasted);
    }
    result.games = ReadAll(*database);
    return result;
}

// Game Data and Replace Game on a game of a PGN file: the game is read, its
// header changed and the game written back in its place.
PathResult ReplaceInPgnFile(const TempFolder& folder)
{
    CPGNGameDatabase database;
    database.Open(folder.File("source.pgn"), false, false);
    CGame game;
    database.ReadGame(game, static_cast<int>(kOnlineGame));
    CGameHeader header = game.Header();
    header.m_event.m_name = L"Corrected";
    game.SetHeader(header);
    database.ReplaceGame(game, static_cast<int>(kOnlineGame));
    return {ReadAll(database), {}};
}

// The main line as the moves a text of moves gives from the game's start.
std::vector<ChessMove> MainLine(const CGame& game)
{
    std::vector<ChessMove> moves;
    for (int i = 0; i < game.GetMainLine().GetSize(); ++i)
        moves.push_back(game.GetMainLine()[i].GetMove());
    return moves;
}

// "--" is the null move.
std::vector<ChessMove> Played(const CGame& game, const std::wstring& sans)
{
    std::vector<ChessMove> moves;
    CPosition position(game.GetStartPosition());
    std::wistringstream words(sans);
    std::wstring san;
    while (words >> san) {
        const std::optional<ChessMove> move = san == L"--" ? ChessMove() : ParseSanMoveText(san, position);
        if (!move) {
            ADD_FAILURE() << "the fixture's move " << WideToUtf8(san) << " cannot be played";
            break;
        }
        moves.push_back(*move);
        CMoveUndo undo;
        position.MakeMove(*move, undo);
    }
    return moves;
}

TEST(ImportPaths, EveryPathKeepsGamesUpToTheirFirstBadMoveAndNamesIt)
{
    struct Path {
        const char* name;
        std::function<PathResult(const TempFolder&)> run;
        bool importReport; // the import's report lines, else the window's notes
    };
    const Path paths[] = {
        {"dbtool import into .krh", [](const TempFolder& f) { return ImportWithDbtool(f, "imported.krh"); }, true},
        {"dbtool import into .pgn", [](const TempFolder& f) { return ImportWithDbtool(f, "imported.pgn"); }, true},
        {"pgntool --write", WriteWithPgntool, true},
        {"paste, Save into .krh", [](const TempFolder& f) { return PasteAndSave(f, "saved.krh"); }, false},
        {"paste, Save into .pgn", [](const TempFolder& f) { return PasteAndSave(f, "saved.pgn"); }, false},
    };
    const std::vector<SourceGame>& sources = SourceGames();
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        TempFolder folder("import_paths_");
        WriteFile(folder.File("source.pgn"), FileText());
        const PathResult result = path.run(folder);
        ASSERT_EQ(result.games.size(), sources.size());
        std::vector<std::wstring> expectedReport;
        for (size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE("game " + std::to_string(i + 1));
            const CGame& game = result.games[i];
            EXPECT_EQ(MainLine(game), Played(game, sources[i].keptMoves));
            if (!sources[i].problem) continue;
            // The window names the move in its own words.
            expectedReport.push_back(path.importReport
                                         ? ImportReportLine(static_cast<long long>(i + 1), game.Header().m_white,
                                                            game.Header().m_black, *sources[i].problem)
                                         : DescribeUnreadMove(L"The pasted game", *sources[i].unread));
        }
        EXPECT_EQ(result.report, expectedReport);
        EXPECT_EQ(result.games[0].Header().m_white, L"Carlsen");
    }
}

// Every game of the file replaced by itself, unchanged, as the window's
// Replace Game writes a game loaded from the file and not changed.
PathResult ReplaceUnchangedInPgnFile(const TempFolder& folder)
{
    CPGNGameDatabase database;
    database.Open(folder.File("source.pgn"), false, false);
    for (int i = 0; i < database.GetGameCount(); ++i) {
        CGame game;
        database.ReadGame(game, i);
        database.ReplaceGame(game, i);
    }
    return {ReadAll(database), {}};
}

// dbtool export: the games of a native database written as PGN, read back.
PathResult ExportWithDbtool(const TempFolder& folder)
{
    PathResult imported = ImportWithDbtool(folder, "imported.krh");
    std::wstring written;
    for (const CGame& game : imported.games)
        written += WritePgnGame(game);
    WriteFile(folder.File("exported.pgn"), written);
    CPGNGameDatabase database;
    database.Open(folder.File("exported.pgn"), false, true);
    return {ReadAll(database), imported.report};
}

// What the native form holds of a game: every glyph beyond the three slots
// is dropped (that loss is reported by the native database).
CGame AsNativeHoldsIt(const CGame& game)
{
    CGame held(game);
    const std::function<void(CMoveLine&)> drop = [&](CMoveLine& line) {
        for (int i = 0; i < line.GetSize(); ++i) {
            CAnnotationList& annotations = line[i].m_annotations;
            if (const std::optional<SymbolCodes> slots = annotations.GetSymbols()) {
                annotations.RemoveSymbols();
                annotations.SetSymbols((*slots)[0], (*slots)[1], (*slots)[2]);
            }
            for (int v = 0; v < line[i].GetVariationCount(); ++v)
                drop(*line[i].GetVariation(v));
        }
    };
    drop(held.GetMainLine());
    return held;
}

std::wstring MoveTextOf(const CGame& game)
{
    std::wstring text;
    WritePgnMoveText(text, game);
    return text;
}

TEST(ImportPaths, EveryPathGivesBackEachGameAsTheSourceHasIt)
{
    // Each game as the reader reads it from the source, written: what a
    // PGN file written by any path holds, game by game. A native database
    // holds the moves and their annotations (its report names the tags it
    // cannot keep).
    std::vector<CGame> expected;
    for (const SourceGame& source : SourceGames()) {
        CGame game;
        ReadPgnGameUpToDamage(source.text, game);
        expected.push_back(game);
    }
    struct Path {
        const char* name;
        std::function<PathResult(const TempFolder&)> run;
        bool native;
    };
    const Path paths[] = {
        {"dbtool import into .krh", [](const TempFolder& f) { return ImportWithDbtool(f, "imported.krh"); }, true},
        {"dbtool import into .krh, dbtool export", ExportWithDbtool, true},
        {"dbtool import into .pgn", [](const TempFolder& f) { return ImportWithDbtool(f, "imported.pgn"); }, false},
        {"pgntool --write", WriteWithPgntool, false},
        {"paste, Save into .krh", [](const TempFolder& f) { return PasteAndSave(f, "saved.krh"); }, true},
        {"paste, Save into .pgn", [](const TempFolder& f) { return PasteAndSave(f, "saved.pgn"); }, false},
        {"Replace Game unchanged in .pgn", ReplaceUnchangedInPgnFile, false},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        TempFolder folder("import_kept_");
        WriteFile(folder.File("source.pgn"), FileText());
        const PathResult result = path.run(folder);
        ASSERT_EQ(result.games.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("game " + std::to_string(i + 1));
            if (path.native) {
                EXPECT_EQ(WideToUtf8(MoveTextOf(result.games[i])),
                          WideToUtf8(MoveTextOf(AsNativeHoldsIt(expected[i]))));
                EXPECT_EQ(result.games[i].Header().m_event.m_category, expected[i].Header().m_event.m_category);
                continue;
            }
            EXPECT_EQ(WideToUtf8(WritePgnGame(result.games[i])), WideToUtf8(WritePgnGame(expected[i])));
        }
    }
}

TEST(ImportPaths, ClockReadingsAndEvaluationsOfOnlineGamesStay)
{
    const int clocks[] = {179000, 178000, 175000, 170000};
    const int scores[] = {31, 25, -150, ScoreFromMateMoves(3)};
    const std::function<PathResult(const TempFolder&)> paths[] = {
        [](const TempFolder& f) { return ImportWithDbtool(f, "imported.krh"); },
        [](const TempFolder& f) { return ImportWithDbtool(f, "imported.pgn"); },
        WriteWithPgntool,
        [](const TempFolder& f) { return PasteAndSave(f, "saved.krh"); },
        [](const TempFolder& f) { return PasteAndSave(f, "saved.pgn"); },
        ReplaceInPgnFile,
    };
    int index = 0;
    for (const auto& path : paths) {
        SCOPED_TRACE(index++);
        TempFolder folder("import_clocks_");
        WriteFile(folder.File("source.pgn"), FileText());
        const PathResult result = path(folder);
        const CGame& game = result.games.at(kOnlineGame);
        ASSERT_EQ(game.GetMainLine().GetSize(), 4);
        for (int ply = 0; ply < 4; ++ply) {
            const CAnnotationList& annotations = game.GetMainLine()[ply].m_annotations;
            EXPECT_EQ(annotations.GetClockTime(), clocks[ply]) << ply;
            EXPECT_FALSE(annotations.HasMoveTime()) << ply;
            ASSERT_TRUE(annotations.GetEval()) << ply;
            EXPECT_EQ(annotations.GetEval()->score, scores[ply]) << ply;
        }
        // Copied out again, the game says what the site said.
        const std::wstring copied = WritePgnGame(game);
        for (const wchar_t* kept :
             {L"[%clk 00:02:59]", L"[%clk 00:02:50]", L"[%eval 0.31]", L"[%eval -1.50]", L"[%eval #3]"})
            EXPECT_NE(copied.find(kept), std::wstring::npos) << WideToUtf8(kept) << "\n" << WideToUtf8(copied);
        EXPECT_EQ(copied.find(L"%emt"), std::wstring::npos) << WideToUtf8(copied);
    }
}

} // namespace

} // namespace import_paths_test
