#pragma once
// The file types only this program reads and writes: their MIME type, the
// name the desktop and the file list show, and their extensions. The shell
// registration declares them; the file list names files by them.

#include <initializer_list>
#include <span>
#include <string>

namespace talvorn {

struct COwnFileType {
    const char* mime;
    const char* comment;
    std::initializer_list<const char*> extensions;
    // The program opens files of this type when they are named to it (its
    // command line, a file manager's double click); the others are only
    // named, as parts of a database or books the program opens otherwise.
    bool opened = false;
};

std::span<const COwnFileType> GetOwnFileTypes();

// The type name the file list shows for a file: our own types by their
// name, others as "<EXT> File" ("PGN File"), a name without extension as
// "File".
std::wstring GetFileTypeName(std::wstring_view fileName);

} // namespace talvorn
