/*
 * Builds opening books as raw bytes, opens them from temporary files and compares the moves listed
 * and chosen with what the tree holds. Most tests write a tree of nodes, which is turned into
 * two-byte records depth first; the fixture then opens the bytes and asks by position, not by line
 * of play. The same tree format is read under two file extensions with different grade scales.
 * Later tests cover damaged files, a random tree checked against its own record of moves, and a
 * line that repeats one position hundreds of times.
 */
#include "databases/books/BookRandom.h"
#include "databases/books/MoveTreeBook.h"
#include "databases/tests/BookTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace talvorn {

using namespace booktest;

namespace {

// One move of a hand-made tree: coordinate text, grade and continuations.
struct Node {
    // Holds four characters, from and to square. A promotion piece has no place in the record.
    std::string move;
    // Must be 0 to 3, as the record has two bits for it.
    int grade = 0;
    std::vector<Node> next;
};

// Reads two characters, so a pointer into the middle of a move works: "e2e4" gives 12 for e2 and,
// moved on by two, 28 for e4.
int FileSquare(const char* text)
{
    return (text[1] - '1') * 8 + (text[0] - 'a'); // rank * 8 + file, as the format stores squares
}

// Writes a move, then all its continuations, then its next sibling. Flag 0x40 marks the last move
// of a level and 0x80 a move without continuations. With grade 0, e2e4 followed by e7e5, and d2d4
// beside it, give 0C 1C, F4 24, CB 1B.
void Emit(const std::vector<Node>& level, std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < level.size(); ++i) {
        const Node& node = level[i];
        uint8_t first = static_cast<uint8_t>(FileSquare(node.move.c_str()));
        if (i + 1 == level.size()) first |= 0x40;
        if (node.next.empty()) first |= 0x80;
        out.push_back(first);
        // A square needs six bits, which leaves the top two for the grade: e4 with grade 2 is 28 +
        // 128 = 156.
        out.push_back(static_cast<uint8_t>(FileSquare(node.move.c_str() + 2) | node.grade << 6));
        Emit(node.next, out);
    }
}

std::vector<uint8_t> TreeBytes(const std::vector<Node>& top, const std::string& header = {})
{
    std::vector<uint8_t> out(header.begin(), header.end());
    Emit(top, out);
    return out;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MoveTreeFixture : public ::testing::Test {
protected:
    // Replaces the file and book of an earlier call, so a reference returned before is no longer
    // valid. The extension of the name decides how grades and headers are read.
    CMoveTreeBook& Open(const std::vector<uint8_t>& bytes, const std::string& name = "book.tbk")
    {
        m_file = std::make_unique<TempFile>(name, bytes);
        m_book = OpenMoveTreeBook(m_file->Path());
        return *m_book;
    }
    std::vector<std::string> Listed(const CPosition& position)
    {
        return MoveTexts(m_book->ListMoves(position.GetSetup()));
    }
    std::vector<int> Classes(const CPosition& position)
    {
        std::vector<int> classes;
        for (const BookMoveEntry& e : m_book->ListMoves(position.GetSetup()))
            classes.push_back(e.m_class);
        return classes;
    }
    // Collects the different moves seen over many draws. The fixed seed makes a run repeatable,
    // and the mode stays set on the book afterwards. A null move is recorded as "none".
    std::set<std::string> Choices(BookMode mode, const CPosition& position, int draws = 200)
    {
        m_book->SetBookMode(mode);
        SeedBookRandom(77);
        std::set<std::string> seen;
        for (int i = 0; i < draws; ++i) {
            const ChessMove move = m_book->ChooseMove(position.GetSetup());
            seen.insert(move.IsNull() ? std::string("none") : MoveText(move));
        }
        return seen;
    }

    std::unique_ptr<TempFile> m_file;
    std::unique_ptr<CMoveTreeBook> m_book;
};

TEST_F(MoveTreeFixture, StartPositionListsTheTopLevelByClass)
{
    // tbk grades 0..3 are the classes good, interesting, bad, dubious.
    Open(TreeBytes({{"e2e4", 2, {{"e7e5", 0, {}}}}, {"d2d4", 1, {}}, {"c2c4", 3, {}}, {"g1f3", 0, {}}}));
    // The order of the classes is not that of the grades: c2c4 with grade 3 has class 2 and comes
    // before e2e4, whose grade 2 means class 3.
    EXPECT_EQ(Listed(CPosition()), (std::vector<std::string>{"g1f3", "d2d4", "c2c4", "e2e4"}));
    EXPECT_EQ(Classes(CPosition()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Listed(Play(CPosition(), {"e2e4"})), std::vector<std::string>{"e7e5"});
    EXPECT_TRUE(Listed(Play(CPosition(), {"d2d4"})).empty());
}

TEST_F(MoveTreeFixture, ObkGradesAndHeaders)
{
    const std::vector<Node> tree = {{"e2e4", 3, {}}, {"d2d4", 0, {}}, {"c2c4", 2, {}}};
    struct Case {
        const char* name;
        std::string header;
        std::string file;
        size_t offset;
    };
    // The headers contain zero bytes, so their lengths are given; a string made from the literal
    // alone would end at the first zero. The upper-case extension must work like the lower-case
    // one.
    const Case cases[] = {
        {"no header", "", "book.obk", 0},
        {"UGWS header", std::string("UGWS\0\0\0\0", 8), "book.obk", 8},
        {"BOO! header", std::string("BOO!\0\0\0\0\0\0\0\0", 12), "book.OBK", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(TreeBytes(tree, c.header), c.file);
        EXPECT_EQ(m_book->GetRecordsOffset(), c.offset);
        // obk grade 3 is good, 2 interesting, 0 bad.
        EXPECT_EQ(Listed(CPosition()), (std::vector<std::string>{"e2e4", "c2c4", "d2d4"}));
        EXPECT_EQ(Classes(CPosition()), (std::vector<int>{0, 1, 3}));
    }
    // A "BOO!" file shorter than 12 bytes has no header; a "tbk" never has one.
    Open(Concat(TreeBytes({{"e2e4", 0, {}}}, "BOO!"), {0, 0, 0, 0}), "short.obk");
    // Four letters, one record of two bytes and four zeros make 10 bytes, so even the letters are
    // read as records.
    EXPECT_EQ(m_book->GetRecordsOffset(), 0u);
    Open(TreeBytes(tree, std::string("UGWS\0\0\0\0", 8)), "book.tbk");
    EXPECT_EQ(m_book->GetRecordsOffset(), 0u);
}

TEST_F(MoveTreeFixture, ModesKeepClassesAsRanked)
{
    // tbk classes: g1f3 good, d2d4 good, c2c4 interesting, b2b3 dubious, e2e4 bad.
    Open(TreeBytes({{"e2e4", 2, {}}, {"g1f3", 0, {}}, {"b2b3", 3, {}}, {"d2d4", 0, {}}, {"c2c4", 1, {}}}));
    const CPosition start;
    // Two moves are good, and the one stored first is taken: g1f3 stands before d2d4 in the file.
    EXPECT_EQ(Choices(kBookModeBestMove, start), std::set<std::string>{"g1f3"});
    EXPECT_EQ(Choices(kBookModeTournament, start), (std::set<std::string>{"g1f3", "d2d4"}));
    EXPECT_EQ(Choices(kBookModeBlitz, start), (std::set<std::string>{"g1f3", "d2d4", "c2c4"}));
    EXPECT_EQ(Choices(kBookModeGambit, start), (std::set<std::string>{"g1f3", "d2d4", "c2c4", "b2b3"}));
    EXPECT_EQ(Choices(kBookModeRandom, start).size(), 5u);
    // A mode number outside the known ones draws from all moves, as the random mode does.
    EXPECT_EQ(Choices(7, start).size(), 5u);
    EXPECT_EQ(Choices(kBookModeOff, start), std::set<std::string>{"none"});
    // The mode limits the choice alone: with the book switched off, all five moves are still
    // listed.
    EXPECT_EQ(m_book->ListMoves(start.GetSetup()).size(), 5u);
}

TEST_F(MoveTreeFixture, BestMoveNeedsAGoodFirstMove)
{
    Open(TreeBytes({{"e2e4", 1, {}}, {"d2d4", 2, {}}}));
    // The best class here is interesting, which this mode refuses although it would be the first
    // move; the blitz mode accepts it.
    EXPECT_EQ(Choices(kBookModeBestMove, CPosition()), std::set<std::string>{"none"});
    EXPECT_EQ(Choices(kBookModeBlitz, CPosition()), std::set<std::string>{"e2e4"});
}

TEST_F(MoveTreeFixture, RankWeightedChoiceFavoursEarlierMoves)
{
    Open(TreeBytes({{"e2e4", 0, {}}, {"d2d4", 0, {}}, {"c2c4", 0, {}}}));
    m_book->SetBookMode(kBookModeTournament);
    SeedBookRandom(5);
    std::map<std::string, int> counts;
    for (int i = 0; i < 6000; ++i)
        ++counts[MoveText(m_book->ChooseMove(CPosition().GetSetup()))];
    // Weights 3, 2, 1 of 6.
    EXPECT_NEAR(counts["e2e4"], 3000, 200);
    EXPECT_NEAR(counts["d2d4"], 2000, 200);
    EXPECT_NEAR(counts["c2c4"], 1000, 150);
}

TEST_F(MoveTreeFixture, TranspositionsListEachMoveOnce)
{
    Open(TreeBytes({
        {"g1f3", 0, {{"d7d5", 0, {{"d2d4", 0, {{"g8f6", 0, {}}, {"c7c5", 1, {}}}}}}}},
        {"d2d4", 0, {{"d7d5", 0, {{"g1f3", 0, {{"g8f6", 0, {}}, {"c8f5", 0, {}}}}}}}},
    }));
    // The two lines reach one position by different orders of moves. Their replies are merged:
    // g8f6 appears once, and c8f5 from the second line comes before c7c5 from the first because
    // its class is better.
    EXPECT_EQ(Listed(Play(CPosition(), {"d2d4", "d7d5", "g1f3"})), (std::vector<std::string>{"g8f6", "c8f5", "c7c5"}));
}

TEST_F(MoveTreeFixture, IllegalMovesAreNeverOfferedNorFollowed)
{
    Open(TreeBytes({
        {"e2e5", 0, {{"e7e5", 0, {}}}},                  // not a move of the start position
        {"e1e2", 0, {}},                                 // blocked king
        {"d2d4", 1, {{"d4d5", 0, {}}, {"g8f6", 0, {}}}}, // White again: d4d5 is no Black move
    }));
    EXPECT_EQ(Listed(CPosition()), std::vector<std::string>{"d2d4"});
    EXPECT_EQ(Listed(Play(CPosition(), {"d2d4"})), std::vector<std::string>{"g8f6"});
    for (BookMode mode : {0, 1, 2, 3, 4})
        EXPECT_EQ(Choices(mode, Play(CPosition(), {"d2d4"}), 20), std::set<std::string>{"g8f6"}) << mode;
}

TEST_F(MoveTreeFixture, PawnsReachingTheLastRankPromoteToQueens)
{
    // The last move takes the knight on g8 and can only be stored as h7g8.
    const std::vector<std::string> line = {"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "e7e6", "h6h7", "e6e5", "h7g8"};
    Node node{line.back(), 0, {}};
    // Wraps the chain from its end towards h2h4. The test compares i before lowering it, so the
    // unsigned index runs from 7 down to 0 and stops without wrapping round.
    for (size_t i = line.size() - 1; i-- > 0;)
        node = Node{line[i], 0, {node}};
    Open(TreeBytes({node}));
    const CPosition before = Play(CPosition(), std::vector<std::string>(line.begin(), line.end() - 1));
    const std::vector<BookMoveEntry> entries = m_book->ListMoves(before.GetSetup());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(MoveText(entries[0].GetMove()), "h7g8q");
    EXPECT_EQ(entries[0].m_promotion, kQueen);
    // The bound counts the pawns before a stored move is played. Two were taken on g5 and h6,
    // which leaves 14; the promotion itself comes after the last record's position and does not
    // count.
    EXPECT_EQ(m_book->GetPawnBound(), 14);
}

TEST_F(MoveTreeFixture, MaterialBoundsCutLookupsShort)
{
    Open(TreeBytes({{"e2e4", 0, {{"d7d5", 0, {{"e4d5", 0, {}}}}}}}));
    EXPECT_EQ(m_book->GetPawnBound(), 16); // the leaf e4d5 stands in a position with all pawns
    EXPECT_EQ(m_book->GetPieceBound(), 16);
    // Two bare kings have fewer pawns than the bound of 16, so no position of the tree can match.
    EXPECT_TRUE(Listed(FromFen(L"4k3/8/8/8/8/8/8/4K3 w - - 0 1")).empty());
    EXPECT_EQ(Listed(Play(CPosition(), {"e2e4", "d7d5"})), std::vector<std::string>{"e4d5"});
}

TEST_F(MoveTreeFixture, DamagedAndMissingFilesGiveEmptyBooks)
{
    std::vector<uint8_t> truncated = TreeBytes({{"e2e4", 0, {{"e7e5", 0, {}}}}, {"d2d4", 0, {}}});
    // Four of the six bytes remain: e2e4 and e7e5. The record of e2e4 lacks the 0x40 flag and so
    // promises a sibling that is not there.
    truncated.resize(truncated.size() - 2); // the last top-level record is missing
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        BookFileState state;
    };
    std::vector<uint8_t> halfRecord = TreeBytes({{"e2e4", 0, {}}});
    halfRecord.pop_back();
    const Case cases[] = {
        {"tree ends early", truncated, BookFileState::Damaged},
        {"half a record", halfRecord, BookFileState::Damaged},
        {"only a continuation flag", {0x0C, 0x1C}, BookFileState::Damaged},
        {"empty file", {}, BookFileState::Ready},
        {"bytes after the tree are ignored", Concat(TreeBytes({{"e2e4", 0, {}}}), {0x0B}), BookFileState::Ready},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.bytes);
        EXPECT_EQ(m_book->GetFileState(), c.state);
        if (c.state != BookFileState::Ready) {
            EXPECT_TRUE(Listed(CPosition()).empty());
        }
    }
    // Even a missing file gives a book object, which can be asked and answers with no moves.
    m_book = OpenMoveTreeBook(L"/nonexistent/talvorn/book.tbk");
    EXPECT_EQ(m_book->GetFileState(), BookFileState::Unreadable);
    EXPECT_TRUE(Listed(CPosition()).empty());
    EXPECT_TRUE(m_book->ChooseMove(CPosition().GetSetup()).IsNull());
}

// The position part of a FEN text (counters left out).
std::string PositionText(const CPosition& position)
{
    const std::wstring fen = position.WriteFEN();
    std::string text(fen.begin(), fen.end());
    // Cuts the last two fields, so "w KQkq - 0 1" ends as "w KQkq -". Positions reached after
    // different numbers of moves then compare equal.
    for (int i = 0; i < 2; ++i)
        text.erase(text.find_last_of(' '));
    return text;
}

TEST_F(MoveTreeFixture, RandomTreeListsEveryPositionsMovesDespitePruning)
{
    // A random tree of legal moves, 6 plies deep, with two or three moves per
    // position; captures, promotions and lost castling rights occur in it.
    std::mt19937 random(2024);
    std::map<std::string, std::vector<std::string>> expected;
    std::vector<std::string> order;
    // A line never comes back to a position it passed: the reader does not
    // look for a position inside the continuations of the same position.
    std::set<std::string> line;
    // Returns the moves for one position and fills expected on the way. Position is passed by
    // value, so each call can play on from its own copy; depth counts the plies still to be added.
    std::function<std::vector<Node>(CPosition, int)> grow = [&](CPosition position, int depth) {
        line.insert(PositionText(position));
        std::vector<ChessMove> legal;
        position.GetLegalMoves(legal);
        // The format stores queen promotions only.
        std::erase_if(legal, [&](const ChessMove& m) {
            CPosition next = position;
            CMoveUndo undo;
            next.MakeMove(m, undo);
            // Each move is tried on a copy, because the check for a repeated position needs the
            // position after it.
            return (m.promotion != 0 && KindOf(m.promotion) != kQueen) || line.count(PositionText(next)) != 0;
        });
        std::shuffle(legal.begin(), legal.end(), random);
        // Prefer captures so that material changes along the lines.
        std::stable_partition(legal.begin(), legal.end(),
                              [&](const ChessMove& m) { return position.GetPiece(m.to) != 0 && random() % 2; });
        std::vector<Node> level;
        const size_t width = std::min<size_t>(legal.size(), 2 + random() % 2);
        // The recursion below adds entries to the map while this reference is in use; std::map
        // keeps references valid on insertion.
        std::vector<std::string>& listed = expected[PositionText(position)];
        for (size_t i = 0; i < width; ++i) {
            const std::string text = MoveText(legal[i]).substr(0, 4);
            // Another line may have reached this position already, so its moves are added to the
            // same list, without doubles and in file order. With every grade 0, that is also the
            // order the book must list them in.
            if (std::find(listed.begin(), listed.end(), MoveText(legal[i])) == listed.end())
                listed.push_back(MoveText(legal[i]));
            Node node{text, 0, {}};
            if (depth > 1) {
                CPosition next = position;
                CMoveUndo undo;
                next.MakeMove(legal[i], undo);
                node.next = grow(next, depth - 1);
            }
            level.push_back(node);
        }
        // Removed on the way back, so that other lines may pass through the position; just a
        // return within one line is barred.
        line.erase(PositionText(position));
        return level;
    };
    const std::vector<Node> tree = grow(CPosition(), 6);
    Open(TreeBytes(tree));
    ASSERT_EQ(m_book->GetFileState(), BookFileState::Ready);

    // Look every position of the tree up again by replaying the tree.
    std::set<std::string> checked;
    std::function<void(CPosition, const std::vector<Node>&)> check = [&](CPosition position,
                                                                         const std::vector<Node>& level) {
        // An empty level returns before the position is marked as checked. A position that ends
        // one line but has moves in another is thus still looked up when the other line reaches
        // it.
        if (level.empty() || !checked.insert(PositionText(position)).second) return;
        ASSERT_EQ(Listed(position), expected[PositionText(position)]) << PositionText(position);
        for (const Node& node : level)
            check(Play(position, {node.move}), node.next);
    };
    check(CPosition(), tree);
    EXPECT_GT(checked.size(), 100u);
}

TEST_F(MoveTreeFixture, PositionRepeatedMoreThan256TimesStaysBounded)
{
    // Knights shuffle back to the start position 300 times; each time the
    // book offers e2e4 there. The line is 1,200 plies deep.
    auto record = [](std::vector<uint8_t>& out, const char* move, bool leaf, bool last) {
        out.push_back(static_cast<uint8_t>(FileSquare(move) | (last ? 0x40 : 0) | (leaf ? 0x80 : 0)));
        out.push_back(static_cast<uint8_t>(FileSquare(move + 2)));
    };
    std::vector<uint8_t> bytes;
    // Each round is nested in the last move of the round before: e2e4 is a leaf with a sibling to
    // come, and the four knight moves are single continuations that lead back to the start
    // position.
    for (int i = 0; i < 300; ++i) {
        record(bytes, "e2e4", true, false);
        record(bytes, "g1f3", false, true);
        record(bytes, "g8f6", false, true);
        record(bytes, "f3g1", false, true);
        record(bytes, "f6g8", false, true);
    }
    // Ends the innermost level, which the last f6g8 has announced by leaving out the leaf flag.
    record(bytes, "e2e4", true, true);
    Open(bytes);
    ASSERT_EQ(m_book->GetFileState(), BookFileState::Ready);
    // The start position occurs 301 times and offers e2e4 in each place, yet both moves are listed
    // once.
    EXPECT_EQ(Listed(CPosition()), (std::vector<std::string>{"e2e4", "g1f3"}));
    EXPECT_EQ(Listed(Play(CPosition(), {"g1f3", "g8f6"})), std::vector<std::string>{"f3g1"});
}

} // namespace

} // namespace talvorn
