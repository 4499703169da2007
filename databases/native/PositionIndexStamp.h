#pragma once
// What a position index written by this program covers, kept in its key
// table ("rb0") between the 16-byte header and the first record (the header
// names where the records start, so a reader that only looks up keys passes
// over it). The index lists, for every key, every game of 0 .. games - 1
// that reaches the position; `fingerprint` sums the stored form of those
// games (see GameFingerprint), so that a writer can tell later whether any
// of them changed since, whatever program changed them. The key set was
// chosen from the first `keyGames` games: the positions they reach within
// `plies` plies. `keySet` names one writing of the key table; a journal of
// an update that did not finish belongs to the key table of the same name.
// `gameFiles` says which state of the games' files the index was made
// current for (see GameFilesStamp): an index is current while the files are
// still in that state, whatever the clock did meanwhile; 0 in stamps
// written before it was kept, whose index is judged by the files' times.
//
// Layout (big-endian, 40 bytes at offset 16): "TVPX", version 1 (16 bits),
// plies (16 bits), key games, games, fingerprint (64 bits), key set (64
// bits), game files (32 bits; written as 0 before, and passed over by
// readers that know no more), an FNV-1a checksum of the 36 bytes before
// it.

#include <cstdint>
#include <optional>
#include <string>

namespace talvorn {

class CFile;

inline constexpr uint32_t kPositionStampOffset = 16;
inline constexpr uint32_t kPositionStampSize = 40;
// Where the records of a key table with a stamp start.
inline constexpr uint32_t kStampedFirstRecord = kPositionStampOffset + kPositionStampSize;

struct PositionIndexStamp {
    int plies = 0;
    uint32_t keyGames = 0;
    uint32_t games = 0;
    uint64_t fingerprint = 0;
    uint64_t keySet = 0;
    uint32_t gameFiles = 0;
    bool operator==(const PositionIndexStamp&) const = default;
};

// The state of a family's header and game data files: a hash of their
// lengths and modification times to the nanosecond, never 0 (0 when either
// cannot be looked at). Any write of a game or its record changes it; the
// clock going back does not make it equal to an earlier one.
uint32_t GameFilesStamp(const std::wstring& headerPath, const std::wstring& gameDataPath);

void EncodePositionStamp(const PositionIndexStamp& stamp, uint8_t bytes[kPositionStampSize]);
// None when the bytes are no stamp (another program's key table, or a
// stamp cut short or damaged).
std::optional<PositionIndexStamp> DecodePositionStamp(const uint8_t bytes[kPositionStampSize]);
// The stamp of the open key table, or none.
std::optional<PositionIndexStamp> ReadPositionStamp(CFile& keyTable);

// FNV-1a (32 bits): the checksum of the stamp and of the update journal.
uint32_t PositionIndexChecksum(const uint8_t* bytes, size_t count);

// The share of game `number` in a fingerprint: the stored form's hash
// (storedHash, see HashStoredGame) mixed with the number, so that the same
// games in another order sum to another value.
uint64_t GameFingerprint(int number, uint64_t storedHash);
// A hash of bytes that never changes between versions of the program.
uint64_t HashStoredBytes(const uint8_t* bytes, size_t count, uint64_t seed);

} // namespace talvorn
