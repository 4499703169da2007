/*
 * Holds the table of the program's own file types and derives the type name of a file from its
 * extension. GetFileTypeName searches the same table that GetOwnFileTypes hands out, so a new
 * entry reaches both.
 */
#include "widgets/OwnFileTypes.h"

#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"

#include <cwctype>

namespace talvorn {

namespace {

// Extensions are written without a dot, because they are compared with the text after it. An entry
// that leaves out the last value is not opened by name.
const COwnFileType kOwnTypes[] = {
    {"application/x-talvorn-database", "Talvorn database", {"krh"}, true},
    // The index's name opens the PGN file beside it.
    {"application/x-talvorn-pgn-index", "Talvorn PGN Index", {"pgi"}, true},
    {"application/x-talvorn-index",
     "Talvorn Index",
     {"kra", "krb", "krc", "kre", "krg", "krgi", "krj", "krm", "krp", "krs", "krt", "rb0", "rb1", "rb2", "cib", "cit"}},
    {"application/x-talvorn-book", "Talvorn Book", {"tbk", "vtg", "vto", "vtb"}},
    {"application/x-talvorn-archive", "Talvorn Archive", {"krv", "krz"}, true},
    {"application/x-talvorn-document", "Talvorn Document", {"krhtm"}, true},
    // The lessons the program's lesson writer makes.
    {"application/x-talvorn-lesson", "Talvorn Lesson", {"nut"}, true},
};

} // namespace

// The span views the static table, so it stays valid as long as the program runs.
std::span<const COwnFileType> GetOwnFileTypes() { return kOwnTypes; }

std::wstring GetFileTypeName(std::wstring_view fileName)
{
    const size_t dot = fileName.rfind(L'.');
    // A dot at the very end counts as no extension, so "game." is a "File", while ".pgn" is a "PGN
    // File".
    if (dot == std::wstring_view::npos || dot + 1 == fileName.size()) return L"File";
    const std::wstring_view extension = fileName.substr(dot + 1);
    for (const COwnFileType& type : kOwnTypes)
        for (const char* own : type.extensions)
            if (EqualsNoCase(extension, std::wstring(own, own + std::char_traits<char>::length(own))))
                return std::wstring(type.comment, type.comment + std::char_traits<char>::length(type.comment));
    std::wstring name;
    for (const wchar_t c : extension)
        name += static_cast<wchar_t>(std::towupper(c));
    return name + L" File";
}

} // namespace talvorn
