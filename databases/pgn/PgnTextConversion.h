#pragma once
// A PGN file in a single-byte code page that is to take a game with letters
// the page lacks is rewritten in UTF-8 as a whole, so that it keeps every
// letter of every game: its text decoded in its code page and written again
// in UTF-8, with the game's bytes spliced in, through a
// new file renamed over the old one (the old file stays whole until the
// rename, the new one is whole after it). A file with another name (a hard
// link) would be split in two by the rename and is refused. The new file
// has no byte-order mark: valid UTF-8 without one is read as UTF-8.

#include "platform/Exception.h"
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace talvorn {

// The conversion was refused or failed: the file is as it was and the game
// was not written. The cause and system error are those of the failure.
class CPgnConversionException : public CFileException {
public:
    CPgnConversionException(const CFileException& failure, std::wstring path, unsigned codePage, bool otherName);
    std::wstring GetMessageText() const override;

private:
    std::wstring m_reason;
    unsigned m_codePage;
    bool m_otherName;
};

// Replaces the file at path (open as `file`, its text in the single-byte
// codePage from textOffset on) by its UTF-8 form in which the bytes
// [offset, offset + oldLength) are replaced by `utf8`. The new file may not
// reach maxLength. Failures raise CPgnConversionException.
void ConvertPgnFileToUtf8(const std::wstring& path, CFile& file, unsigned codePage, uint64_t textOffset,
                          uint64_t offset, uint64_t oldLength, std::string_view utf8, uint64_t maxLength);

} // namespace talvorn
