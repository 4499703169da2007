#include "core/util/TextFile.h"

#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace talvorn {

namespace {

struct ByteOrderMark {
    const char* bytes;
    size_t length;
    unsigned codePage;
};

constexpr ByteOrderMark kMarks[] = {
    {"\xEF\xBB\xBF", 3, kCodePageUtf8},
    {"\xFF\xFE", 2, kCodePageUtf16Le},
    {"\xFE\xFF", 2, kCodePageUtf16Be},
};

// Lines are searched in pieces that grow while no line feed turns up, so that
// short lines cost little re-reading and long lines few reads.
constexpr size_t kFirstChunk = 256;
constexpr size_t kLargestChunk = 64 * 1024;

} // namespace

unsigned FindByteOrderMark(const void* bytes, size_t count, size_t& markLength)
{
    markLength = 0;
    if (bytes == nullptr) return 0;
    for (const ByteOrderMark& mark : kMarks) {
        if (count >= mark.length && std::memcmp(bytes, mark.bytes, mark.length) == 0) {
            markLength = mark.length;
            return mark.codePage;
        }
    }
    return 0;
}

size_t WriteByteOrderMark(CFile& stream, unsigned codePage)
{
    for (const ByteOrderMark& mark : kMarks) {
        if (mark.codePage == codePage) {
            stream.Seek(0, SeekFrom::Begin);
            stream.Write(mark.bytes, mark.length);
            stream.SetLength(mark.length);
            return mark.length;
        }
    }
    return 0;
}

void CTextFile::Open(CFile& stream, bool markNewFile)
{
    m_stream = &stream;
    m_buffer.clear();
    m_codePage = kCodePageUtf8;
    m_decided = true;
    m_textOffset = 0;
    if (stream.GetLength() == 0 && markNewFile) {
        m_textOffset = WriteByteOrderMark(stream, kCodePageUtf8);
    } else {
        char head[3] = {};
        stream.Seek(0, SeekFrom::Begin);
        const size_t got = stream.Read(head, sizeof head);
        size_t markLength = 0;
        m_codePage = FindByteOrderMark(head, got, markLength);
        m_textOffset = markLength;
        // Without a mark the whole file decides, read when text outside
        // ASCII first needs decoding: opening a large file stays cheap.
        m_decided = markLength != 0;
    }
    m_utf16 = IsUtf16CodePage(m_codePage);
    stream.Seek(static_cast<int64_t>(m_textOffset), SeekFrom::Begin);
}

void CTextFile::Decide() const
{
    if (m_decided || m_stream == nullptr) return;
    const uint64_t position = m_stream->GetPosition();
    size_t markLength = 0;
    m_codePage = DetectStreamCodePage(*m_stream, markLength);
    m_stream->Seek(static_cast<int64_t>(position), SeekFrom::Begin);
    m_decided = true;
}

unsigned CTextFile::GetCodePage() const
{
    Decide();
    return m_codePage;
}

bool CTextFile::ReadLine(std::wstring& line)
{
    line.clear();
    if (m_stream == nullptr) return false;
    const uint64_t start = m_stream->GetPosition();
    const size_t unit = m_utf16 ? 2 : 1;
    const bool bigEndian = m_codePage == kCodePageUtf16Be;
    size_t gathered = 0;
    size_t used = 0;
    size_t chunk = kFirstChunk;
    for (;;) {
        if (m_buffer.size() < gathered + chunk) m_buffer.resize(gathered + chunk);
        const size_t got = m_stream->Read(m_buffer.data() + gathered, chunk);
        // Units are counted from the start of the line, so a UTF-16 unit never
        // straddles two chunks (chunks hold an even number of bytes).
        for (size_t i = gathered; i + unit <= gathered + got; i += unit) {
            const bool lineFeed = unit == 1 ? m_buffer[i] == '\n'
                                            : (bigEndian ? m_buffer[i] == 0 && m_buffer[i + 1] == '\n'
                                                         : m_buffer[i] == '\n' && m_buffer[i + 1] == 0);
            if (lineFeed) {
                used = i + unit;
                break;
            }
        }
        if (used != 0) break;
        gathered += got;
        if (got < chunk) {
            used = gathered;
            break;
        }
        chunk = std::min(chunk * 2, kLargestChunk);
    }
    if (used == 0) return false;
    DecodeBytes(m_buffer.data(), used, line);
    m_stream->Seek(static_cast<int64_t>(start + used), SeekFrom::Begin);
    if (m_buffer.size() > kLargestChunk) std::vector<char>().swap(m_buffer);
    return true;
}

void CTextFile::DecodeBytes(const void* bytes, size_t count, std::wstring& text) const
{
    const std::string_view view(static_cast<const char*>(bytes), bytes ? count : 0);
    if (!m_decided &&
        std::all_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // ASCII reads the same in every code page a file without a mark can have.
        text.assign(view.begin(), view.end());
        return;
    }
    text = CodePageToWide(view, GetCodePage());
}

void CTextFile::ReadStringAt(uint64_t offset, size_t count, std::wstring& text)
{
    text.clear();
    if (m_stream == nullptr) return;
    // A count taken from damaged data must not make us allocate more than
    // the stream holds.
    const uint64_t length = m_stream->GetLength();
    const uint64_t available = offset < length ? length - offset : 0;
    std::string bytes(static_cast<size_t>(std::min<uint64_t>(count, available)), '\0');
    m_stream->Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    bytes.resize(m_stream->Read(bytes.data(), bytes.size()));
    DecodeBytes(bytes.data(), bytes.size(), text);
}

} // namespace talvorn
