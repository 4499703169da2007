/*
 * Serves a resource's bytes through a movable position, so code written for files can read them.
 * Attaching a span rewinds the stream; StreamRead and StreamSeek then move the one shared
 * position, and Seek turns a refused move into an exception. The bytes are viewed, not copied, so
 * they must outlive the stream.
 */
#include "platform/ResourceStream.h"

#include "platform/Exception.h"

#include <cerrno>
#include <cstring>

namespace talvorn {

bool CResourceStream::Open(const CResourceChain& chain, const CResourceModule* module, uint32_t id,
                           std::string_view type)
{
    if (module == nullptr) module = chain.FindModule(type, id);
    // On failure the stream keeps the bytes and position it had before.
    if (module == nullptr || !module->Contains(type, id)) return false;
    Attach(module->Find(type, id, chain.GetLanguage()));
    return true;
}

bool CResourceStream::OpenToolBar(const CResourceChain& chain, uint32_t id)
{
    return Open(chain, nullptr, id, NumberedType(RT_TOOLBAR));
}

void CResourceStream::Attach(std::span<const unsigned char> bytes)
{
    m_bytes = bytes;
    m_position = 0;
}

size_t CResourceStream::StreamRead(void* buffer, size_t length)
{
    // BytesLeft is 0 for a position past the end, so the count cannot wrap: with 10 bytes and
    // position 8, a request for 5 copies 2.
    const size_t count = static_cast<size_t>(std::min<uint64_t>(length, BytesLeft()));
    if (count > 0) {
        std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
    }
    return count;
}

bool CResourceStream::StreamSeek(int64_t offset, int origin, uint64_t* newPosition)
{
    int64_t base = 0;
    switch (origin) {
    case originSet: base = 0; break;
    case originCurrent: base = static_cast<int64_t>(m_position); break;
    case originEnd: base = static_cast<int64_t>(m_bytes.size()); break;
    default:
        base = static_cast<int64_t>(m_position);
        offset = 0;
        break;
    }
    bool ok = true;
    // The upper limit is tested by subtraction because the sum itself could overflow a signed
    // integer, which is undefined.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        ok = false;
    else
        m_position = static_cast<uint64_t>(base + offset);
    if (newPosition != nullptr) *newPosition = m_position;
    return ok;
}

void CResourceStream::Write(const void*, size_t)
{
    throw CFileException(CFileException::accessDenied, EACCES, L"resource");
}

uint64_t CResourceStream::Seek(int64_t offset, SeekFrom from)
{
    const int origin = from == SeekFrom::Begin ? originSet : from == SeekFrom::Current ? originCurrent : originEnd;
    if (!StreamSeek(offset, origin)) throw CFileException(CFileException::badSeek, EINVAL, L"resource");
    return m_position;
}

void CResourceStream::SetLength(uint64_t) { throw CFileException(CFileException::accessDenied, EACCES, L"resource"); }

} // namespace talvorn
