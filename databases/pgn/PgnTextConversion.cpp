/*
 * Turns an open single-byte PGN file into a UTF-8 one through an atomic replacement, streaming the
 * text in chunks around the spliced bytes. The link check comes first and outside the try block,
 * so its exception keeps the hard-link wording. A CFileException raised while the new file is
 * built is wrapped with the code page and its reason, from which the message is put together.
 */
#include "databases/pgn/PgnTextConversion.h"

#include "core/util/CodePage.h"
#include "core/util/PathHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace talvorn {

namespace {

std::wstring ReasonOf(const CFileException& failure)
{
    std::wstring reason = failure.GetReasonText();
    return reason.empty() ? failure.GetMessageText() : reason;
}

constexpr size_t kConvertChunk = 1 << 16;

// Copies count bytes of from, starting at offset, decoded in a single-byte
// code page, to `to` in UTF-8. A single-byte page decodes byte by byte, so
// any chunk boundary is a character boundary.
void CopyInUtf8(CFile& from, uint64_t offset, uint64_t count, unsigned codePage, CFile& to)
{
    // Sizes the source side only: the UTF-8 form of a chunk can be longer than the chunk.
    std::string buffer(kConvertChunk, '\0');
    from.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    while (count > 0) {
        // The last part is what is left: 70,000 bytes are copied as 65,536 and then 4,464.
        const size_t part = static_cast<size_t>(std::min<uint64_t>(count, buffer.size()));
        // A short read would silently drop games from the new file, so it fails the whole
        // replacement.
        if (from.Read(buffer.data(), part) != part)
            throw CFileException(CFileException::endOfFile, 0, from.GetFilePath());
        const std::string utf8 = WideToUtf8(CodePageToWide(std::string_view(buffer.data(), part), codePage));
        to.Write(utf8.data(), utf8.size());
        count -= part;
    }
}

// Throws CPgnConversionException when the open file has more than one name.
void RefuseConversionOfLinkedFile(const CFile& file, const std::wstring& path, unsigned codePage)
{
    struct stat info { };
    if (::fstat(file.Descriptor(), &info) == 0 && info.st_nlink > 1)
        throw CPgnConversionException(CFileException(CFileException::accessDenied, EMLINK, path), path, codePage, true);
}

} // namespace

CPgnConversionException::CPgnConversionException(const CFileException& failure, std::wstring path, unsigned codePage,
                                                 bool otherName)
    : CFileException(failure.m_cause, failure.m_osError, std::move(path)),
      m_reason(otherName ? std::wstring() : ReasonOf(failure)), m_codePage(codePage), m_otherName(otherName)
{ }

std::wstring CPgnConversionException::GetMessageText() const
{
    const std::wstring name = GetFileNamePart(m_fileName);
    std::wstring text =
        name + L" holds its games in " + DescribeCodePage(m_codePage) + L", which lacks letters of this game, and ";
    if (m_otherName)
        text += L"it has another name (a hard link): it cannot be rewritten in UTF-8, which keeps them, without "
                L"splitting it in two.";
    else
        text += L"it could not be rewritten in UTF-8, which keeps them (" + m_reason + L").";
    return text + L" " + name + L" is unchanged, and the game was not written.";
}

void ConvertPgnFileToUtf8(const std::wstring& path, CFile& file, unsigned codePage, uint64_t textOffset,
                          uint64_t offset, uint64_t oldLength, std::string_view utf8, uint64_t maxLength)
{
    RefuseConversionOfLinkedFile(file, path, codePage);
    const uint64_t length = file.GetLength();
    try {
        ReplaceFileAtomically(path, [&](CFile& target) {
            // With textOffset 3, offset 100, oldLength 20 and a length of 500, this copies 97
            // bytes, then the game, then the 380 bytes from 120 on. For an append, offset is the
            // length and oldLength 0, so the second copy takes nothing.
            CopyInUtf8(file, textOffset, offset - textOffset, codePage, target);
            target.Write(utf8.data(), utf8.size());
            CopyInUtf8(file, offset + oldLength, length - offset - oldLength, codePage, target);
            // Measured on the finished file, because the growth in UTF-8 is known only after
            // decoding.
            if (target.GetLength() >= maxLength) throw CFileException(CFileException::invalidFile, EFBIG, path);
        });
    } catch (const CFileException& failure) {
        throw CPgnConversionException(failure, path, codePage, false);
    }
}

} // namespace talvorn
