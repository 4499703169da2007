#include "core/pgn/PgnFileText.h"

#include "core/pgn/PgnTextDecoder.h"
#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"
#include "platform/Exception.h"
#include "platform/File.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace talvorn {

namespace {

// Text in a single-byte code page, by a table of its upper half.
std::wstring DecodeSingleByte(std::string_view bytes, unsigned codePage)
{
    std::string upper(128, '\0');
    for (int i = 0; i < 128; ++i)
        upper[static_cast<size_t>(i)] = static_cast<char>(0x80 + i);
    const std::wstring upperText = CodePageToWide(upper, codePage);
    const bool mapUpper = upperText.size() == 128;
    std::wstring text;
    text.reserve(bytes.size());
    // Through a small buffer: appending a block at a time is much cheaper
    // than a character at a time.
    wchar_t block[4096];
    for (size_t done = 0; done < bytes.size();) {
        const size_t n = std::min(bytes.size() - done, std::size(block));
        for (size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[done + i]);
            block[i] = byte < 0x80 || !mapUpper ? static_cast<wchar_t>(byte) : upperText[byte - 0x80];
        }
        text.append(block, n);
        done += n;
    }
    return text;
}

} // namespace

std::wstring DecodePgnBytes(std::string_view bytes)
{
    size_t markLength = 0;
    const unsigned codePage = DetectTextCodePage(bytes, markLength);
    bytes.remove_prefix(markLength);
    if (IsUtf16CodePage(codePage)) return Utf16ToWide(bytes, codePage == kCodePageUtf16Be);
    if (PgnTextDecoder::ForCodePage(codePage).GetEncoding() == PgnTextDecoder::kUtf8) return Utf8ToWide(bytes);
    return DecodeSingleByte(bytes, GetSystemAnsiCodePage());
}

std::string ReadPgnFileBytes(const std::string& path)
{
    // Only a regular file opens: a device, pipe or folder may never end.
    CFile file;
    file.Open(Utf8ToWide(path), CFile::modeRead);
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    // A file that grew while being read: the rest in large blocks. A small
    // probe first, so that the usual case does not copy the whole text.
    char probe[512];
    for (size_t got; (got = file.Read(probe, sizeof probe)) != 0;) {
        bytes.append(probe, got);
        constexpr size_t kBlock = 1 << 20;
        const size_t old = bytes.size();
        bytes.resize(old + kBlock);
        bytes.resize(old + file.Read(bytes.data() + old, kBlock));
    }
    return bytes;
}

std::wstring ReadPgnFileText(const std::string& path) { return DecodePgnBytes(ReadPgnFileBytes(path)); }

} // namespace talvorn
