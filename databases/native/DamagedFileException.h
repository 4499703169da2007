#pragma once
// The file exception of a native database file whose contents make no sense:
// a CFileException (invalidFile) that also says what is wrong, so that a
// message reads "path: damaged: reason" instead of the path alone.

#include "platform/Exception.h"

#include <string>

namespace talvorn {

class CDamagedFileException : public CFileException {
public:
    CDamagedFileException(std::wstring path, std::wstring reason)
        : CFileException(invalidFile, 0, std::move(path)), m_reason(std::move(reason))
    { }

    std::wstring GetMessageText() const override { return m_fileName + L": damaged: " + m_reason; }

    std::wstring m_reason;
};

// A database refused work that would make noted damage final (a compaction
// that would drop what a damaged file hides); the caller may ask the user and
// allow it.
class CDamageNotedException : public CDamagedFileException {
public:
    using CDamagedFileException::CDamagedFileException;
};

} // namespace talvorn
