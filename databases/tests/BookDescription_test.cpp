/*
 * Checks where a book's title and authors come from: an ini file beside the book with the same
 * base name, in a section that depends on the reader. The first test gives two readers files
 * holding both sections, the second a missing file, a folder in its place and an empty book path.
 */
#include "databases/books/MoveTreeBook.h"
#include "databases/books/PolyglotBook.h"
#include "databases/tests/BookTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace talvorn {

using namespace booktest;

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(BookDescription, ReadsTitleAndAuthorsOfTheReadersSection)
{
    TempFile tree("Openings.tbk", {0xCC, 0x1C}); // e2e4 alone
    // The byte order mark stands right before the first section name and must not hide it; spaces
    // around the equals sign are dropped, and the bytes C3 BC become the one character 00FC.
    WriteText(tree.Folder() / "Openings.ini",
              "\xEF\xBB\xBF[DescrTBK]\nTitle = Gambits f\xC3\xBCr alle\nAuthors=A. Writer\n[DescrBIN]\nTitle=Other\n");
    auto book = OpenMoveTreeBook(tree.Path());
    std::wstring title = L"old", authors = L"old";
    EXPECT_TRUE(book->GetDescription(title, authors));
    EXPECT_EQ(title, L"Gambits f\u00FCr alle");
    EXPECT_EQ(authors, L"A. Writer");

    TempFile polyglot("Openings.bin", {});
    WriteText(polyglot.Folder() / "Openings.ini", "[DescrBIN]\nAuthors=Someone\n[DescrTBK]\nTitle=Wrong\n");
    auto bin = OpenPolyglotBook(polyglot.Path());
    // Both strings still hold the first book's values, so the empty title shows that a successful
    // read also clears what it does not find.
    EXPECT_TRUE(bin->GetDescription(title, authors));
    EXPECT_EQ(title, L""); // no title key in its section
    EXPECT_EQ(authors, L"Someone");
}

TEST(BookDescription, MissingOrUnreadableFileLeavesOutputsAlone)
{
    TempFile tree("Plain.obk", {0xCC, 0x1C});
    auto book = OpenMoveTreeBook(tree.Path());
    std::wstring title = L"keep", authors = L"keep";
    EXPECT_FALSE(book->GetDescription(title, authors));
    std::filesystem::create_directory(tree.Folder() / "Plain.ini"); // a folder, not a file
    EXPECT_FALSE(book->GetDescription(title, authors));
    EXPECT_EQ(title, L"keep");
    EXPECT_EQ(authors, L"keep");

    auto missing = OpenMoveTreeBook(L"");
    EXPECT_FALSE(missing->GetDescription(title, authors));
}

} // namespace

} // namespace talvorn
