#pragma once
// The files the program reads or replaces as a whole must be regular files.
// A device or pipe may never end when read (a pipe opened for reading waits
// for a writer first), a folder has no contents, and renaming a new file over
// what a link names would put a regular file in the place of a device.

#include "platform/Exception.h"

#include <string>

namespace talvorn {

// The path names something other than a regular file.
class CNotRegularFileException : public CFileException {
public:
    explicit CNotRegularFileException(std::wstring path) : CFileException(invalidFile, 0, std::move(path)) { }
    std::wstring GetMessageText() const override { return m_fileName + L": not a regular file"; }
};

// True when the path, its links followed, names something that is not a
// regular file: a device, pipe, socket, folder, or a link to nothing. False
// for a regular file and for a path that names nothing. Never opens it.
bool IsOtherThanRegularFile(const std::wstring& path);
// Throws CNotRegularFileException when IsOtherThanRegularFile.
void RequireRegularFileOrNothing(const std::wstring& path);

} // namespace talvorn
