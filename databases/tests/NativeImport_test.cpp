// Games of the shared masters collection stored in a native database read
// back with their moves, annotations and the header fields the record keeps.

#include "databases/native/NativeGameDatabase.h"

#include "core/tests/MoveTreeCompare.h"
#include "databases/native/NativeAnnotations.h"
#include "core/util/CodePage.h"
#include "databases/pgn/ParallelPgnReader.h"
#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace talvorn;
using namespace nativetest;

namespace {

constexpr size_t kMastersPrefix = 1500000; // about 2,500 games

// Each parsed game is both appended to a new database and kept in memory, so game i of the
// database is checked against games[i]. A move or annotation mismatch ends the test, while header
// mismatches are reported and the loop goes on.
TEST(NativeImport, MastersGamesReadBackAsImported)
{
    const std::string path = std::string(TALVORN_SOURCE_DIR) + "/../shared/data/pgn/masters.pgn";
    std::ifstream file(path, std::ios::binary);
    if (!file) GTEST_SKIP() << "shared data not found: " << path;
    std::string bytes(kMastersPrefix, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the prefix fills only part of the buffer; gcount drops the zero bytes
    // left over.
    bytes.resize(static_cast<size_t>(file.gcount()));
    // The prefix usually ends inside a game, so everything from the last Event tag that follows a
    // newline is dropped, even if that game was whole.
    bytes.resize(bytes.rfind("\n[Event ")); // whole games only

    TempFolder folder("native_import_test_");
    CNativeGameDatabase database;
    database.Open(folder.File("masters.krh"), true, false);
    std::vector<CGame> games;
    const int rejected = ParsePgnPiece(bytes, kCodePageAnsi, [&](CGame& game, bool damaged, int) {
        EXPECT_FALSE(damaged);
        database.AppendGame(game);
        games.push_back(game);
    });
    EXPECT_EQ(rejected, 0);
    // Keeps the test from passing on a handful of games.
    ASSERT_GT(games.size(), 1000u);
    ASSERT_EQ(database.GetGameCount(), static_cast<int>(games.size()));
    for (size_t i = 0; i < games.size(); ++i) {
        SCOPED_TRACE("game " + std::to_string(i));
        CGame back;
        database.ReadGame(back, static_cast<int>(i));
        const CGame& source = games[i];
        // Must hold before the annotations are compared: the loop below indexes b by the size of
        // a.
        ASSERT_TRUE(SameMoveTree(back.GetMainLine(), source.GetMainLine(), false));
        std::vector<const CMoveNode*> a;
        std::vector<const CMoveNode*> b;
        NumberGameNodes(back, a);
        NumberGameNodes(source, b);
        for (size_t n = 0; n < a.size(); ++n)
            ASSERT_EQ(RecordBytes(a[n]->m_annotations), RecordBytes(b[n]->m_annotations)) << "node " << n;
        ASSERT_EQ(RecordBytes(back.GetRootNode().m_annotations), RecordBytes(source.GetRootNode().m_annotations));
        const CGameHeader& stored = back.Header();
        const CGameHeader& expected = source.Header();
        PlayerRecord white;
        // The expected name takes the same trip through a player record, since the stored one need
        // not match the PGN spelling.
        white.SetFromName(expected.m_white);
        EXPECT_EQ(stored.m_white, white.FormatName());
        // Names are compared up to 39 characters; a 45-character name is expected back without its
        // last 6.
        EXPECT_EQ(stored.m_event.m_name, expected.m_event.m_name.substr(0, 39));
        EXPECT_EQ(stored.m_eco, expected.m_eco);
        EXPECT_EQ(stored.m_whiteElo, expected.m_whiteElo);
        EXPECT_EQ(stored.GetResult(), expected.GetResult());
        EXPECT_EQ(stored.m_date, expected.m_date);
        // Just the low byte is expected back: round 12 stays 12, but 300 (0x12C) would return as
        // 44.
        EXPECT_EQ(stored.m_round[0], expected.m_round[0] & 0xFF);
    }
}

} // namespace
