/*
 * Supplies the parts shared by book readers: a vector form of GetMoves and the lookup of title and
 * authors in an "ini" file beside the book.
 */
#include "databases/books/OpeningBook.h"

#include "core/util/FileSystem.h"
#include "core/util/IniFile.h"
#include "core/util/PathHelpers.h"
#include "platform/Exception.h"

namespace talvorn {

std::vector<BookMoveEntry> COpeningBook::ListMoves(const PositionSetup& position)
{
    std::vector<BookMoveEntry> entries(kBookMoveCapacity);
    BookMoveEntry* end = GetMoves(position, entries.data());
    // Cuts the full-capacity vector down to what was written: with three moves, end lies three
    // entries past the start and 256 becomes 3.
    entries.resize(static_cast<size_t>(end - entries.data()));
    return entries;
}

bool ReadBookDescription(const std::wstring& bookPath, const std::wstring& section, std::wstring& title,
                         std::wstring& authors)
{
    if (bookPath.empty()) return false;
    const std::wstring descriptionPath = ChangeFileExtension(bookPath, L"ini");
    if (!FileExists(descriptionPath)) return false;
    try {
        CIniFile description;
        description.Open(descriptionPath, false, true);
        title = description.GetString(section + L":Title");
        authors = description.GetString(section + L":Authors");
        return true;
    } catch (const CException&) {
        return false;
    }
}

} // namespace talvorn
