/*
 * Builds the texts of exceptions and maps errno values to the causes of CFileException.
 * GetErrorMessage and what both draw on the virtual GetMessageText, so a derived class overrides
 * that one method to change both.
 */
#include "platform/Exception.h"

#include "platform/RegularFile.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace talvorn {

bool CException::GetErrorMessage(wchar_t* buffer, unsigned maxCount) const
{
    if (buffer == nullptr || maxCount == 0) return false;
    const std::wstring text = GetMessageText();
    // Leaves room for the zero: with maxCount 4, "abcdef" becomes "abc" and the terminator.
    const size_t count = std::min<size_t>(text.size(), maxCount - 1);
    text.copy(buffer, count);
    buffer[count] = L'\0';
    return true;
}

const char* CException::what() const noexcept
{
    // Building the text can throw, for instance when memory runs out, and an exception leaving a
    // noexcept method would end the program.
    try {
        // Kept in the object because the caller gets a bare pointer; it holds until the next call
        // of what or the end of the exception.
        m_what = WideToUtf8(GetMessageText());
        return m_what.c_str();
    } catch (...) {
        return "exception";
    }
}

CFileException::CFileException(Cause cause, int osError, std::wstring path)
    : m_cause(cause), m_osError(osError), m_fileName(std::move(path))
{ }

CFileException::Cause CFileException::CauseFromErrno(int error)
{
    switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST: return accessDenied;
    case EBADF:
    case kErrorNotRegularFile: return invalidFile;
    case EBUSY: return sharingViolation;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return diskFull;
    case ESPIPE:
    case EINVAL: return badSeek;
    case EIO: return hardIO;
    default: return genericException;
    }
}

void CFileException::ThrowErrno(int error, const std::wstring& path)
{
    throw CFileException(CauseFromErrno(error), error, path);
}

std::wstring CFileException::GetReasonText() const
{
    // Tested before strerror, which is meant for the system's own error numbers.
    if (m_osError == kErrorNotRegularFile) return L"not a regular file";
    if (m_osError != 0) return Utf8ToWide(std::strerror(m_osError));
    if (m_cause == endOfFile) return L"unexpected end of file";
    return {};
}

std::wstring CFileException::GetMessageText() const
{
    std::wstring text = m_fileName;
    if (m_osError == kErrorNotRegularFile) {
        text += L" is not a regular file";
    } else if (m_osError != 0) {
        // Without a path the message is the system's text alone, with no leading colon.
        if (!text.empty()) text += L": ";
        text += Utf8ToWide(std::strerror(m_osError));
    } else if (m_cause == endOfFile) {
        text += L": unexpected end of file";
    }
    return text;
}

} // namespace talvorn
