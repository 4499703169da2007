#pragma once
// Reads the games of a native family in number order straight from its
// header ("krh") and game data ("krg") files, through handles of its own
// and without the database object, so that several threads can read parts
// of one family at once. Each record's stored form is hashed as it is read
// (for a game, its game data record as far as the game's slot allows), so
// that a writer can tell later whether the games it read are still the ones
// stored: the sum of the records' GameFingerprint values is the same
// exactly when they are (see PositionIndexStamp.h).

#include "core/chess/Game.h"
#include "databases/native/NativeDataFile.h"
#include "databases/native/NativeHeaderFile.h"
#include "databases/native/ReadAheadFile.h"

#include <cstdint>
#include <functional>
#include <string>

namespace talvorn {

class CNativeGameScan {
public:
    // Opens the files read-only as they are now; CFileException when they
    // cannot be opened or their headers make no sense.
    explicit CNativeGameScan(const std::wstring& headerPath);

    int GetGameCount() const { return m_headers.GetGameCount(); }

    // Reads the records of [begin, end) (as far as the family has them) and
    // returns the sum of their fingerprints. With use, decodes each game
    // record and calls use(number, game) for each game whose moves can be
    // read, as far as they can (the database's search reads them so too),
    // the nodes holding the moves alone (no move data, see
    // CGameMoveCoder); text records and games that cannot be read are
    // passed over.
    uint64_t Scan(int begin, int end, const std::function<void(int, const CGame&)>& use);

private:
    // The game's share of the fingerprint; reads its record through m_data.
    uint64_t HashGameRecord(const NativeRecord& record, int64_t slotLength);

    CNativeHeaderFile m_headers;
    CReadAheadFile m_dataStream;
    CNativeDataFile m_data;
    std::vector<uint8_t> m_bytes;
};

} // namespace talvorn
