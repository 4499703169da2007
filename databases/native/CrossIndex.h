#pragma once
// The cross index of the native database: per name record (players,
// tournaments, teams, sources, annotators) a chain of ascending game numbers,
// the chains' (first, last) pairs in the slot table "cit", their blocks in
// the chain file "cib".

#include "core/util/ProgressSink.h"
#include "databases/native/BlockFile.h"
#include "databases/native/IndexFiles.h"
#include "databases/native/NativeHeaderFile.h"
#include "databases/native/RecordPredicate.h"

#include <vector>

namespace talvorn {

enum CrossIndexKind : int {
    kCrossPlayers = 0,
    kCrossTournaments = 1,
    kCrossTeams = 2,
    kCrossSources = 3,
    kCrossAnnotators = 4,
};

// The number of name records of each kind (players, tournaments, teams,
// sources, annotators): a reference at or beyond it names no record and is
// left out of the index.
struct CrossIndexLimits {
    int32_t slots[kSlotPairs] = {};
    int32_t Largest() const;
};

class CCrossIndex {
public:
    CCrossIndex(CBlockFile& slotTable, CBlockFile& chainFile) : m_slots(slotTable), m_chains(chainFile) { }

    void AddToCrossIndex(int kind, int name, int game);
    void RemoveFromCrossIndex(int kind, int name, int game);
    // For a new game, the highest number.
    void AppendToCrossIndex(int kind, int name, int game);

    // Empties both files, then lists every record (deleted or not, text
    // records too) under its players, tournament, source and annotator, and
    // every game under the teams of the team index (when given). References
    // beyond the limits are skipped; the slot table ends up with a slot for
    // every name record, so that a table cut short shows (CoversNames).
    void RebuildCrossIndex(CNativeHeaderFile& headers, CTeamIndexFile* teams, const CrossIndexLimits& limits,
                           CProgressSink* progress);
    // What is wrong with the chains of players, tournaments and teams (empty
    // when nothing): each must list once, ascending, exactly the games whose
    // record (or team index pair) names it. Reads the records and each chain
    // block once (a block on two chains is damage), so it takes time and
    // memory (20 bytes a game) linear in the files. Sources and annotators
    // are filled only by a rebuild and are not checked.
    std::wstring FindChainDamage(CNativeHeaderFile& headers, CTeamIndexFile* teams, const CrossIndexLimits& limits);
    // Extends the slot table with empty slots up to the largest limit.
    void CoverNames(const CrossIndexLimits& limits);

    // Appends the games of the names' chains of one kind to out; keeps of
    // them only those in filter (sorted, when not empty) and those whose
    // record passes predicate (when given); with sort, sorts out and drops
    // repeated numbers.
    static void CollectCrossIndexGames(const std::vector<int>& names, int kind, std::vector<int>& out,
                                       CBlockFile& slotTable, CBlockFile& chainFile, CNativeHeaderFile* headers,
                                       CFunctorBase* predicate, const std::vector<int>& filter, bool sort);

private:
    void Update(int kind, int name, const SlotPair& before, const SlotPair& after);

    CBlockFile& m_slots;
    CBlockFile& m_chains;
};

} // namespace talvorn
