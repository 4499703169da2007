/*
 * Looks up the current position in a book file sorted by key and picks one of its moves by
 * weighted chance. The file is not loaded whole: entries pass through one buffer in g_book, so
 * each read replaces the previous window. The buffer must be allocated and a book opened before a
 * lookup can find anything. A marker in g_time records where the game left the book, which limits
 * how long probing goes on afterwards and can be rebuilt when moves are replayed.
 */
#include "engines/quendra/OpeningBook.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engines/quendra/EngineBoard.h"
#include "engines/quendra/EngineFiles.h"
#include "engines/quendra/EngineState.h"
#include "engines/quendra/GameRecord.h"
#include "engines/quendra/MakeMove.h"
#include "engines/quendra/MoveOrdering.h"
#include "engines/quendra/Search.h"
#include "engines/quendra/TimeManagement.h"

namespace quendra {

namespace {

struct BookState {
    int fd = -1;
    int32_t entryCount = 0;
    uint8_t* buffer = nullptr;
    // The entries the buffer holds.
    int windowCount = 0;
    // Buffer slot of the last lookup's first entry of its key.
    int hitSlot = 0;
    QcsBookEntry found{};
    // Hash words of the position where the book was left.
    uint32_t leftKey[2] = {0, 0};
};

BookState g_book;

// The top byte is made unsigned before the shift, as a value of 0x80 or more would not fit a
// signed int.
uint32_t ReadLittle32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t ReadLittle16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

QcsBookEntry EntryAt(int slot)
{
    const uint8_t* p = g_book.buffer + slot * kBookEntryBytes;
    return {ReadLittle32(p), ReadLittle16(p + 4), ReadLittle16(p + 6)};
}

size_t ReadAt(void* target, size_t size, int64_t offset) { return ReadFileAt(g_book.fd, target, size, offset); }

// The buffer stays allocated for the next book, but its window is emptied so that no entry of the
// old file is used.
void CloseBook()
{
    if (g_book.fd >= 0) ::close(g_book.fd);
    g_book.fd = -1;
    g_book.entryCount = 0;
    g_book.windowCount = 0;
    g_engine.searchOptions &= ~kSearchOptionBookPresent;
}

// The score of an entry of learned weight or class weight `w` by book style;
// 0 when the entry is no candidate.
int64_t EntryScore(uint32_t style, int w, uint16_t check, bool learnedWeights)
{
    const int c = w / 4;
    if constexpr (kVariant121) {
        // 12.1 leaves out the lower classes in every style and weighs the
        // rest by its own random factors; only style 128 is shared. The
        // factors take the generator's high bits: its low bits repeat every
        // few draws, which would fix the choice between two entries.
        switch (style) {
        case 32: {
            if (c < 1) return 0;
            const uint32_t r1 = NextRandom();
            const uint32_t r2 = NextRandom();
            return ((r1 >> 28) + w) * static_cast<int64_t>((r2 >> 25) + 1);
        }
        case 64: return c >= 2 ? ((NextRandom() >> 24) + 1) * static_cast<int64_t>(w) : 0;
        case 128: break;
        default: return c >= 3 ? ((NextRandom() >> 29) + 1) * static_cast<int64_t>(w) : 0;
        }
    }
    switch (style) {
    case 128: {
        if (c < 3) return 0;
        // The weight doubles from class to class and rises evenly between: w = 12 gives 4 * 8 *
        // 256 = 8192, w = 13 gives 4 * (2 + 8) * 256 = 10240, and w = 16 gives 16384.
        int64_t base = 4 * (((w % 4) << c) / 4 + (1 << c)) * 256;
        if (learnedWeights) {
            if (check & 0x80) base *= 2;
            // Bits 5 and 6 of the check word divide the weight by 1, 4, 16 or 64.
            base >>= 2 * ((check >> 5) & 3);
        }
        return (1 + (NextRandom() % 64)) * base;
    }
    case 96: return c >= 2 ? (1 + (NextRandom() % 64)) * static_cast<int64_t>(w) : 0;
    case 64:
        if (w < 4) return 0;
        return (1 + (NextRandom() % 256)) * static_cast<int64_t>(c == 1 ? w + 22 : c == 2 ? w + 20 : w);
    default: {
        // Two statements fix the order of the draws, which one expression would leave open.
        const uint32_t r1 = NextRandom();
        const uint32_t r2 = NextRandom();
        return ((r1 % 16) + w) * static_cast<int64_t>((r2 % 128) + 1);
    }
    }
}

} // namespace

// Bit 0 of the hash word gives way to the side, so side 0 sets it and side 1 clears it.
uint32_t BookKeyOfPosition(int side) { return (g_board.hashKey[0] & ~1u) | static_cast<uint32_t>(1 - side); }

uint8_t BookCheckByteOfPosition() { return static_cast<uint8_t>(g_board.hashKey[1] >> 8); }

int OpenBookFile(const char* name) { return OpenBookPath((EngineFolder() + name).c_str()); }

int OpenBookPath(const char* path)
{
    // Closing first means that a failed open leaves no book rather than the old one.
    CloseBook();
    int64_t size = 0;
    const int fd = OpenRegularFile(path, &size);
    if (fd < 0) return 0;
    if (size < 4) {
        ::close(fd);
        return 0;
    }
    g_book.fd = fd;
    uint8_t head[4];
    if (ReadAt(head, 4, 0) != 4) {
        CloseBook();
        return 0;
    }
    // The count is trusted only as far as the file holds entries; a negative
    // count finds nothing.
    const int64_t stored = static_cast<int32_t>(ReadLittle32(head));
    const int64_t fits = (size - 4) / kBookEntryBytes;
    g_book.entryCount = static_cast<int32_t>(std::clamp<int64_t>(stored, 0, std::min<int64_t>(fits, INT32_MAX)));
    g_engine.searchOptions |= kSearchOptionBookPresent;
    return 1;
}

int32_t BookEntryCount() { return g_book.entryCount; }

int ReadBookEntries(int32_t first, int count)
{
    // The window is emptied before the tests, so a refused or failed read leaves no stale entries.
    // An incomplete last entry is dropped by the division below.
    g_book.windowCount = 0;
    if (g_book.fd < 0 || !g_book.buffer || first < 0 || first >= g_book.entryCount) return 0;
    count = static_cast<int>(std::min<int64_t>({count, kBookWindowEntries, int64_t(g_book.entryCount) - first}));
    if (count <= 0) return 0;
    const int64_t offset = 4 + static_cast<int64_t>(first) * kBookEntryBytes;
    const size_t got = ReadAt(g_book.buffer, static_cast<size_t>(count) * kBookEntryBytes, offset);
    g_book.windowCount = static_cast<int>(got / kBookEntryBytes);
    return g_book.windowCount;
}

int FindBookPosition(uint32_t key, int32_t* index, const QcsBookEntry** entry)
{
    // `high` starts one past the last entry so that a key above all others ends at entryCount. On
    // a miss `low` is the place where the key would go: with keys 10, 20, 30 and a search for 25,
    // the probes at 1 and 2 leave it at 2. A failed read also ends as a miss.
    int64_t low = 0, high = g_book.entryCount;
    int64_t mid = 0;
    bool hit = false;
    while (low <= high) {
        mid = low + (high - low) / 2;
        if (mid == g_book.entryCount || ReadBookEntries(static_cast<int32_t>(mid), 1) != 1) break;
        const uint32_t probed = EntryAt(0).key;
        if (probed == key) {
            hit = true;
            break;
        }
        if (key < probed)
            high = mid - 1;
        else
            low = mid + 1;
    }
    if (!hit) {
        if (index) *index = static_cast<int32_t>(low);
        return 0;
    }
    const int32_t start = static_cast<int32_t>(std::max<int64_t>(0, mid - kBookWindowEntries / 2));
    const int read = ReadBookEntries(start, kBookWindowEntries);
    int slot = static_cast<int>(mid - start);
    if (slot >= read) {
        if (index) *index = static_cast<int32_t>(mid);
        return 0;
    }
    // The search may hit anywhere in a run of equal keys, so this walks back to its first entry,
    // as far as the window reaches.
    while (slot > 0 && EntryAt(slot - 1).key == key)
        --slot;
    g_book.found = EntryAt(slot);
    g_book.hitSlot = slot;
    if (index) *index = start + slot;
    if (entry) *entry = &g_book.found;
    return 1;
}

void SetOwnBook(bool on)
{
    // Only the style bits change. Style 0 means off, as ProbeOpeningBook returns at once for it.
    g_engine.searchOptions = (g_engine.searchOptions & ~kSearchOptionBookStyleMask) | (on ? kDefaultBookStyle : 0);
}

EngineMove ProbeOpeningBook(int side, uint32_t searchOptions, EngineMove* moves, int count)
{
    EngineBoard& b = g_board;
    const uint32_t style = searchOptions & kSearchOptionBookStyleMask;
    if (!style || !(searchOptions & kSearchOptionBookPresent) || g_book.fd < 0) return 0;
    int& marker = g_time.bookEndPly;
    if (marker != kNoBookEnd && b.plyCount > marker + kBookReturnPlies) return 0;
    const uint32_t key = BookKeyOfPosition(side);
    int32_t index = 0;
    if (!FindBookPosition(key, &index, nullptr)) return 0;
    // The marker moves as soon as the key is found, even if no entry then yields a usable move.
    if (b.plyCount > marker) marker = b.plyCount;

    const int first = g_book.hitSlot;
    const uint8_t checkByte = BookCheckByteOfPosition();
    const bool learnedWeights = (g_engine.engineFlags & kFlagLearnedBookWeights) != 0;
    // CountRepetitions maps game plies to stack entries through rootGamePly, so both steps must
    // come before the first trial move.
    LoadRootPly();
    g_search.rootGamePly = b.plyCount;
    int64_t bestScore = 0;
    int best = -1;
    for (int slot = first; slot < g_book.windowCount; ++slot) {
        const QcsBookEntry e = EntryAt(slot);
        if (e.key != key) break;
        // The check byte comes from the other hash word and weeds out a different position that
        // shares the key.
        if ((e.check >> 8) != checkByte) continue;
        int i = 0;
        while (i < count && (moves[i] & 0xFFF) != (e.move & 0xFFF))
            ++i;
        if (i == count) continue;
        const EngineMove move = static_cast<EngineMove>(moves[i] & ~kMoveGivesCheckBit);
        MakeMove(move);
        // After the trial move, a check on the mover's own king means the move was illegal. A move
        // that repeats an earlier position is passed over as well.
        const bool unusable = KingInCheck(side) || CountRepetitions() != 0;
        const bool givesCheck = KingInCheck(Enemy(side));
        UnmakeMove();
        if (unusable) continue;
        if (givesCheck) moves[i] |= kMoveGivesCheckBit;
        // Learned weights run from 0 to 31; class weights are multiples of 4 from 0 to 28, so w /
        // 4 in EntryScore gives the class back.
        const int w = learnedWeights ? (e.check & 31) : 4 * ((e.move >> 12) & 7);
        const int64_t score = EntryScore(style, w, e.check, learnedWeights);
        // Starting from 0, the strict comparison shuts out entries scored 0 and keeps the earlier
        // of two equals.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return best < 0 ? 0 : moves[best];
}

int AllocateBookBuffer()
{
    if (!g_book.buffer) g_book.buffer = static_cast<uint8_t*>(HostAllocateZeroed(1, kBookBufferBytes));
    return g_book.buffer ? 1 : 0;
}

void FreeBookBuffer()
{
    // The open file stays open, but with a null buffer ReadBookEntries returns 0 and lookups miss.
    HostFree(g_book.buffer);
    g_book.buffer = nullptr;
    g_book.windowCount = 0;
}

void CloseEngineFiles() { CloseBook(); }

void ResetBookEnd() { g_time.bookEndPly = kNoBookEnd; }

void MarkBookLeftAtSearchStart()
{
    // Only the first search out of book sets the mark; later ones must not move it.
    if (g_time.bookEndPly != kNoBookEnd) return;
    g_time.bookEndPly = g_board.plyCount - 2;
    g_book.leftKey[0] = g_board.hashKey[0];
    g_book.leftKey[1] = g_board.hashKey[1];
}

void ReplayBookMarker(int ply, bool bookMove)
{
    // The stored hash words recognise the position where the book was left. If that was at ply 20
    // the marker was 18, and replaying to ply 20 with the same words restores 18.
    if (bookMove)
        g_time.bookEndPly = ply;
    else if (g_board.hashKey[0] == g_book.leftKey[0] && g_board.hashKey[1] == g_book.leftKey[1])
        g_time.bookEndPly = ply - 2;
}

int BookEndPly() { return g_time.bookEndPly; }

} // namespace quendra
