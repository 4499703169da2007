/*
 * Tests how PGN text becomes a game and what the writer gives back for it. The main path is Read,
 * which calls ParsePgnGameParts and returns header, start position and main line, with variations
 * and annotations hanging on the moves; ParseSanMoveText, ParsePgnHeader and ParseTimeControlText
 * are also tested alone. The round-trip tests hand the result to WritePgnGameParts, which appends
 * to its string, and read that text again. Clocks and move times are held in milliseconds.
 */
#include "core/chess/AnnotationList.h"
#include "core/pgn/PgnCommentCommands.h"
#include "core/pgn/PgnReader.h"
#include "core/pgn/PgnTimeControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace talvorn::pgn_reader_test {

namespace {

// The main line's moves as "from-to" square numbers.
std::vector<ChessMove> Moves(const CMoveLine& line)
{
    std::vector<ChessMove> moves;
    for (int i = 0; i < line.GetSize(); ++i)
        moves.push_back(line[i].GetMove());
    return moves;
}

// Reads a game that is expected to parse. The check is an EXPECT because a gtest ASSERT returns
// without a value and so cannot stand in a function that returns one; after a failure the test
// goes on with whatever parts holds. A text that must be refused goes to ParsePgnGameParts
// directly.
PgnGameParts Read(const std::wstring& text)
{
    PgnGameParts parts;
    EXPECT_TRUE(ParsePgnGameParts(text, parts)) << text;
    return parts;
}

bool HasSymbol(const CMoveNode& node, int code)
{
    auto symbols = node.m_annotations.GetSymbols();
    return symbols && std::find(symbols->begin(), symbols->end(), code) != symbols->end();
}

// Turns a name such as "e2" into a square: 'e' - 'a' is file 4 and '2' - '1' is rank 1. The name
// needs a small file letter followed by the rank digit.
constexpr int Sq(const char* name) { return SquareOf(name[0] - 'a', name[1] - '1'); }

} // namespace

TEST(PgnReader, ReadsTheMainLine)
{
    PgnGameParts parts = Read(L"[Event \"x\"]\n1. e4 e5 2. Nf3 *");
    EXPECT_EQ(Moves(parts.mainLine),
              (std::vector<ChessMove>{{Sq("e2"), Sq("e4")}, {Sq("e7"), Sq("e5")}, {Sq("g1"), Sq("f3")}}));
    EXPECT_EQ(parts.header.m_event.m_name, L"x");
    EXPECT_FALSE(parts.setUp);

    // A game may have no tag pairs at all.
    EXPECT_EQ(Read(L"1. e4 e5 *").mainLine.GetSize(), 2);
    // A stray bracket ends the game; "nf3" reads as f3.
    EXPECT_EQ(Read(L"[A \"\"] 1. e4 ) e5").mainLine.GetSize(), 1);
    EXPECT_EQ(Moves(Read(L"[A \"\"] 1. nf3").mainLine), (std::vector<ChessMove>{{Sq("f2"), Sq("f3")}}));
}

// A text gives a move when its piece, its target and any origin it names fit a legal move. With
// knights on b1 and f3, "Nbd2", "N1d2" and "Nb1d2" all pick b1. A pawn reaching the last rank
// needs its promotion letter, with or without "=", so "e8" alone gives nothing. Castling reads
// with zeros as well as with the letter O.
TEST(PgnReader, ResolvesMovesAgainstTheLegalMoves)
{
    struct Case {
        const wchar_t* fen;
        const wchar_t* text;
        ChessMove move; // from == to == 0 with `none` for no move
        bool none;
    } cases[] = {
        {L"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", L"Nbd2", {Sq("b1"), Sq("d2")}, false},
        {L"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", L"N1d2", {Sq("b1"), Sq("d2")}, false},
        {L"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", L"Nb1d2", {Sq("b1"), Sq("d2")}, false},
        {L"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", L"Nb1xd2", {Sq("b1"), Sq("d2")}, false},
        // Two knights match: the last in generation order (square order) wins.
        {L"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", L"Nd2", {Sq("f3"), Sq("d2")}, false},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", L"g1f3", {Sq("g1"), Sq("f3")}, false},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", L"Nf3+", {Sq("g1"), Sq("f3")}, false},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", L"Nd2", {}, true},
        {L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", L"O-O", {}, true},
        {L"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", L"e8", {}, true},
        {L"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", L"e8Q", {Sq("e7"), Sq("e8"), kQueen}, false},
        {L"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", L"e8=N", {Sq("e7"), Sq("e8"), kKnight}, false},
        {L"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", L"0-0-0", {Sq("e8"), Sq("c8")}, false},
        {L"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", L"O-O", {}, true},
        // A pinned knight cannot move: only the free one matches.
        {L"4k3/8/8/8/b7/8/2N1N3/4K3 w - - 0 1", L"Nd4", {Sq("e2"), Sq("d4")}, false},
    };
    for (const Case& c : cases) {
        CPosition position;
        ASSERT_TRUE(position.ReadFEN(c.fen)) << c.fen;
        std::optional<ChessMove> move = ParseSanMoveText(c.text, position);
        if (c.none) {
            EXPECT_FALSE(move) << c.text;
        } else {
            ASSERT_TRUE(move) << c.text;
            EXPECT_EQ(*move, c.move) << c.text;
        }
    }
}

TEST(PgnReader, CommentsGlyphsAndVariations)
{
    PgnGameParts parts = Read(L"[A \"\"] {Before all} 1. e4 $1 {After e4} e5 ({one} {two} 1... c5 {12} ?? (1... e6) "
                              L"2. Nf3 {12}) 2. Nf3 {45} *");
    ASSERT_EQ(parts.mainLine.GetSize(), 3);
    const CMoveNode& e4 = parts.mainLine[0];
    // A comment ahead of the first move belongs to that move, as its text before, and leaves the
    // root without text.
    EXPECT_EQ(e4.m_annotations.GetTextBefore(), L"Before all");
    EXPECT_FALSE(parts.root.m_annotations.HasTextAfter());
    EXPECT_EQ(e4.m_annotations.GetTextAfter(), L"After e4");
    EXPECT_TRUE(HasSymbol(e4, 1));

    const CMoveNode& e5 = parts.mainLine[1];
    ASSERT_EQ(e5.GetVariationCount(), 1);
    const CMoveLine& variation = *e5.GetVariation(0);
    ASSERT_EQ(variation.GetSize(), 2);
    EXPECT_EQ(variation[0].m_annotations.GetTextBefore(), L"two");
    // A number after a move is its time; the glyph attaches to the move too.
    EXPECT_EQ(variation[0].m_annotations.GetMoveTime(), 12000);
    EXPECT_FALSE(variation[0].m_annotations.HasTextAfter());
    EXPECT_TRUE(HasSymbol(variation[0], 4));
    // The nested (1... e6) is an alternative to c5 and so hangs on c5, not on the move that
    // follows it.
    EXPECT_EQ(variation[0].GetVariationCount(), 1);
    EXPECT_EQ(variation[1].m_annotations.GetMoveTime(), 12000);
    EXPECT_EQ(parts.mainLine[2].m_annotations.GetMoveTime(), 45000);

    // A variation before the first move is ignored. A move that matches no
    // legal move ends its variation: the variation left empty is removed,
    // and the main line reads on.
    PgnGameParts empty = Read(L"[A \"\"] (1. d4) 1. e4 (1. Nd2) e5 *");
    EXPECT_EQ(empty.mainLine.GetSize(), 2);
    EXPECT_EQ(empty.mainLine[0].GetVariationCount(), 0);
    // Nd2 failed inside a variation, so it is recorded in cutVariations and leaves this count at
    // 0; a move that fails in the main line is what raises it.
    EXPECT_EQ(empty.unresolvedMoves, 0);
    EXPECT_FALSE(empty.firstUnresolved.has_value());
    ASSERT_EQ(empty.cutVariations.size(), 1u);
    EXPECT_EQ(empty.cutVariations[0].text, L"Nd2");
    EXPECT_EQ(empty.cutVariations[0].variation, L"1.Nd2");
}

TEST(PgnReader, GameLongerThanTheFirstReservedRoom)
{
    // Thousands of moves with comments and variations all along, then one
    // that matches no legal move: every move before it lands in order, each
    // comment and variation stays with its own move, nothing after it is read.
    std::wstring text = L"[A \"\"] ";
    // Each round brings both knights home, so the same four moves are legal again in the next, and
    // 1000 rounds make 4000 moves. (Nc6) stands in place of Nf6 and must be taken back before Ng1
    // is read.
    for (int i = 0; i < 1000; ++i)
        text += L"Nf3 {c" + std::to_wstring(i) + L"} Nf6 (Nc6) Ng1 Ng8 ";
    // No legal move fits a1 here. The two knight moves after it would be legal, so a length of
    // exactly 4000 shows that reading stopped at a1.
    PgnGameParts parts = Read(text + L"a1 Nf3 Nf6 *");
    ASSERT_EQ(parts.mainLine.GetSize(), 4000);
    EXPECT_EQ(parts.unresolvedMoves, 1);
    // The first, a middle and the last round. For 777 the comment c777 sits on move 3108, the
    // variation on 3109 and Ng8 on 3111, counted from 0.
    for (int i : {0, 777, 999}) {
        EXPECT_EQ(parts.mainLine[4 * i].m_annotations.GetTextAfter(), L"c" + std::to_wstring(i));
        ASSERT_EQ(parts.mainLine[4 * i + 1].GetVariationCount(), 1) << i;
        EXPECT_EQ(Moves(*parts.mainLine[4 * i + 1].GetVariation(0)), (std::vector<ChessMove>{{Sq("b8"), Sq("c6")}}))
            << i;
        EXPECT_EQ(parts.mainLine[4 * i + 3].GetMove(), ChessMove(Sq("f6"), Sq("g8")));
    }
}

TEST(PgnReader, StartPositionFromTheFenTag)
{
    // The tag puts Black on move at number 30 and leaves White the right to castle short, without
    // which 31. O-O would match no legal move.
    PgnGameParts parts = Read(L"[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 0 30\"] 30... Kd7 31. O-O *");
    EXPECT_TRUE(parts.setUp);
    EXPECT_EQ(parts.start.GetMoveNumber(), 30);
    EXPECT_EQ(parts.mainLine.GetSize(), 2);
    EXPECT_FALSE(Read(L"[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"] e4 *").setUp);
    // Moves are not read from a start the FEN tag does not give.
    PgnGameParts bad;
    EXPECT_FALSE(ParsePgnGameParts(L"[FEN \"not a position\"] e4 *", bad));
    EXPECT_TRUE(bad.badStart);
    EXPECT_EQ(bad.mainLine.GetSize(), 0);
    // The name is case-sensitive: "fen" is an ordinary tag.
    EXPECT_FALSE(Read(L"[fen \"4k3/8/8/8/8/8/8/4K2R b K - 0 30\"] e4 *").setUp);
}

TEST(PgnReader, TagsIntoTheHeader)
{
    CGameHeader h;
    ParsePgnHeader(L"[white \"Anna\"][Black \"?\"][WhiteElo \"99999999999\"][BlackElo \"2500\"]"
                   L"[WhiteClock \"1:02:03\"][BlackClock \"999999999:00:00\"][Result \"1/2-1/2\"]"
                   L"[Date \"2024.05.??\"][EventDate \"????.??.??\"][Round \"3\"][Site \"Here\"][ECO \"B12\"]"
                   L"[EventRounds \"9\"][EventCategoty \"17\"][TimeControl \"40/7200:1800+30\"]"
                   L"[Tags \"attack, endgame\"][WhiteTeam \"Club\"][Misc \"kept\"][Whatever \"kept\"]"
                   L"[PlyCount \"3\"][Event \"Quoted \"name\" here\"] 1. e4 *",
                   h);
    EXPECT_EQ(h.m_white, L"Anna");
    EXPECT_EQ(h.m_black, L"");
    EXPECT_EQ(h.m_whiteElo, 2147483647);
    EXPECT_EQ(h.m_blackElo, 2500);
    // 1:02:03 is 3600 + 120 + 3 = 3723 seconds, held in milliseconds. The hours of Black's clock
    // would overflow, so that value stops at the largest int.
    EXPECT_EQ(h.m_whiteClock, 3723000);
    EXPECT_EQ(h.m_blackClock, 2147483647);
    EXPECT_EQ(h.GetResult(), GameResult::Draw);
    EXPECT_EQ(h.m_date, CDateRecord(2024, 5, 0));
    EXPECT_EQ(h.GetRoundText(), L"3");
    EXPECT_EQ(h.m_event.m_site, L"Here");
    EXPECT_EQ(h.m_eco, L"B12");
    EXPECT_EQ(h.m_event.m_rounds, 9);
    EXPECT_EQ(h.m_event.m_category, 17);
    EXPECT_EQ(FormatTimeControlText(h.m_timeControl), L"40/7200:1800+30");
    EXPECT_EQ(h.m_medals, ParseMedalKeywords(L"attack endgame"));
    // Without this check, two keyword lists that both read as 0 would pass the comparison above.
    EXPECT_NE(h.m_medals, 0);
    EXPECT_EQ(h.m_whiteTeam.m_name, L"Club");
    // Every tag without a field of its own is kept, in the order read.
    ASSERT_EQ(h.m_extraTags.size(), 3u);
    EXPECT_EQ(h.m_extraTags.begin()->first, L"Misc");
    EXPECT_EQ(h.m_extraTags.at(L"Whatever"), L"kept");
    EXPECT_EQ(h.m_extraTags.at(L"PlyCount"), L"3");
    EXPECT_EQ(h.m_event.m_name, L"Quoted \"name\" here");
}

TEST(PgnReader, ResultFromTheTerminationMarker)
{
    // The marker after the moves supplies the result when the Result tag is absent, is "*" or
    // cannot be read, as with "won".
    const struct {
        const wchar_t* text;
        GameResult result;
    } cases[] = {
        {L"1. e4 e5 0-1", GameResult::BlackWins},
        {L"[Event \"x\"] 1. e4 1-0", GameResult::WhiteWins},
        {L"[Result \"*\"] 1. e4 1/2-1/2", GameResult::Draw},
        {L"[Result \"won\"] 1. e4 1-0", GameResult::WhiteWins},
        {L"[Result \"0-1\"] 1. e4 1-0", GameResult::BlackWins}, // the tag stands when it reads
        {L"[Event \"x\"] 1. e4 *", GameResult::Ongoing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text).header.GetResult(), c.result) << c.text;
}

TEST(PgnReader, EveryTagPairReadsBackInItsOrder)
{
    // WhiteElo stands after Result here but before it in the expected text: the writer puts tags
    // that have a field in its own order, so the output is compared with a text of its own and not
    // with this one.
    const std::wstring text =
        L"[Event \"E\"]\n[Site \"S\"]\n[Date \"2024.01.02\"]\n[Round \"1.2.3.4\"]\n"
        L"[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n[WhiteElo \"2400\"]\n"
        L"[Opening \"Quoted \\\"name\\\" [x] back\\\\slash\"]\n[Annotator \"A\"]\n"
        L"[PlyCount \"1\"]\n[Mode \"OTB\"]\n[UTCDate \"2024.01.02\"]\n[Termination \"normal\"]\n\n"
        L"1.e4 1-0\n\n";
    PgnGameParts parts = Read(text);
    EXPECT_EQ(parts.header.m_extraTags.at(L"Opening"), L"Quoted \"name\" [x] back\\slash");
    std::wstring written;
    WritePgnGameParts(written, parts);
    // The round the header's numbers cannot hold stands whole in the roster;
    // the other tags follow in the order read.
    const std::wstring expected = L"[Event \"E\"]\n[Site \"S\"]\n[Date \"2024.01.02\"]\n[Round \"1.2.3.4\"]\n"
                                  L"[White \"W\"]\n[Black \"B\"]\n[WhiteElo \"2400\"]\n[Result \"1-0\"]\n"
                                  L"[Opening \"Quoted \\\"name\\\" [x] back\\\\slash\"]\n[Annotator \"A\"]\n"
                                  L"[PlyCount \"1\"]\n[Mode \"OTB\"]\n[UTCDate \"2024.01.02\"]\n"
                                  L"[Termination \"normal\"]\n\n1.e4 1-0\n\n";
    EXPECT_EQ(written, expected);
    PgnGameParts again = Read(written);
    EXPECT_EQ(again.header, parts.header);
}

TEST(PgnReader, TagValuesTheFieldsDoNotGiveBackAreWrittenAsRead)
{
    // The value is what the tag says, the field what the header makes of it. Where the two differ,
    // as with "01" read as 1 or "300+0" read as 300, the writer must still give the tag's own
    // text.
    struct Case {
        const wchar_t* tag;
        const wchar_t* value;
        const wchar_t* field; // the field's own form after reading
    };
    const Case cases[] = {
        {L"Round", L"-", L""},
        {L"Round", L"256", L"256"},
        {L"Round", L"A", L""},
        {L"Round", L"01", L"1"},
        {L"Round", L"1.2.3.4", L"1.2.3"},
        {L"TimeControl", L"*60", L""},
        {L"TimeControl", L"G/90", L""},
        {L"TimeControl", L"-", L""},
        {L"TimeControl", L"?", L""},
        {L"TimeControl", L"300+0", L"300"},
        {L"TimeControl", L"180", L"180"},
        {L"EventCategory", L"12", L"12"},
        {L"EventCategory", L"Cat. XV", L"0"},
    };
    for (const Case& c : cases) {
        const std::wstring line = L"[" + std::wstring(c.tag) + L" \"" + c.value + L"\"]\n";
        SCOPED_TRACE(std::string(line.begin(), line.end()));
        const PgnGameParts parts = Read(L"[Event \"E\"]\n" + line + L"\n1.e4 *\n");
        const CGameHeader& h = parts.header;
        const std::wstring tag = c.tag;
        // Picks the field the tag fills. An empty time control is shown as empty text because
        // FormatTimeControlText would give "-", which could not be told from a tag value of "-".
        const std::wstring field = tag == L"Round" ? h.GetRoundText()
            : tag == L"TimeControl" ? (h.m_timeControl.IsEmpty() ? L"" : FormatTimeControlText(h.m_timeControl))
                                    : std::to_wstring(h.m_event.m_category);
        EXPECT_EQ(field, c.field);
        std::wstring written;
        WritePgnGameParts(written, parts);
        EXPECT_NE(written.find(line), std::wstring::npos) << std::string(written.begin(), written.end());
        // The writer's own tag name for the category is spelt EventCategoty; it must not turn up
        // beside the EventCategory tag that was read.
        EXPECT_EQ(written.find(L"EventCategoty"), std::wstring::npos);
        EXPECT_EQ(Read(written).header, h);
    }
    // A field changed since is written in its own form.
    PgnGameParts parts = Read(L"[Round \"-\"]\n[TimeControl \"G/90\"]\n[EventCategory \"12\"]\n\n1.e4 *\n");
    // From here the three fields get new values, so the texts kept from reading no longer fit them
    // and must not be written.
    parts.header.SetRoundText(L"4");
    ParseTimeControlText(parts.header.m_timeControl, L"5400");
    parts.header.m_event.m_category = 13;
    std::wstring written;
    WritePgnGameParts(written, parts);
    for (const wchar_t* line : {L"[Round \"4\"]", L"[TimeControl \"5400\"]", L"[EventCategoty \"13\"]"})
        EXPECT_NE(written.find(line), std::wstring::npos) << std::string(written.begin(), written.end());
    for (const wchar_t* stale : {L"G/90", L"\"-\"", L"EventCategory"})
        EXPECT_EQ(written.find(stale), std::wstring::npos) << std::string(written.begin(), written.end());
}

TEST(PgnReader, EveryGlyphOfAMoveIsKept)
{
    // Several glyphs of one kind, as a database program writes them: the
    // slots take the first of each kind, the others are kept beside them, and
    // all are written in the order read.
    PgnGameParts parts = Read(L"[A \"\"]\n\n1. e4 $3 $22 $14 $1 $146 $140 $141 $36 $7 e5 !! ?? *\n");
    // This is a reference into parts, not a copy, so the comparisons with back have to come before
    // SetSymbol changes the same move.
    const CAnnotationList& e4 = parts.mainLine[0].m_annotations;
    // The slots have an order of their own: 140 comes first though $3 was read before it. $1 came
    // after $3 had taken its slot and is therefore kept among the other codes.
    EXPECT_EQ(e4.GetSymbols(), (SymbolCodes{140, 3, 14}));
    EXPECT_EQ(e4.GetMoreSymbols(), (std::vector<uint8_t>{22, 1, 146, 141, 36, 7}));
    EXPECT_EQ(parts.mainLine[1].m_annotations.GetMoreSymbols(), (std::vector<uint8_t>{4}));
    std::wstring written;
    WritePgnGameParts(written, parts);
    EXPECT_NE(written.find(L"1.e4 $3 $22 $14 $1 $146 $140 $141 $36 $7 1...e5 $3 $4 *"), std::wstring::npos)
        << std::string(written.begin(), written.end());
    const PgnGameParts back = Read(written);
    EXPECT_EQ(back.mainLine[0].m_annotations.GetSymbols(), e4.GetSymbols());
    EXPECT_EQ(back.mainLine[0].m_annotations.GetMoreSymbols(), e4.GetMoreSymbols());

    // A slot changed since (the user chose another symbol) is written in
    // slot order, with the codes kept beside the slots.
    parts.mainLine[0].m_annotations.SetSymbol(2);
    // The writer appends, so the text of the first write has to go before the second.
    written.clear();
    WritePgnGameParts(written, parts);
    // The 2 has taken the place of 3 in its slot. The slots 140, 2 and 14 come first and the other
    // six codes follow, so the order read is given up once a slot changes.
    EXPECT_NE(written.find(L"1.e4 $140 $2 $14 $22 $1 $146 $141 $36 $7 1...e5"), std::wstring::npos)
        << std::string(written.begin(), written.end());
}

TEST(PgnReader, EnginePromotionAndHugeMoveNumbers)
{
    PgnGameParts parts = Read(L"[FEN \"8/3P4/8/8/8/8/k7/7K w - - 0 1\"] 1. d7d8q *");
    ASSERT_EQ(parts.mainLine.GetSize(), 1);
    EXPECT_EQ(parts.mainLine[0].GetMove().promotion, kQueen);
    parts = Read(L"[FEN \"8/3P4/8/8/8/8/k7/7K w - - 0 1\"] 1. d7d8b *");
    ASSERT_EQ(parts.mainLine.GetSize(), 1);
    EXPECT_EQ(parts.mainLine[0].GetMove().promotion, kBishop);

    // The largest move number a FEN text gives makes and takes back moves
    // without overflow (variations take the move back).
    parts = Read(L"[FEN \"k7/8/8/8/8/8/8/K7 b - - 0 2147483647\"] 1... Kb8 (1... Ka7 2. Kb1) 2. Kb1 (2. Kb2) Ka8 *");
    EXPECT_EQ(parts.unresolvedMoves, 0);
    EXPECT_EQ(parts.mainLine.GetSize(), 3);
    EXPECT_EQ(parts.start.GetMoveNumber(), CPosition::kMaxMoveNumber);
    CPosition position(parts.start);
    CMoveUndo undo;
    position.MakeMove(parts.mainLine[0].GetMove(), undo);
    // The FEN asks for 2147483647, but the start holds kMaxMoveNumber. Black's move adds one to
    // it, so that limit has to leave room above itself for the moves played from there.
    EXPECT_EQ(position.GetMoveNumber(), CPosition::kMaxMoveNumber + 1);
    // The undo record filled by MakeMove has to come back with the same move; together they
    // restore the start, move number included.
    position.UnmakeMove(parts.mainLine[0].GetMove(), undo);
    EXPECT_EQ(position, parts.start);
    EXPECT_EQ(position.GetMoveNumber(), CPosition::kMaxMoveNumber);
}

TEST(PgnReader, TimeControlText)
{
    // Texts that give no period, such as "*60" or "40/", are written as "-". A leading minus is
    // passed over, so "-60" reads as 60, and a move count that is too large stops at the largest
    // int.
    struct Case {
        const wchar_t* text;
        const wchar_t* written;
    } cases[] = {
        {L"300+5", L"300+5"},
        {L"40/7200", L"40/7200"},
        {L"40/7200:1800+30", L"40/7200:1800+30"},
        {L"-", L"-"},
        {L"?", L"-"},
        {L"*60", L"-"},
        {L"-60", L"60"},
        {L"40/", L"-"},
        {L"99999999999/5", L"2147483647/5"},
    };
    for (const Case& c : cases) {
        CTimeControl tc;
        ParseTimeControlText(tc, c.text);
        EXPECT_EQ(FormatTimeControlText(tc), c.written) << c.text;
    }
    CTimeControl tc;
    ParseTimeControlText(tc, L"300+5");
    ASSERT_EQ(tc.GetSize(), 1);
    // 300 and 5 seconds become 300000 and 5000 milliseconds. The third value, the number of moves,
    // is 0 because the text has no part like "40/".
    EXPECT_EQ(tc.GetAt(0), (TimeControlPeriod{300000, 5000, 0}));
}

} // namespace talvorn::pgn_reader_test
