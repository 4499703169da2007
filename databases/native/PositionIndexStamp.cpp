/*
 * Turns the coverage record of a position index into 40 checksummed bytes and back, and makes the
 * hashes that go into it. Encoding writes the fields first and the checksum over them last;
 * decoding gives out no field until magic, version and checksum all agree. The stamp and the state
 * of the games' files share the 32-bit byte checksum, while game fingerprints and stored bytes go
 * through a 64-bit mixer.
 */
#include "databases/native/PositionIndexStamp.h"

#include "core/util/BinaryStream.h"
#include "core/util/PathHelpers.h"
#include "databases/native/BigEndianBytes.h"
#include "platform/Utf8.h"

#include <cstring>
#include <sys/stat.h>

namespace talvorn {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'P', 'X'};
constexpr uint32_t kVersion = 1;
// 36: both the number of bytes the checksum covers and the offset at which it is stored.
constexpr size_t kChecked = kPositionStampSize - 4;

void Put64(uint8_t* bytes, uint64_t value)
{
    PutBigEndian(bytes, static_cast<uint32_t>(value >> 32), 4);
    PutBigEndian(bytes + 4, static_cast<uint32_t>(value), 4);
}

uint64_t Get64(const uint8_t* bytes) { return uint64_t{GetBigEndian(bytes, 4)} << 32 | GetBigEndian(bytes + 4, 4); }

// Each step can be undone (an addition, shifts folded in, odd multipliers), so two different
// inputs never mix to the same value; overflow just wraps.
uint64_t Mix(uint64_t value)
{
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

} // namespace

void EncodePositionStamp(const PositionIndexStamp& stamp, uint8_t bytes[kPositionStampSize])
{
    std::memcpy(bytes, kMagic, 4);
    PutBigEndian(bytes + 4, kVersion, 2);
    PutBigEndian(bytes + 6, static_cast<uint32_t>(stamp.plies), 2);
    PutBigEndian(bytes + 8, stamp.keyGames, 4);
    PutBigEndian(bytes + 12, stamp.games, 4);
    Put64(bytes + 16, stamp.fingerprint);
    Put64(bytes + 24, stamp.keySet);
    PutBigEndian(bytes + 32, stamp.gameFiles, 4);
    PutBigEndian(bytes + kChecked, PositionIndexChecksum(bytes, kChecked), 4);
}

std::optional<PositionIndexStamp> DecodePositionStamp(const uint8_t bytes[kPositionStampSize])
{
    if (std::memcmp(bytes, kMagic, 4) != 0 || GetBigEndian(bytes + 4, 2) != kVersion ||
        GetBigEndian(bytes + kChecked, 4) != PositionIndexChecksum(bytes, kChecked))
        return std::nullopt;
    PositionIndexStamp stamp;
    stamp.plies = static_cast<int>(GetBigEndian(bytes + 6, 2));
    stamp.keyGames = GetBigEndian(bytes + 8, 4);
    stamp.games = GetBigEndian(bytes + 12, 4);
    stamp.fingerprint = Get64(bytes + 16);
    stamp.keySet = Get64(bytes + 24);
    stamp.gameFiles = GetBigEndian(bytes + 32, 4);
    return stamp;
}

std::optional<PositionIndexStamp> ReadPositionStamp(CFile& keyTable)
{
    uint8_t header[kStampedFirstRecord] = {};
    keyTable.SeekToBegin();
    // A file that is too short, or whose records start anywhere but at 56, has no room set apart
    // for a stamp; the check keeps key records from being decoded as one.
    if (ReadExact(keyTable, header, sizeof header) != sizeof header || GetBigEndian(header, 4) != kStampedFirstRecord)
        return std::nullopt;
    return DecodePositionStamp(header + kPositionStampOffset);
}

uint32_t GameFilesStamp(const std::wstring& headerPath, const std::wstring& gameDataPath)
{
    uint8_t fields[48] = {};
    size_t at = 0;
    // Each file fills 24 bytes: length, seconds, nanoseconds. The header file takes bytes 0 to 23,
    // the game data 24 to 47, so swapping the two paths changes the hash.
    for (const std::wstring* path : {&headerPath, &gameDataPath}) {
        struct stat info { };
        if (::stat(WideToUtf8(NativePath(*path)).c_str(), &info) != 0) return 0;
        Put64(fields + at, static_cast<uint64_t>(info.st_size));
        Put64(fields + at + 8, static_cast<uint64_t>(info.st_mtim.tv_sec));
        Put64(fields + at + 16, static_cast<uint64_t>(info.st_mtim.tv_nsec));
        at += 24;
    }
    const uint32_t hash = PositionIndexChecksum(fields, sizeof fields);
    // 0 is kept for files that could not be looked at, so a real hash of 0 is moved to 1.
    return hash == 0 ? 1 : hash;
}

uint32_t PositionIndexChecksum(const uint8_t* bytes, size_t count)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < count; ++i)
        hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

uint64_t GameFingerprint(int number, uint64_t storedHash)
{
    // The number is mixed before it meets the hash, so that neighbouring numbers do not differ in
    // just a few low bits. For one number, different stored hashes give different shares.
    return Mix(storedHash ^ Mix(static_cast<uint64_t>(static_cast<uint32_t>(number))));
}

uint64_t HashStoredBytes(const uint8_t* bytes, size_t count, uint64_t seed)
{
    // Eight bytes at a time, then the rest and the count.
    uint64_t hash = Mix(seed ^ count);
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        // Built by shifts, lowest byte first, so the hash is the same on machines of either byte
        // order.
        for (size_t byte = 0; byte < 8; ++byte)
            word |= uint64_t{bytes[i + byte]} << (8 * byte);
        hash = Mix(hash ^ word);
    }
    // With 11 bytes, one word is mixed above and bytes 8 to 10 land here at shifts 0, 8 and 16.
    // Trailing zeros leave the tail as it is; the count mixed in at the start tells such inputs
    // apart.
    uint64_t tail = 0;
    for (size_t shift = 0; i < count; ++i, shift += 8)
        tail |= uint64_t{bytes[i]} << shift;
    return Mix(hash ^ tail);
}

} // namespace talvorn
