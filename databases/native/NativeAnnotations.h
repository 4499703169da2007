#pragma once
// The annotations file ("kra") of the native database: per game one block,
// a block record (move number = game number + 1, type 1, record count and
// block length) followed by every annotation of the game's tree in its
// binary record form, tagged with the number of its move.
//
// Move numbers: -1 the game start (its annotations and the header's time
// control), then the main line's nodes 0, 1, 2 ..., then the variations of
// the line's nodes from its last node back to its first, each numbered the
// same way, recursively. A training question is stored with its node's
// number + 1.

#include "core/chess/Annotation.h"
#include "core/chess/Game.h"
#include "databases/native/NativeDataFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace talvorn {

// Annotations with their move numbers (in each annotation's m_moveNumber).
using NumberedAnnotations = std::vector<std::unique_ptr<CAnnotation>>;

// The game's nodes in move-number order: node n of the numbering is nodes[n].
void NumberGameNodes(const CGame& game, std::vector<const CMoveNode*>& nodes);

// Reads the records of the block at offset (slotLength bounds it, -1: the
// file's end). A block record of another game ends the block; so do a record
// under 6 bytes and one running past the block. Unknown types are skipped. A
// comment record that follows a full one of the same move, kind and language
// continues its text.
void ReadAnnotationBlock(CNativeDataFile& file, NumberedAnnotations& out, int gameNumber, uint64_t offset,
                         int64_t slotLength);
// Reads the game's block and attaches it; nothing for offset 0.
void ReadAnnotations(CNativeDataFile& file, CGame& game, int gameNumber, uint64_t offset, int64_t slotLength);
// Moves the annotations into the game: start annotations (-1) to the root
// node (a time control replaces the header's periods), the rest to the
// node of their number; those beyond every node are dropped. Medal bits of
// the header that no node carries go to the root node.
void AttachAnnotations(CGame& game, NumberedAnnotations& annotations);
// Clones of every annotation of the game with their move numbers, ascending.
void CollectAnnotations(const CGame& game, NumberedAnnotations& out);
void ShiftTrainingMoveNumbers(NumberedAnnotations& annotations, int delta);
// Writes the game's block at offset into a slot of oldSlotLength bytes
// (kAppendSlot to append); a block that no longer fits grows its slot to its
// length + 2048. A game without stored annotations writes nothing. Returns
// the slot length in use.
uint32_t WriteAnnotations(CNativeDataFile& file, const CGame& game, int gameNumber, uint64_t offset,
                          uint32_t oldSlotLength);
// What the records of a game's annotations do not keep as the game holds
// them: comment characters outside the comment's code page (written in Latin
// letters or as their nearest text, StoredTextChars.h) and assessment
// symbols the stored form has no room for.
struct AnnotationChanges {
    int charactersAsText = 0;
    // The first few words changed, as given and as stored, and how many more.
    std::vector<std::pair<std::wstring, std::wstring>> commentWords;
    size_t moreCommentWords = 0;
    // Each symbol not kept with its move: "$3 at 12.Nf3".
    std::vector<std::wstring> symbolsNotKept;
    // Clock readings and move times given to the millisecond, kept to
    // hundredths of a second; the first as given and as stored, with its move.
    int clockReadingsCut = 0;
    std::wstring firstClockReadingCut;

    // The sentences that name them for the user; none when all is kept.
    std::vector<std::wstring> Describe() const;
};

// The two halves of WriteAnnotations: the records of the game's annotations
// (they do not depend on the game's number; returns how many), and the block
// of a game number around them, written as WriteAnnotations writes it. A
// comment longer than one record holds is written as consecutive records of
// its pieces, which ReadAnnotationBlock joins again. changes, when given,
// gets what the records do not keep.
uint32_t EncodeAnnotationRecords(const CGame& game, std::vector<uint8_t>& records,
                                 AnnotationChanges* changes = nullptr);
uint32_t WriteAnnotationBlock(CNativeDataFile& file, const std::vector<uint8_t>& records, uint32_t recordCount,
                              int gameNumber, uint64_t offset, uint32_t oldSlotLength);
// The block of a game number around its records, as WriteAnnotationBlock
// writes it.
void EncodeAnnotationBlock(const std::vector<uint8_t>& records, uint32_t recordCount, int gameNumber,
                           std::vector<uint8_t>& block);
// The slot a block of blockLength takes in a slot of oldSlotLength
// (kAppendSlot at the end of the file): the old one while it fits, else the
// block's length + 2048.
uint32_t AnnotationSlotFor(uint64_t blockLength, uint32_t oldSlotLength);
// Gives the block at offset another game number (after its game moved);
// false when no block record starts there.
bool RewriteBlockGameNumber(CNativeDataFile& file, uint64_t offset, int gameNumber);

} // namespace talvorn
