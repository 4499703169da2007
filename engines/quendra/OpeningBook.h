// The engine's own opening book: a file of 8-byte entries sorted by position
// key, never loaded whole. A lookup binary-searches the file one entry at a
// time and then reads a window of at most 60 entries into a 480-byte buffer
// from the host; the book move is chosen among the window's entries of the
// position by one of eight styles on the engine's random generator.
//
// File: a signed 32-bit little-endian entry count N, then N entries:
//   key   (32 bits) hash word 0, bit 0 = 1 when White is to move
//   move  (16 bits) bits 0-5 to, 6-11 from, 12-14 weight class 0..7
//   check (16 bits) bits 8-15 = bits 8-15 of hash word 1; bits 0-4 learned
//                   weight; bits 5-6 weight reduction (shift 0, 2, 4, 6);
//                   bit 7 doubles the weight
#pragma once

#include <cstdint>

#include "engines/quendra/EngineTypes.h"
#include "engines/quendra/Variant.h"

namespace quendra {

inline constexpr const char* kBookFileName = kRules.bookFileName;
inline constexpr int kBookEntryBytes = 8;
inline constexpr int kBookWindowEntries = 60;
inline constexpr int kBookBufferBytes = kBookWindowEntries * kBookEntryBytes;
inline constexpr uint32_t kSearchOptionBookPresent = 1u << 16;
inline constexpr uint32_t kSearchOptionBookStyleMask = 0xE0;
// The style a new engine plays its book in (128), and that "OwnBook" turns back on.
inline constexpr uint32_t kDefaultBookStyle = 4u << 5;
// The end-of-book marker's "none".
inline constexpr int kNoBookEnd = -100;
// The game goes this many plies past the last book hit before the book is
// no longer asked.
inline constexpr int kBookReturnPlies = 8;

struct QcsBookEntry {
    uint32_t key;
    uint16_t move;
    uint16_t check;
};

// The book key and check byte of the engine board's position.
uint32_t BookKeyOfPosition(int side);
uint8_t BookCheckByteOfPosition();

// Opens `name` in the engine folder; OpenBookPath takes a full path. 1 with
// the book-present bit set, or 0 with no entries and the bit clear.
int OpenBookFile(const char* name);
int OpenBookPath(const char* path);
// Number of entries the open book holds (0 without a book).
int32_t BookEntryCount();

// Reads up to `count` entries from index `first` into the book buffer (fewer
// at the end of the file); returns how many were read.
int ReadBookEntries(int32_t first, int count);
// 1 with the index and buffer position of the first entry of the key within
// the window read around it; else 0 with the insertion point in *index.
int FindBookPosition(uint32_t key, int32_t* index, const QcsBookEntry** entry);
// The book move for the engine board among `moves` (the legal root moves),
// with bit 15 set when it gives check; 0 when the book has none. Sets bit 15
// of the chosen entry in `moves` too.
EngineMove ProbeOpeningBook(int side, uint32_t searchOptions, EngineMove* moves, int count);
// Whether the engine plays from its book: off is book style 0, on the
// default style.
void SetOwnBook(bool on);

int AllocateBookBuffer();
void FreeBookBuffer();
// Closes the book and the engine's other open files.
void CloseEngineFiles();

// End-of-book marker: set-up resets it; the search start sets it two plies
// back when unset and remembers where the book was left; a recorded book move
// replayed by a move list moves it to its ply.
void ResetBookEnd();
void MarkBookLeftAtSearchStart();
void ReplayBookMarker(int ply, bool bookMove);
int BookEndPly();

} // namespace quendra
