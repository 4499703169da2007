#include "databases/pgn/PgnFilePieces.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace talvorn;
using namespace nativetest;

namespace {

std::vector<std::string> Pieces(const std::string& bytes, size_t pieceBytes)
{
    TempFolder folder("pgn_pieces_");
    const std::wstring path = folder.File("p.pgn");
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
    CPgnFilePieces reader(path, pieceBytes);
    std::vector<std::string> pieces;
    std::string piece;
    while (reader.Next(piece))
        pieces.push_back(piece);
    return pieces;
}

TEST(PgnFilePieces, CutsOnlyWhereGamesStart)
{
    struct Case {
        const char* name;
        std::string bytes;
        size_t pieceBytes;
        std::vector<std::string> expected;
    };
    const std::string a = "[Event \"a\"]\n\n1. e4 e5 1-0\n\n";
    const std::string b = "[Event \"b\"]\n\n1. d4 {a comment} 0-1\n\n";
    const std::string crlf = "[Event \"c\"]\r\n\r\n1. c4 *\r\n\r\n";
    const std::string runOn = "[Event \"d\"]\n\n1. f4 1/2-1/2\n";
    const Case cases[] = {
        {"empty file", "", 8, {}},
        {"one game", a, 8, {a}},
        {"every game its own piece", a + a + a, 1, {a, a, a}},
        {"pieces of at least the size", a + a + a, a.size() + 1, {a + a, a}},
        {"a large size keeps the file whole", a + b, 1 << 16, {a + b}},
        {"the piece size counts from the piece start", a + b + a, a.size() + 2, {a + b, a}},
        {"CR LF line breaks", crlf + crlf, 1, {crlf, crlf}},
        {"a result runs into the next tags", runOn + a, 1, {runOn, a}},
        {"UTF-16 stays whole",
         std::string("\xFF\xFE[\0\n\0\n\0[\0", 10),
         1,
         {std::string("\xFF\xFE[\0\n\0\n\0[\0", 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pieces(c.bytes, c.pieceBytes), c.expected);
    }
}

TEST(PgnFilePieces, MissingFileRaisesTheFileException)
{
    EXPECT_THROW(CPgnFilePieces(L"/nonexistent/folder/x.pgn"), CFileException);
}

} // namespace
