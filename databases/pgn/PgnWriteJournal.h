#pragma once
// What a writer of a PGN file puts beside it ("<file>.undo", beside the
// file itself: a link given as the database is followed once, when it is
// opened, and the file is named by its own name from then on) before it appends to the file or writes over its
// bytes, so that a writer killed or a power cut part way leaves the file as
// it was or as the write leaves it: the file's length and game count before
// the write and, for a write in place, the bytes it writes over. The journal
// is on the device, its name flushed, before the first change; the file and
// its index are flushed before the journal goes, and that is the commit.
// The next open that holds the file's write lock and may write the file
// puts the bytes back and cuts the file to its old length; a reader (or a
// writer while another is at work) reads the file up to the old length.
// A write that replaces the whole file by a new one needs no journal: the
// rename is its commit.

#include <cstdint>
#include <optional>
#include <string>

namespace talvorn {

struct PgnWriteJournal {
    enum class Kind { Import, Save, Replace };
    Kind kind = Kind::Save;
    uint64_t length = 0;
    int games = 0;
    // An import: its games kept before this journal began (its first games
    // were stored with a rewrite of the file in UTF-8).
    int kept = 0;
    // A replace: the game, and where its old bytes were.
    int game = -1;
    uint64_t offset = 0;
    std::string oldBytes;
};

std::wstring PgnWriteJournalPath(const std::wstring& pgnPath);
// Writes the journal beside the file, whole, on the device with its name.
void WritePgnWriteJournal(const std::wstring& pgnPath, const PgnWriteJournal& journal);
// The journal that stands, or none. One that is not whole or makes no sense
// raises CDamagedFileException naming it; one that no writer of the file
// could have written, or that names bytes past the file's fileLength bytes,
// CRefusedJournalException naming it and its owner.
std::optional<PgnWriteJournal> ReadPgnWriteJournal(const std::wstring& pgnPath, uint64_t fileLength);
// Removes the journal and flushes its folder: the write is committed (or
// undone).
void RemovePgnWriteJournal(const std::wstring& pgnPath);
// What became of the write a killed writer left the journal of, once undone:
// "an import into club.pgn was interrupted: none of its games were kept;
// the database is as it was before".
std::wstring DescribeUndoneWrite(const PgnWriteJournal& journal, const std::wstring& pgnPath);

} // namespace talvorn
