#pragma once
// Writes the optional read-side indexes of a native database from its games:
// the position index ("rb0" key table, "rb1" chains, "rb2" slots), the
// search booster ("krb", version 1) and the game index ("krgi"). The
// database itself never writes the position index; the tools do (dbindex,
// and dbtool at the end of an import into a native database), and tests and
// benchmarks.
//
// The key table holds every position that some game's move tree (main line
// or variation) reaches within the given number of plies of its start. Each
// such position lists every game whose tree reaches it anywhere, so that the
// index's answer is final for the positions it holds. Lists of one or two
// games are stored inline in the slot pair, longer ones as chains; the
// values fill all five pairs of a slot before the next.

#include <string>

namespace talvorn {

struct PositionIndexCounts {
    int games = 0;     // game records read
    int positions = 0; // positions in the key table
    int chains = 0;    // lists stored as chains (three games or more)
};

// The plies the tools index unless told otherwise.
constexpr int kDefaultIndexPlies = 20;

// Replaces the files of the database whose header file is headerPath (each
// written beside it first, then renamed over; on a failure the files
// written so far are removed and the old ones stay). Holds the database's
// write lock throughout, so no writer changes the games while they are
// read. The games are read on `threads` threads (0: as many as the
// database's size and the machine's cores make worthwhile, at most 8); the
// files do not depend on it. Throws CFileException when the database cannot
// be read or a file cannot be written, CFileBusyException when another
// writer keeps the lock.
PositionIndexCounts WritePositionIndex(const std::wstring& headerPath, int plies, int threads = 0);

} // namespace talvorn
