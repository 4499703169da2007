// What an import says of each game it could not keep whole: the move that
// cannot be played, written as the file most likely had it, and how much of
// the game was kept.

#include "core/pgn/PgnImportReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talvorn {

namespace {

struct ReportCase {
    const wchar_t* text;
    int keptPlies;
    std::optional<std::wstring> problem;
};

TEST(PgnImportReport, NamesTheMoveWhereTheGameEnds)
{
    const ReportCase cases[] = {
        {L"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 *", 8, std::nullopt},
        {L"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Bxc7 Nf6 5.O-O Be7 6.Re1 b5 *", 6,
         L"move 4.Bxc7 cannot be played; kept up to move 3"},
        {L"1.d4 Nf6 2.c4 e6 3.Nc3 d5 4.Qxh7 Be7 5.Bg5 O-O *", 6, L"move 4.Qxh7 cannot be played; kept up to move 3"},
        {L"1.e4 e5 2.Nf3 Nc6 3.Bc4 Bxf2 4.O-O *", 5, L"move 3...Bxf2 cannot be played; kept up to White's move 3"},
        {L"1.exd5 e5 *", 0, L"move 1.exd5 cannot be played; kept without moves"},
        // A bad move inside a variation ends the variation only; the report
        // names the variation by its first move.
        {L"1.e4 (1.d4 Ke7 2.c4) 1...e5 2.Nf3 *", 3,
         L"move 1...Ke7 of the variation 1.d4 cannot be played; the variation is kept up to White's move 1"},
        {L"1.e4 (1.Ke3) (1.d4 d5 2.Qxh7) 1...e5 2.Nf3 Ke6 *", 3,
         L"move 2...Ke6 cannot be played; kept up to White's move 2; move 1.Ke3 of a variation cannot be "
         L"played; the variation is left out (and 1 more variation cut)"},
        {L"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"] 1.e4 *", 0,
         L"its start position cannot be used (White has no king); kept without moves"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.text);
        int games = 0;
        ReadPgnGameTrees(c.text, [&](PgnStreamGame&& streamed) {
            ++games;
            PgnGameParts parts;
            BuildPgnGame(streamed.tree, parts);
            EXPECT_EQ(DescribeImportProblem(streamed, parts), c.problem);
            EXPECT_EQ(parts.mainLine.GetSize(), c.keptPlies);
        });
        EXPECT_EQ(games, 1);
    }
}

TEST(PgnImportReport, LinesNameTheGameByNumberAndPlayers)
{
    EXPECT_EQ(ImportReportLine(3, L"Carlsen", L"Caruana", L"move 4.Bxc7 cannot be played; kept up to move 3"),
              L"game 3 (Carlsen - Caruana): move 4.Bxc7 cannot be played; kept up to move 3");
    EXPECT_EQ(ImportReportLine(7, L"", L"Caruana", L"x"), L"game 7 (? - Caruana): x");
    EXPECT_EQ(ImportReportLine(12, L"", L"", DescribeRejectedGame()), L"game 12: its text cannot be read; not kept");
}

} // namespace

} // namespace talvorn
