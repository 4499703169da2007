#pragma once
// Book modes: how a book chooses the move it plays, and the weight tables the
// tree-format book uses for each mode.

#include <cstdint>

namespace talvorn {

using BookMode = int32_t;

inline constexpr BookMode kBookModeBestMove = 0;
inline constexpr BookMode kBookModeTournament = 1;
inline constexpr BookMode kBookModeBlitz = 2;
inline constexpr BookMode kBookModeGambit = 3;
inline constexpr BookMode kBookModeRandom = 4;
inline constexpr BookMode kBookModeOff = 5;
inline constexpr BookMode kDefaultBookMode = kBookModeBlitz;

// String-table id of a mode's name ("Best Move" 243 ... "Off" 248); 0 for a
// value outside 0 to 5.
unsigned GetBookModeNameId(BookMode mode);

// Weights of the tree-format book's move choice: a minimum game count and 17
// factors d0..d16 (popularity exponent, minimum score, class factors, mark
// factors, symbol factors).
struct BookWeightTable {
    int32_t m_minimumGames = 0;
    double m_factors[17] = {};
};

extern const BookWeightTable kBookWeightTableA; // modes 0, 1 and 5
extern const BookWeightTable kBookWeightTableB; // mode 2
extern const BookWeightTable kBookWeightTableC; // mode 3
extern const BookWeightTable kBookWeightTableD; // mode 4: all zero

// The table of a mode; null for a value outside 0 to 5 (the tree-format
// book then keeps the table it has).
const BookWeightTable* FindBookWeightTable(BookMode mode);

} // namespace talvorn
