/*
 * Checks how a PGN file is cut into pieces, how overlong stretches are shortened and which code
 * page is reported. A helper writes the given bytes to a temporary file, calls Next until it
 * returns false and gathers the pieces with the reader's final figures. The tests compare these
 * with hand-made expectations, mostly in tables of named cases.
 */
#include "databases/pgn/PgnFilePieces.h"

#include "core/util/CodePage.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace talvorn;
using namespace nativetest;

namespace {

struct ReadPieces {
    std::vector<std::string> pieces;
    unsigned codePage = 0;
    int cut = 0;
};

// Both figures are asked for after the last piece, so a cut anywhere in the file is counted. The
// reader is declared after the folder and is therefore destroyed before it.
ReadPieces ReadAllPieces(const std::string& bytes, size_t pieceBytes, size_t longest)
{
    TempFolder folder("pgn_pieces_");
    const std::wstring path = folder.File("p.pgn");
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
    CPgnFilePieces reader(path, pieceBytes, longest);
    ReadPieces read;
    std::string piece;
    while (reader.Next(piece))
        read.pieces.push_back(piece);
    read.codePage = reader.GetCodePage();
    read.cut = reader.GetCutStretches();
    return read;
}

std::vector<std::string> Pieces(const std::string& bytes, size_t pieceBytes)
{
    return ReadAllPieces(bytes, pieceBytes, CPgnFilePieces::kLongestGameText).pieces;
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
    // Ends in a single line break, so the next tag follows the result without a blank line and
    // must still start a game.
    const std::string runOn = "[Event \"d\"]\n\n1. f4 1/2-1/2\n";
    // A piece ends at the first game start at or past the wanted size. Game a has 27 bytes, so a
    // size of 28 passes the first boundary and takes two games, leaving the third as a shorter
    // last piece. The UTF-16 text has an explicit length because it contains zero bytes, and its
    // byte-order mark becomes a piece of its own.
    const Case cases[] = {
        {"empty file", "", 8, {}},
        {"one game", a, 8, {a}},
        {"every game its own piece", a + a + a, 1, {a, a, a}},
        {"pieces of at least the size", a + a + a, a.size() + 1, {a + a, a}},
        {"a large size keeps the file whole", a + b, 1 << 16, {a + b}},
        {"the piece size counts from the piece start", a + b + a, a.size() + 2, {a + b, a}},
        {"CR LF line breaks", crlf + crlf, 1, {crlf, crlf}},
        {"a result runs into the next tags", runOn + a, 1, {runOn, a}},
        {"UTF-16 in whole units",
         std::string("\xFF\xFE[\0\n\0\n\0[\0", 10),
         1,
         {std::string("\xFF\xFE", 2), std::string("[\0\n\0\n\0", 6), std::string("[\0", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pieces(c.bytes, c.pieceBytes), c.expected);
    }
}

TEST(PgnFilePieces, AStretchWithoutGamesIsHeldOnlyUpToTheLongestGameText)
{
    const std::string a = "[Event \"a\"]\n\n1. e4 e5 1-0\n\n";
    // 1002 bytes, far over the limit of 256 used below; the line breaks let a following tag begin
    // its own line.
    const std::string filler = std::string(1000, '\0') + "\n\n";
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += std::string(79, 'x') + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
        int cut;
    };
    // The first 256 bytes of an overlong stretch are kept and the rest is dropped up to the next
    // game start. In the third case the piece is the 27 bytes of the game and 229 zeros. A stretch
    // counts as one cut however much is lost.
    const Case cases[] = {
        {"zeros before any game", filler + a, {filler.substr(0, 256), a}, 1},
        {"lines after a game", a + lines, {(a + lines).substr(0, 256)}, 1},
        {"a game then zeros, then a game", a + filler + a, {(a + filler).substr(0, 256), a}, 1},
        {"nothing longer than the longest", a + a, {a + a}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadPieces read = ReadAllPieces(c.bytes, 64, 256);
        EXPECT_EQ(read.pieces, c.expected);
        EXPECT_EQ(read.cut, c.cut);
    }
}

TEST(PgnFilePieces, TheWholeFileDecidesItsCodePage)
{
    const std::string utf8 = "[White \"L\xC3\xA9k\xC3\xB3\"]\n\n1. e4 *\n\n";
    // E9 followed by a plain letter is not valid UTF-8, so this text can only be read as
    // single-byte.
    const std::string latin1 = "[White \"L\xE9k\xF3\"]\n\n1. e4 *\n\n";
    EXPECT_EQ(ReadAllPieces(utf8 + utf8, 1, 1 << 20).codePage, kCodePageUtf8);
    // One single-byte letter in the last piece decides for the first too.
    EXPECT_EQ(ReadAllPieces(utf8 + latin1, 1, 1 << 20).codePage, kCodePageAnsi);
    // A UTF-8 byte-order mark decides the code page even when the bytes after it are not valid
    // UTF-8.
    EXPECT_EQ(ReadAllPieces("\xEF\xBB\xBF" + latin1, 1, 1 << 20).codePage, kCodePageUtf8);
}

TEST(PgnFilePieces, MissingFileRaisesTheFileException)
{
    // Only the constructor runs here, so a missing file is reported before any call of Next.
    EXPECT_THROW(CPgnFilePieces(L"/nonexistent/folder/x.pgn"), CFileException);
}

} // namespace
