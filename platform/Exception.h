#pragma once
// The program's exception base and the two platform-level exceptions. Every
// exception the program throws derives from CException.

#include <exception>
#include <string>

namespace talvorn {

class CException : public std::exception {
public:
    CException() = default;
    ~CException() override = default;

    // The message shown to the user; empty when the exception carries none.
    virtual std::wstring GetMessageText() const { return {}; }

    // Copies at most maxCount - 1 characters of the message and a terminating
    // zero into buffer. Returns false only when buffer is null or maxCount is 0.
    bool GetErrorMessage(wchar_t* buffer, unsigned maxCount) const;

    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// A file operation failed: cause, the system error number and the path.
class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(Cause cause, int osError, std::wstring path);

    // The cause that belongs to a POSIX errno value.
    static Cause CauseFromErrno(int error);
    // Throws the exception for errno value `error` on `path`.
    [[noreturn]] static void ThrowErrno(int error, const std::wstring& path);

    Cause m_cause;
    int m_osError;
    std::wstring m_fileName;

    std::wstring GetMessageText() const override;
    // The reason alone, without the path ("No space left on device"); empty
    // when the exception holds none.
    std::wstring GetReasonText() const;
};

// An argument was outside what the operation accepts (an index out of range).
class CInvalidArgException : public CException {
public:
    explicit CInvalidArgException(std::wstring detail = {}) : m_detail(std::move(detail)) { }
    std::wstring GetMessageText() const override { return m_detail; }

private:
    std::wstring m_detail;
};

} // namespace talvorn
