// Constant tables of the static evaluation: base piece-square tables (White's
// view), lone-king and corner tables, material balance terms, centrality and
// the mobility and trapped-piece values.
#pragma once

#include <array>
#include <cstdint>

namespace quendra {

namespace eval_tables_detail {
// Rows from rank 8 down to rank 1, files a to d; e to h mirror d to a.
constexpr std::array<int8_t, 64> FromHalfRows(const int (&rows)[8][4])
{
    std::array<int8_t, 64> t{};
    for (int row = 0; row < 8; ++row) {
        // Row 0 of the source is rank 8 and lands on squares 56 to 63, since a1 is square 0.
        const int rank = 7 - row;
        for (int f = 0; f < 4; ++f) {
            // The cast narrows silently, so table values must stay within -128 to 127; the largest
            // now is 110.
            t[rank * 8 + f] = static_cast<int8_t>(rows[row][f]);
            // The same value goes to the mirrored file: the knight's first entry, -20, fills both
            // a8 (56) and h8 (63).
            t[rank * 8 + 7 - f] = static_cast<int8_t>(rows[row][f]);
        }
    }
    return t;
}
// Full rows from rank 8 down to rank 1, files a to h.
constexpr std::array<int8_t, 64> FromFullRows(const int (&rows)[8][8])
{
    // The corner tables differ between left and right, so they can't use the half-row form.
    std::array<int8_t, 64> t{};
    for (int row = 0; row < 8; ++row)
        for (int f = 0; f < 8; ++f)
            t[(7 - row) * 8 + f] = static_cast<int8_t>(rows[row][f]);
    return t;
}

// The ranks are not symmetric (-20 on a8, -35 on a1), so Black's copy must be read through square
// ^ 56.
inline constexpr int kKnightRows[8][4] = {{-20, -5, 5, 10}, {-10, 5, 15, 20}, {0, 15, 25, 30},  {-5, 10, 20, 25},
                                          {-10, 5, 15, 20}, {-15, 0, 10, 15}, {-25, -10, 0, 0}, {-35, -20, -10, -5}};
// Symmetric from top to bottom, which lets BuildPieceSquareTables give both colours the same
// unflipped values. An edit that breaks the symmetry would misplace Black's values.
inline constexpr int kBishopRows[8][4] = {{0, -2, -4, -5}, {-2, 4, 2, 1}, {-4, 2, 7, 6}, {-5, 1, 6, 12},
                                          {-5, 1, 6, 12},  {-4, 2, 7, 6}, {-2, 4, 2, 1}, {0, -2, -4, -5}};
inline constexpr int kRookRows[8][4] = {{-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3},
                                        {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}, {-1, 0, 2, 3}};
inline constexpr int kQueenRows[8][4] = {{-12, -8, -2, 0}, {-8, 2, 4, 6}, {-2, 2, 6, 8},  {0, 5, 8, 12},
                                         {-2, 5, 8, 12},   {-8, 2, 6, 8}, {-10, 1, 8, 8}, {-12, -8, -2, 0}};
// This table and the endgame one must stay symmetric between the ranks, because the blended White
// king table is copied to Black without a flip.
inline constexpr int kKingMiddleRows[8][4] = {{0, 2, -9, -12},      {-8, -4, -12, -17},   {-21, -19, -25, -27},
                                              {-26, -26, -30, -33}, {-26, -26, -30, -33}, {-21, -19, -25, -27},
                                              {-8, -4, -12, -17},   {0, 2, -9, -12}};
inline constexpr int kKingEndRows[8][4] = {{-2, 2, 6, 10},   {2, 10, 14, 18}, {6, 14, 22, 26}, {10, 18, 26, 34},
                                           {10, 18, 26, 34}, {6, 14, 22, 26}, {2, 10, 14, 18}, {-2, 2, 6, 10}};
// PrepareEvaluation scales these by phase. A white pawn on d4 has 22 here: in phase 16 it becomes
// 0 + 22 * 16 / 16 - 8 = 14, in phase 1 it becomes 8 + 22 * 8 / 16 - 8 = 11.
inline constexpr int kPawnAdvanceRows[8][4] = {{0, 0, 0, 0},   {14, 17, 24, 30}, {11, 14, 22, 28}, {7, 10, 19, 25},
                                               {3, 8, 16, 22}, {3, 4, 8, 9},     {0, 0, -1, -2},   {0, 0, 0, 0}};
inline constexpr int kLoneKingRows[8][4] = {{1, 8, 16, 24},   {8, 32, 40, 48},  {16, 40, 56, 64}, {24, 48, 64, 72},
                                            {24, 48, 64, 72}, {16, 40, 56, 64}, {8, 32, 40, 48},  {1, 8, 16, 24}};
// Lowest at the dark corners a1 and h8, while the light corners a8 and h1 hold 90.
// ChooseLoneKingTable takes it when a knight and a dark-squared bishop face a bare king.
inline constexpr int kDarkCornerRows[8][8] = {{90, 83, 70, 57, 35, 27, 1, 1},    {83, 95, 80, 70, 65, 45, 40, 1},
                                              {70, 80, 100, 90, 80, 43, 45, 27}, {57, 70, 90, 110, 90, 80, 65, 35},
                                              {35, 65, 80, 90, 110, 90, 70, 57}, {27, 45, 43, 80, 90, 100, 80, 70},
                                              {1, 40, 45, 65, 70, 80, 95, 83},   {1, 1, 27, 35, 57, 70, 83, 90}};
// The dark-corner rows in reverse order, so a change to one table needs the same change mirrored
// in the other.
inline constexpr int kLightCornerRows[8][8] = {{1, 1, 27, 35, 57, 70, 83, 90},    {1, 40, 45, 65, 70, 80, 95, 83},
                                               {27, 45, 43, 80, 90, 100, 80, 70}, {35, 65, 80, 90, 110, 90, 70, 57},
                                               {57, 70, 90, 110, 90, 80, 65, 35}, {70, 80, 100, 90, 80, 43, 45, 27},
                                               {83, 95, 80, 70, 65, 45, 40, 1},   {90, 83, 70, 57, 35, 27, 1, 1}};
inline constexpr int kCentralityRows[8][4] = {{0, 1, 2, 3},  {1, 3, 5, 6}, {2, 5, 8, 9}, {3, 6, 9, 12},
                                              {3, 6, 9, 12}, {2, 5, 8, 9}, {1, 3, 5, 6}, {0, 1, 2, 3}};
} // namespace eval_tables_detail

inline constexpr auto kKnightBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kKnightRows);
inline constexpr auto kBishopBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kBishopRows);
inline constexpr auto kRookBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kRookRows);
inline constexpr auto kQueenBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kQueenRows);
// BlendPhaseTable weights this by the phase and the endgame table by 17 minus the phase, then
// shifts right by 4. For e1 (-12 and 10) phase 16 gives -182 >> 4 = -12, and phase 1 gives 148 >>
// 4 = 9.
inline constexpr auto kKingMiddlegameBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kKingMiddleRows);
inline constexpr auto kKingEndgameBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kKingEndRows);
inline constexpr auto kPawnAdvanceBase = eval_tables_detail::FromHalfRows(eval_tables_detail::kPawnAdvanceRows);
// The default choice, used unless one side has exactly a knight and a bishop against a bare king.
inline constexpr auto kLoneKingGeneral = eval_tables_detail::FromHalfRows(eval_tables_detail::kLoneKingRows);
inline constexpr auto kLoneKingDarkCorner = eval_tables_detail::FromFullRows(eval_tables_detail::kDarkCornerRows);
inline constexpr auto kLoneKingLightCorner = eval_tables_detail::FromFullRows(eval_tables_detail::kLightCornerRows);
// 0 on the corners up to 12 on the four centre squares.
inline constexpr auto kCentrality = eval_tables_detail::FromHalfRows(eval_tables_detail::kCentralityRows);

// Material balance terms by the side's own pawn count.
inline constexpr int kRookPawnTerm[9] = {0, 8, 8, 8, 8, 4, 0, -12, -24};
// SideTerms caps the pawn count at 8 to stay inside these nine entries. Two knights with eight
// pawns against two rooks give 2 * 16 - 8 * 2 = 16.
inline constexpr int kKnightPawnTerm[9] = {0, -16, -16, -16, -8, 0, 8, 16, 16};
// Applies when the enemy has no bishop; the pair loses value as its own pawns increase from 3 to
// 8, and counts nothing without pawns.
inline constexpr int kBishopPairAlone[9] = {0, 74, 74, 74, 68, 62, 56, 52, 50};
// Each entry from one pawn up is 20 below the one for an enemy without bishops.
inline constexpr int kBishopPairAgainstBishop[9] = {0, 54, 54, 54, 48, 42, 36, 32, 30};

// Piece terms.
inline constexpr int kRookMobilityValue[15] = {-5, -2, 0, 1, 5, 8, 11, 13, 15, 17, 18, 19, 20, 21, 22};
inline constexpr int kBishopDirectionValue[5] = {-12, -4, 0, 2, 4};
inline constexpr int kBishopEmptySquareValue[14] = {-8, -4, -1, 2, 5, 8, 10, 12, 14, 16, 18, 20, 21, 22};
// The end entries are zero because no pawn can stand on the first or last rank.
inline constexpr int kBishopBlockedByPawn[8] = {0, 3, 3, 2, 2, 3, 3, 0};   // by the pawn's rank 1-8
// Indexed by the kind itself, with slot 0 as filler, unlike the working piece-square tables, which
// subtract one from the kind.
inline constexpr int kBishopXrayTarget[7] = {0, 0, 5, 5, 7, 13, 16};       // by kind
inline constexpr int kTrappedBishop[8] = {2, 4, 10, 24, 48, 72, 164, 172}; // by the bishop's own rank 1-8

} // namespace quendra
