#pragma once
// The texts of the native database's text records. A text record's offset
// points into the game data file at a tagged text: the marker 0x80, the
// tagged text's length (24-bit big-endian, counted from the marker), the
// type (16-bit machine order; 3 is the current form, 1 and 2 an older one the
// program does not read), the title as a language-tagged string list and the
// document as a multilingual text block with 4-byte lengths.

#include "databases/GameDatabase.h"

#include <cstdint>
#include <vector>

namespace talvorn {

constexpr uint8_t kTaggedTextMarker = 0x80;
constexpr int kTaggedTextType = 3;
constexpr size_t kTaggedTextHeadSize = 6;
constexpr uint32_t kMaxTaggedTextLength = 0xFFFFFF;

// The tagged text (type 3) of a text in the given language. A title that
// would not read back as given, or a text past the 24-bit length, is refused
// with CInvalidArgException.
std::vector<uint8_t> EncodeTaggedText(const CDatabaseText& text, int language);

} // namespace talvorn
