/*
 * Tries the mapping first and falls back to a full read; the view then points into whichever
 * member holds the bytes.
 */
#include "core/pgn/MappedPgnFile.h"

#include "core/pgn/PgnFileText.h"
#include "platform/Utf8.h"

namespace talvorn {

CMappedPgnFile::CMappedPgnFile(const std::string& path)
{
    if (m_mapped.Open(Utf8ToWide(path))) {
        m_bytes = std::string_view(reinterpret_cast<const char*>(m_mapped.Data()), m_mapped.Size());
    } else {
        m_read = ReadPgnFileBytes(path);
        m_bytes = m_read;
    }
}

} // namespace talvorn
