#pragma once
// A game encoded for the native database ahead of its append: every part of
// its stored form that does not depend on where it lands (its number, its
// offsets, the slots of its names). Preparing reads and writes no file, so
// import threads prepare games side by side while one thread appends them in
// order, looking up their names and numbering them.

#include "databases/native/NameRecords.h"
#include "databases/native/NativeHeaderFile.h"
#include "databases/native/SearchBooster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

// The name file keys of a header, in the order they are looked up.
struct NativeHeaderNames {
    PlayerRecord white;
    PlayerRecord black;
    TournamentRecord tournament;
    std::optional<TeamRecord> whiteTeam; // none for a team without a name
    std::optional<TeamRecord> blackTeam;
};

struct NativePreparedGame {
    // The header's values and the content flags; names and offsets unset.
    NativeRecord record;
    NativeHeaderNames names;
    std::vector<uint8_t> gameData; // the whole game data record
    bool wantsAnnotationBlock = false;
    std::vector<uint8_t> annotationRecords; // the block's records without its block record
    uint32_t annotationCount = 0;
    std::optional<BoosterSignature> signature;
    NativeTextChanges textChanges;
    // What the native form does not keep of the game's comments, symbols and
    // start position as given, a sentence each (DescribeNativeGameChanges).
    std::vector<std::wstring> notes;
    // The players, to name the game by, when there are notes.
    std::wstring white;
    std::wstring black;
};

} // namespace talvorn
