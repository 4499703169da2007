/*
 * Checks copying and pasting of positions and games, first directly on a fake clipboard, then
 * through CClipboardSnapshot. The direct tests set the fake's text fields and call the Can, Paste
 * and Copy functions on it. The snapshot tests play the other side as well: an owner change is
 * begun, its formats are offered under the number that call returned, and a fetch then asks the
 * fake owner, which may answer at once or later. The last tests cover what the user is told when a
 * paste is refused or read in part.
 */
#include "widgets/Clipboard.h"
#include "widgets/ClipboardSnapshot.h"
#include "widgets/tests/FakeClipboard.h"

#include "core/pgn/PgnGame.h"
#include "core/tests/SetupPositionCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>

using namespace talvorn;
using talvorn::testing::CFakeClipboard;

namespace {

// The position after 1.e4 e5. It is not the start position, so a paste that did nothing cannot
// pass for one that worked.
const wchar_t* const kFen = L"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

TEST(Clipboard, PrivateTextKeepsItsZeroAndStopsAtTheFirst)
{
    const std::vector<uint8_t> block = EncodePrivateClipboardText(L"K\u00e9");
    // Two bytes a character, low byte first, and the closing zero counted in: 2 letters and the
    // zero make 6 bytes.
    EXPECT_EQ(block, (std::vector<uint8_t>{'K', 0, 0xE9, 0, 0, 0}));
    EXPECT_EQ(DecodePrivateClipboardText(block.data(), block.size()), L"K\u00e9");
    // The zero unit ends the text after "ab", although the size reaches past the "c".
    const uint8_t cut[] = {'a', 0, 'b', 0, 0, 0, 'c', 0};
    EXPECT_EQ(DecodePrivateClipboardText(cut, sizeof cut), L"ab");
    // No zero: everything within the size, an odd last byte left out.
    EXPECT_EQ(DecodePrivateClipboardText(cut, 3), L"a");
    EXPECT_EQ(DecodePrivateClipboardText(cut, 0), L"");
}

TEST(Clipboard, PositionsCopiedAndPasted)
{
    CFakeClipboard clipboard;
    CPosition position;
    ASSERT_TRUE(position.ReadFEN(kFen));
    ASSERT_TRUE(CopyPositionToClipboard(clipboard, position));
    EXPECT_EQ(clipboard.m_unicode, std::wstring(kFen)); // plain text for others
    EXPECT_TRUE(CanPastePosition(clipboard));
    // The private format wins over plain text.
    clipboard.m_unicode = L"garbage";
    // With the plain text spoilt, a correct result can come from the private format alone.
    CPosition pasted;
    EXPECT_TRUE(PastePositionFromClipboard(clipboard, pasted));
    EXPECT_EQ(pasted.WriteFEN(), kFen);

    // An optional without a value stands for a format the clipboard does not hold.
    struct Case {
        std::optional<std::wstring> unicode;
        std::optional<std::string> ansi;
        bool pastes;
    };
    // The explicit length in the fourth case carries the zero into the string: 27 characters of
    // FEN, the zero and 4 more make 32. Without it the string would end at the zero and the case
    // would repeat the third.
    const Case cases[] = {
        {std::wstring(kFen), std::nullopt, true},                         // typed elsewhere, plain text
        {L"Dear John", std::nullopt, false},                              // any other text
        {std::nullopt, std::string("8/8/8/8/8/8/8/K6k w - - 0 1"), true}, // 8-bit only
        {std::nullopt, std::string("8/8/8/8/8/8/8/K6k w - - 0 1\0junk", 32), true},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        CFakeClipboard other;
        other.m_unicode = c.unicode;
        other.m_ansi = c.ansi;
        CPosition target;
        // The test that enables the command and the paste itself must agree in these cases.
        EXPECT_EQ(CanPastePosition(other), c.pastes);
        EXPECT_EQ(PastePositionFromClipboard(other, target), c.pastes);
    }
    CFakeClipboard closed;
    // A clipboard that cannot be opened must make the copy report failure.
    closed.m_opens = false;
    EXPECT_FALSE(CopyPositionToClipboard(closed, position));
}

TEST(Clipboard, GamesStartWithTheirTagsAndPasteBack)
{
    CGame game;
    ASSERT_TRUE(ParsePgnGame(L"[White \"Anders\u00e9n\"]\n[Black \"Kieseritzky\"]\n\n1. e4 e5 2. f4 1-0\n", &game));
    CFakeClipboard clipboard;
    ASSERT_TRUE(CopyGameToClipboard(clipboard, game));
    ASSERT_TRUE(clipboard.m_unicode.has_value());
    // rfind from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(clipboard.m_unicode->rfind(L"[Event ", 0), 0u) << *clipboard.m_unicode;
    // The move numbers come back without the blank that the source text had after them.
    EXPECT_NE(clipboard.m_unicode->find(L"]\n\n1.e4 e5 2.f4 1-0"), std::wstring::npos) << *clipboard.m_unicode;
    EXPECT_TRUE(CanPasteGame(clipboard));
    CGame pasted;
    ASSERT_TRUE(PasteGameFromClipboard(clipboard, pasted));
    EXPECT_EQ(pasted.GetHeader().m_white, L"Anders\u00e9n");
    // The size counts single moves, not pairs: e4, e5 and f4.
    EXPECT_EQ(pasted.GetMainLine().GetSize(), 3);

    // 8-bit text as a file without a mark reads: UTF-8 when valid, else in
    // code page 1252; text that is no game changes nothing.
    for (const char* bytes : {"[White \"Anders\xe9n\"]\n\n1. d4 *\n", "[White \"Anders\xc3\xa9n\"]\n\n1. d4 *\n"}) {
        // The first text has a lone E9 byte, which is not valid UTF-8 and so is read in the code
        // page; the second has the same letter as the UTF-8 pair C3 A9. Both must give the same
        // name.
        CFakeClipboard ansi;
        ansi.m_ansi = std::string(bytes);
        CGame fromAnsi;
        ASSERT_TRUE(PasteGameFromClipboard(ansi, fromAnsi));
        EXPECT_EQ(fromAnsi.GetHeader().m_white, L"Anders\u00e9n");
    }
    CFakeClipboard prose;
    // The comment is never closed and no move or tag follows.
    prose.m_unicode = L"{ only a comment";
    EXPECT_FALSE(CanPasteGame(prose));
    EXPECT_FALSE(PasteGameFromClipboard(prose, pasted));
    // The target still holds the game pasted earlier, so a refused paste left it alone.
    EXPECT_EQ(pasted.GetHeader().m_white, L"Anders\u00e9n");
}

// An owner change costs only the names of the formats offered: the data is
// fetched when a paste asks for it, and the paste completes on the answer.
TEST(ClipboardSnapshot, AnOwnerChangeKeepsOnlyFormatNamesAndAPasteFetchesTheText)
{
    using talvorn::testing::CFakeClipboardOwner;
    const auto bytes = [](std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    CFakeClipboard system;
    CFakeClipboardOwner owner;
    CClipboardSnapshot snapshot(&system, &owner);
    EXPECT_FALSE(snapshot.OffersText()); // nothing offered yet

    // Another program offers a large text: nothing is fetched.
    std::string large = "[White \"Anders\xe9n\"]\n\n1. e4 *\n";
    // Blanks pad the game to 8 MiB, large enough to matter yet under the bound for pasted text, so
    // the later fetch is not refused.
    large.resize(8 << 20, ' ');
    owner.m_data[kAnsiTextTarget] = bytes(large);
    // The returned number ties the list of formats to this owner; OfferFormats has to be given it
    // back.
    uint64_t change = snapshot.BeginOwnerChange();
    snapshot.OfferFormats(change, {kAnsiTextTarget, L"TARGETS"});
    EXPECT_TRUE(snapshot.OffersText());
    // OffersTextOr accepts either the private format or plain text; here it is the plain text that
    // counts, as the next check shows.
    EXPECT_TRUE(snapshot.OffersTextOr(kGameTextFormat));
    EXPECT_FALSE(snapshot.Offers(kGameTextFormat));
    EXPECT_TRUE(owner.m_asked.empty()) << "no data before a paste";

    // The paste asks, and completes only when the owner answers.
    owner.m_answersAtOnce = false;
    // Stays without a value until the callback runs, which tells "not answered yet" from "answered
    // with nothing".
    std::optional<CPastedText> pasted;
    snapshot.FetchText(kGameTextFormat, [&](CPastedText text) { pasted = std::move(text); });
    EXPECT_EQ(owner.m_asked, std::vector<std::wstring>{kAnsiTextTarget});
    EXPECT_FALSE(pasted) << "an owner that has not answered holds nothing";
    owner.AnswerAll();
    ASSERT_TRUE(pasted && pasted->m_text);
    CGame game;
    std::wstring note;
    ASSERT_TRUE(ReadPastedGame(*pasted->m_text, game, note));
    EXPECT_EQ(game.GetHeader().m_white, L"Anders\u00e9n"); // code page 1252

    // The private format first; one answered with nothing gives way to the
    // UTF-8 text; a late list of an earlier owner is dropped.
    owner.m_answersAtOnce = true;
    owner.m_asked.clear();
    // The owner holds UTF-8 text alone, while the list offered below also names the position
    // format. Asking for that one brings nothing, which forces the step to the next format.
    owner.m_data = {{kUtf8TextTarget, bytes("8/8/8/8/8/8/8/K6k w - - 0 1")}};
    // The number of the earlier owner, kept to play a format list that arrives after the owner has
    // changed.
    const uint64_t stale = change;
    change = snapshot.BeginOwnerChange();
    snapshot.OfferFormats(stale, {kGameTextFormat});
    EXPECT_FALSE(snapshot.OffersText());
    snapshot.OfferFormats(change, {kPositionTextFormat, kUtf8TextTarget});
    snapshot.FetchText(kPositionTextFormat, [&](CPastedText text) { pasted = std::move(text); });
    // The order matters: the private format is asked for first, the UTF-8 text after its empty
    // answer.
    EXPECT_EQ(owner.m_asked, (std::vector<std::wstring>{kPositionTextFormat, kUtf8TextTarget}));
    EXPECT_EQ(pasted->m_text, L"8/8/8/8/8/8/8/K6k w - - 0 1");

    // A copy of this program is known at once, reaches the system and
    // pastes without asking anyone.
    owner.m_asked.clear();
    CPosition position;
    ASSERT_TRUE(position.ReadFEN(kFen));
    ASSERT_TRUE(snapshot.PutText(PositionClipboardText(position), kPositionTextFormat));
    // The system clipboard gets the text too, so other programs can paste it.
    EXPECT_EQ(system.m_unicode, std::wstring(kFen));
    EXPECT_TRUE(snapshot.Offers(kPositionTextFormat));
    EXPECT_FALSE(snapshot.Offers(kGameTextFormat));
    snapshot.FetchText(kPositionTextFormat, [&](CPastedText text) { pasted = std::move(text); });
    EXPECT_EQ(pasted->m_text, std::wstring(kFen));
    // The list was cleared before the copy, so an entry here would mean that the snapshot asked
    // the owner for its own text.
    EXPECT_TRUE(owner.m_asked.empty());

    // Nothing offered, or a clipboard that cannot be opened.
    snapshot.BeginOwnerChange();
    // No formats follow the owner change, so the callback gets neither a text nor a refusal: an
    // empty clipboard is no reason for a message.
    snapshot.FetchText(kGameTextFormat, [&](CPastedText text) { pasted = std::move(text); });
    EXPECT_FALSE(pasted->m_text);
    EXPECT_EQ(pasted->m_refusal, L"");
    system.m_opens = false;
    EXPECT_FALSE(snapshot.PutText(L"x", kGameTextFormat));
    // A snapshot made without a system clipboard refuses the copy as well.
    EXPECT_FALSE(CClipboardSnapshot().PutText(L"x", kGameTextFormat));
}

// A text longer than a game can be is refused with a message, whatever its
// format; one at the bound is read.
TEST(ClipboardSnapshot, ATextLongerThanAGameIsRefusedWithAMessage)
{
    talvorn::testing::CFakeClipboardOwner owner;
    // Fetching needs the owner alone, so no system clipboard is given.
    CClipboardSnapshot snapshot(nullptr, &owner);
    // The bound itself, one byte more, and 52 MiB: the first is read, the other two are refused.
    for (const size_t size : {kLongestPastedText, kLongestPastedText + 1, size_t{52} << 20}) {
        SCOPED_TRACE(size);
        owner.m_data = {{kUtf8TextTarget, std::vector<uint8_t>(size, ' ')}};
        snapshot.OfferFormats(snapshot.BeginOwnerChange(), {kUtf8TextTarget});
        std::optional<CPastedText> pasted;
        snapshot.FetchText(kGameTextFormat, [&](CPastedText text) { pasted = std::move(text); });
        ASSERT_TRUE(pasted);
        // Text and refusal exclude each other: the longer sizes bring no text but the message,
        // which names the size.
        EXPECT_EQ(pasted->m_text.has_value(), size <= kLongestPastedText);
        EXPECT_EQ(pasted->m_refusal, size <= kLongestPastedText ? L"" : PastedTextTooLongMessage(size));
    }
    // Sizes as the file manager shows them; one byte over reads as over.
    EXPECT_EQ(PastedTextTooLongMessage(52'800'000),
              L"The clipboard's text is longer than a game can be (52.8 MB; a paste takes at most 16.7 MB). Nothing "
              L"was pasted.");
    EXPECT_NE(PastedTextTooLongMessage(kLongestPastedText + 1).find(L"(16.8 MB;"), std::wstring::npos);
}

TEST(Clipboard, APastedPositionOrFenTagThatCannotAriseIsRefusedWithItsReason)
{
    for (const auto& c : talvorn::testing::kSetupPositionCases) {
        SCOPED_TRACE(std::string(c.fen, c.fen + wcslen(c.fen)));
        // An empty problem marks a position that is accepted, and then no message is expected.
        const std::wstring refusal = *c.problem ? L"The position is illegal: " + std::wstring(c.problem) + L"." : L"";
        CFakeClipboard clipboard;
        clipboard.m_unicode = c.fen;
        EXPECT_TRUE(CanPastePosition(clipboard)) << "the paste is offered, to say why it is refused";
        CPosition position;
        std::wstring said;
        EXPECT_EQ(PastePositionFromClipboard(clipboard, position, &said), *c.problem == 0);
        EXPECT_EQ(said, refusal);
        // Where the case gives no resulting FEN, the position is left unchecked.
        if (*c.taken) {
            EXPECT_EQ(position.WriteFEN(), c.taken);
        }

        CGame game;
        // The game already has a move, so it is not a fresh one when the paste reaches it.
        game.EnterMove(ChessMove(SquareOf(4, 1), SquareOf(4, 3)));
        clipboard.m_unicode = L"[SetUp \"1\"]\n[FEN \"" + std::wstring(c.fen) + L"\"]\n\n*\n";
        EXPECT_EQ(PasteGameFromClipboard(clipboard, game, &said), *c.problem == 0);
        // The reason is the same as for a position, with the game named in front.
        EXPECT_EQ(said, *c.problem ? L"The pasted game: " + refusal : L"");
        // After a refusal without a resulting FEN the start position must still be that of a new
        // CPosition.
        EXPECT_EQ(game.GetStartPosition().WriteFEN(), *c.taken ? c.taken : CPosition().WriteFEN());
    }
}

TEST(Clipboard, APastedGameIsReadUpToItsFirstMoveThatCannotBePlayed)
{
    // The text pasted, the start of the move text expected back, and the note. Moves after the
    // unreadable one are dropped even if they could be played. A Black move is named with three
    // dots, and when both notes apply, the unreadable move comes before the count of games.
    const struct {
        const wchar_t* text;
        const wchar_t* moves;
        const wchar_t* note;
    } cases[] = {
        {L"1. e4 e5 2. Ke3 Nc6 3. Nf3 *", L"1.e4 e5",
         L"The pasted game: move 2. \"Ke3\" could not be read. The game is loaded up to that move."},
        {L"1. e4 e5 2. Qh8 Nc6 3. Bc4 Nf6 *", L"1.e4 e5",
         L"The pasted game: move 2. \"Qh8\" could not be read. The game is loaded up to that move."},
        {L"1. e4 e5 2. Nf3 Nc6 3. Bc4 Qxf7 4. O-O *", L"1.e4 e5 2.Nf3 Nc6 3.Bc4",
         L"The pasted game: move 3... \"Qxf7\" could not be read. The game is loaded up to that move."},
        {L"1. e4 e5 2. Nf3 *", L"1.e4 e5 2.Nf3", L""},
        // A text of several games: the first is loaded, and the note says
        // how many the clipboard holds.
        {L"[Event \"1\"]\n\n1. e4 e5 *\n\n[Event \"2\"]\n\n1. d4 *\n\n[Event \"3\"]\n\n1. c4 *\n\n"
         L"[Event \"4\"]\n\n1. Nf3 *\n\n[Event \"5\"]\n\n1. b3 *\n",
         L"1.e4 e5", L"The clipboard holds 5 games; the first of them is loaded."},
        {L"1. e4 e5 2. Ke3 *\n\n1. d4 *\n", L"1.e4 e5",
         L"The pasted game: move 2. \"Ke3\" could not be read. The game is loaded up to that move.\n"
         L"The clipboard holds 2 games; the first of them is loaded."},
    };
    for (const auto& c : cases) {
        CFakeClipboard clipboard;
        clipboard.m_unicode = c.text;
        CGame game;
        std::wstring note;
        ASSERT_TRUE(PasteGameFromClipboard(clipboard, game, &note)) << c.text;
        EXPECT_EQ(note, c.note);
        std::wstring moves;
        WritePgnMoveText(moves, game);
        // Compared as a prefix, since the written text may go on after the last move, for instance
        // with the result.
        EXPECT_EQ(moves.rfind(c.moves, 0), 0u) << moves;
        // Numbers are joined to their moves, so each blank separates two moves: "1.e4 e5 2.Nf3"
        // has 2 blanks and 3 moves. This catches extra moves, which the prefix test would let
        // through.
        EXPECT_EQ(game.GetMainLine().GetSize(),
                  static_cast<int>(std::count(c.moves, c.moves + wcslen(c.moves), L' ')) + 1);
    }
}

} // namespace
