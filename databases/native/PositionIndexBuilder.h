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
//
// Neither writer holds the database's write lock while it reads the games:
// other writers (a window saving a game) go on meanwhile. The index is
// made current under the lock in a short last step that first checks, by
// the games' fingerprints (see PositionIndexStamp.h), that every game read
// is still the one stored, and lists the games appended meanwhile. Memory
// stays bounded whatever the family's size: the positions are sorted on
// disk beside the index (see PositionRecordSort.h). One writer of the index
// at a time: they meet on a lock of the key table's own.

#include <chrono>
#include <string>

namespace talvorn {

struct PositionIndexCounts {
    int games = 0;     // games the index lists
    int positions = 0; // positions in the key table
    int chains = 0;    // lists stored as chains (three games or more)
    int added = 0;     // games added to the lists in place (an update)
    bool rebuilt = false;
};

// The plies the tools index unless told otherwise.
constexpr int kDefaultIndexPlies = 20;

// How long the index's writer waits for another one unless told: it runs
// after an import or on its own. A writer in front of a user waits less and
// says so (see dbtool and dbindex).
inline constexpr std::chrono::milliseconds kPositionIndexLockWait{std::chrono::minutes(30)};

// Writes the files anew from every game of the database whose header file
// is headerPath. Each is written beside the old one and renamed over it; a
// failure or a kill leaves the old index or none (never one that lists the
// wrong games). The games are read on `threads` threads (0: as many as the
// database's size and the machine's cores make worthwhile, at most 8); the
// files do not depend on it. Throws CFileException when the database cannot
// be read or a file cannot be written, CFileBusyException when another
// writer keeps the lock past a generous wait.
// indexLockWait: how long to wait for another writer of the index.
PositionIndexCounts WritePositionIndex(const std::wstring& headerPath, int plies, int threads = 0,
                                       std::chrono::milliseconds indexLockWait = kPositionIndexLockWait);

// After games were appended: lists them in the index that this program
// wrote, in place, at a cost that follows the games added (their positions
// that no key holds stay with the search's replay). Writes the files anew
// (as WritePositionIndex, with the index's plies) when there is no such
// index, when games it lists changed since, or when the family has more
// than doubled since its keys were chosen. Failures as WritePositionIndex:
// an update that fails or is killed leaves the index as it stood.
PositionIndexCounts UpdatePositionIndex(const std::wstring& headerPath, int threads = 0,
                                        std::chrono::milliseconds indexLockWait = kPositionIndexLockWait);

} // namespace talvorn
