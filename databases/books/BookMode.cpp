/*
 * Maps a book mode to its name's string id and to the weights used for choosing moves. Both
 * lookups accept any integer and answer values outside the known modes with 0 or null.
 */
#include "databases/books/BookMode.h"

namespace talvorn {

unsigned GetBookModeNameId(BookMode mode)
{
    // The range test comes before the cast, so a negative mode cannot wrap; mode 2 gives 245.
    return mode >= kBookModeBestMove && mode <= kBookModeOff ? 243u + static_cast<unsigned>(mode) : 0u;
}

const BookWeightTable kBookWeightTableA = {
    5,
    {2.0, 0.3, 0.0, 0.15, 0.35, 0.5, 0.75, 1.0, 1.25, 0.0, 1.1, 0.0, 0.0, 0.0, 0.0, 1.2, 1.5},
};

const BookWeightTable kBookWeightTableB = {
    2,
    {0.7, 0.3, 0.0, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 0.5, 1.0, 0.0, 0.0, 0.0, 0.8, 1.2, 1.5},
};

const BookWeightTable kBookWeightTableC = {
    1,
    {0.5, 0.25, 0.0, 0.35, 0.5, 0.7, 0.9, 1.0, 1.15, 0.8, 1.0, 0.0, 0.05, 1.0, 1.0, 1.2, 1.5},
};

const BookWeightTable kBookWeightTableD = {};

const BookWeightTable* FindBookWeightTable(BookMode mode)
{
    switch (mode) {
    case kBookModeBestMove:
    case kBookModeTournament:
    case kBookModeOff: return &kBookWeightTableA;
    case kBookModeBlitz: return &kBookWeightTableB;
    case kBookModeGambit: return &kBookWeightTableC;
    // This mode gets a real table of zeros, which callers can tell from the null of an unknown
    // mode.
    case kBookModeRandom: return &kBookWeightTableD;
    default: return nullptr;
    }
}

} // namespace talvorn
