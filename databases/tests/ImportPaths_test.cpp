// Every way a game from another program or site gets into a database keeps
// it up to its first move that cannot be played and names that move, and
// keeps the clock readings and evaluations online sites write: dbtool's
// import into both kinds of database, pgntool --write, a pasted game saved by
// the window into both kinds, and a game of a PGN file replaced after its
// header was changed.

#include "core/chess/EvalValue.h"
#include "core/chess/Game.h"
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
         PgnUnreadMove{4, false, L"Bxc7", false, {}}},
        {L"[Event \"Misspelt\"]\n[White \"Kasparov\"]\n[Black \"Karpov\"]\n[Result \"*\"]\n\n"
         L"1.d4 Nf6 2.c4 e6 3.Nc3 d5 4.Qxh7 Be7 5.Bg5 O-O *\n",
         L"d4 Nf6 c4 e6 Nc3 d5", L"move 4.Qxh7 cannot be played; kept up to move 3",
         PgnUnreadMove{4, false, L"Qxh7", false, {}}},
        // Castling with the rooks where Chess960 put them is no move of
        // standard chess: the game ends before it, with its name.
        {L"[Event \"Freestyle\"]\n[White \"Nakamura\"]\n[Black \"So\"]\n[Variant \"Chess960\"]\n[SetUp \"1\"]\n"
         L"[FEN \"bqnrkrnb/pppppppp/8/8/8/8/PPPPPPPP/BQNRKRNB w KQkq - 0 1\"]\n[Result \"*\"]\n\n"
         L"1.Nf3 Nf6 2.g3 g6 3.O-O O-O 4.Bg2 Bg7 *\n",
         L"Nf3 Nf6 g3 g6", L"move 3.O-O cannot be played; kept up to move 2",
         PgnUnreadMove{3, false, L"O-O", false, {}}},
        {L"[Event \"Rated Blitz game\"]\n[Site \"https://example.org/AbCdEfGh\"]\n[White \"clubplayer\"]\n"
         L"[Black \"Opponent\"]\n[Result \"1-0\"]\n[TimeControl \"180+2\"]\n\n"
         L"1. e4 { [%eval 0.31] [%clk 0:02:59] } 1... e5 { [%eval 0.25] [%clk 0:02:58] } "
         L"2. Nf3 { [%eval -1.5] [%clk 0:02:55] } 2... Nc6 { [%eval #3] [%clk 0:02:50] } 1-0\n",
         L"e4 e5 Nf3 Nc6", std::nullopt, std::nullopt},
        {L"[Event \"Sound\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1/2-1/2\"]\n\n1.e4 c5 2.Nf3 d6 1/2-1/2\n",
         L"e4 c5 Nf3 d6", std::nullopt, std::nullopt},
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

std::vector<ChessMove> Played(const CGame& game, const std::wstring& sans)
{
    std::vector<ChessMove> moves;
    CPosition position(game.GetStartPosition());
    std::wistringstream words(sans);
    std::wstring san;
    while (words >> san) {
        const std::optional<ChessMove> move = ParseSanMoveText(san, position);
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
