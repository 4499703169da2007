/*
 * Follows lesson events from their text to the board: type and text are decoded to command bytes,
 * the bytes are applied to a game, and a reader puts them into words. Builders at the top make the
 * byte records the tests feed in. The gatherer keeps unfinished pieces between events and the
 * snapshot remembers whether a game was started, so the order of calls matters in most tests. The
 * last two go the whole way, from a written outline through the script maker to the game or the
 * words.
 */
#include "views/media/BoardScriptCommand.h"
#include "views/media/BoardScriptText.h"
#include "views/media/LessonEventReader.h"
#include "views/media/LessonScriptMaker.h"

#include "core/binary/GameForm.h"
#include "core/chess/AnnotationList.h"
#include "core/tests/GameTestHelpers.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace talvorn::media {
namespace {

using Bytes = std::vector<uint8_t>;

// Lays out a command as two 32-bit words, lowest byte first, followed by the payload. Type 4
// begins 04 00 00 00, the parameter fills the next four bytes, and the payload starts at offset 8.
std::vector<uint8_t> Record(uint32_t type, uint32_t parameter, const Bytes& payload = {})
{
    Bytes bytes;
    for (uint32_t word : {type, parameter})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Uses the list's own Write, so the payload keeps the form that the commands read back and its
// layout is not repeated here.
Bytes AnnotationBytes(const CAnnotationList& list)
{
    CMemFile file;
    list.Write(file);
    return file.TakeBytes();
}

// Makes a type 12 command that carries only text after the move. The parameter picks the target: 0
// for the current move, 1 for the start node.
Bytes CommentBytes(uint32_t parameter, const std::wstring& textAfter)
{
    CAnnotationList list;
    list.SetTextAfter(textAfter, 0);
    return Record(12, parameter, AnnotationBytes(list));
}

// Action and variation number share the parameter word, so the number must stay clear of the
// action's bits: action 256 with variation 9 goes out as 265. The payload is four bytes: from, to,
// a zero and the promotion.
Bytes PlayMoveBytes(const ChessMove& move, uint32_t action, uint32_t variation = 0)
{
    return Record(4, action | variation,
                  {static_cast<uint8_t>(move.from), static_cast<uint8_t>(move.to), 0, move.promotion});
}

// Works on its own copy, so the caller's record stays whole. The record must not be empty, because
// pop_back needs a byte to remove.
Bytes Cut(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

TEST(BoardScriptText, SixBitDecodingOfTheFormsCharactersAndRuns)
{
    struct Case {
        std::u16string text;
        std::optional<Bytes> bytes;
    };
    // Only whole bytes come out and leftover bits are dropped: "3" is 18 zero bits and gives two
    // bytes, a lone "?" is 6 bits and gives none. That empty result still counts as decoded, while
    // a character outside the set, such as a space or ">", gives no value.
    const Case cases[] = {
        // "?" is group 0 and "~" group 63: 000000 111111 -> one byte 0x03.
        {u"?~", Bytes{0x03}},
        {u"~~~~", Bytes{0xFF, 0xFF, 0xFF}},
        // "5" is five zero groups (30 bits); "~" then sets the fourth byte's two low bits.
        {u"5~", Bytes{0, 0, 0, 0x03}},
        // "0" is ten zero groups: 60 bits, seven whole bytes.
        {u"0", Bytes(7, 0)},
        {u"3", Bytes(2, 0)},
        {u"?", Bytes{}},
        {u"~ ~", std::nullopt},
        {u"A\u00e9", std::nullopt},
        {u"AB>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(DecodeSixBit(c.text), c.bytes);
    }
    // The capacity is an upper bound and not the decoded size. This text holds 1 + 10 + 5 = 16
    // groups, which is 96 bits or 12 bytes, yet the capacity is 18.
    EXPECT_EQ(SixBitCapacity(u"?05"), 3u + 10 + 5);
    // Every run length and value comes back through the encoder.
    const Bytes mixed{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0xFF, 0, 0x7E, 0, 0, 0};
    // Cutting at each length from 0 to 20 covers inputs that do not fill a multiple of three
    // bytes. The twelve leading zero bytes make 16 zero groups, more than the ten that "0" stands
    // for, so one such run character cannot hold them.
    for (size_t n = 0; n <= mixed.size(); ++n) {
        const Bytes part(mixed.begin(), mixed.begin() + static_cast<long>(n));
        EXPECT_EQ(DecodeSixBit(EncodeSixBit(part)), part) << n;
    }
}

TEST(BoardScriptText, TextEventsTakeTheirCountFromTenDigitsAndHexPairs)
{
    CScriptGatherer gatherer;
    // The first ten characters, 0000000003, are the decimal count; the hex pairs follow directly
    // and may mix upper and lower case.
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"00000000030a0B0c"), (Bytes{0x0A, 0x0B, 0x0C}));
    // Pairs beyond the count are ignored, missing ones read as 0, non-hex digits as 0.
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"00000000020a0B0c"), (Bytes{0x0A, 0x0B}));
    // Count 4 with two pairs: "0a" is 0x0A, "Z1" reads Z as 0 and gives 0x01, and the two missing
    // pairs are filled with zeros.
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"00000000040aZ1"), (Bytes{0x0A, 0x01, 0, 0}));
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", EncodeHexText({1, 2, 254})), (Bytes{1, 2, 254}));
    // A count over the player's script cap drops the event instead of asking for gigabytes.
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"9999999999"), std::nullopt);
    // One byte over the cap of 16777216 is refused, and the next line shows that the cap itself is
    // still accepted.
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"0016777217"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"0016777216")->size(), kMaxScriptBytes);
    // The count is stricter than the pairs: a character that is no digit, or fewer than ten
    // characters, drops the event.
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"00000x0003"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"TEXT", u"003"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"GA", u""), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"ZZ", u"~~~~"), std::nullopt);
    // The second letter after G need not be A; this text decodes as it would under "GA".
    EXPECT_EQ(gatherer.OnEvent(u"GX", u"~~~~"), (Bytes{0xFF, 0xFF, 0xFF}));
}

TEST(BoardScriptText, PiecesAreGatheredInOrderAndStartOnlyWithPieceZero)
{
    CScriptGatherer gatherer;
    // "P1" without "P0" is dropped, so its "F2" has nothing to finish.
    EXPECT_EQ(gatherer.OnEvent(u"P1", u"~~"), std::nullopt);
    // Without a gathering in progress a final piece gives nothing. Only number 0, as in the next
    // case, can be first and last at once.
    EXPECT_EQ(gatherer.OnEvent(u"F2", u"~~"), std::nullopt);
    // "F0" alone is a whole command.
    EXPECT_EQ(gatherer.OnEvent(u"F0", u"~~~~"), (Bytes{0xFF, 0xFF, 0xFF}));
    // "P0" after "P0" "P1" starts again with the new piece.
    EXPECT_EQ(gatherer.OnEvent(u"P0", u"??"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"P1", u"??"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"P0", u"~~"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"F1", u"~~"), (Bytes{0xFF, 0xFF, 0xFF}));
    // Letters count from A = 0 as lessons write them.
    EXPECT_EQ(gatherer.OnEvent(u"PA", u"~~"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"FB", u"~~"), (Bytes{0xFF, 0xFF, 0xFF}));
    // Another event type, a clear (new file, seek) or a bad piece character
    // in the whole text ends a gathering.
    EXPECT_EQ(gatherer.OnEvent(u"P0", u"~~"), std::nullopt);
    // The event that interrupts is itself decoded as usual; only the waiting "P0" is lost, so the
    // "F1" after it finds nothing to finish.
    EXPECT_EQ(gatherer.OnEvent(u"GA", u"~~~~")->size(), 3u);
    EXPECT_EQ(gatherer.OnEvent(u"F1", u"~~"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"P0", u"~~"), std::nullopt);
    gatherer.Clear();
    EXPECT_EQ(gatherer.OnEvent(u"F1", u"~~"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"P0", u"~~"), std::nullopt);
    // The space is outside the character set, so the joined text fails to decode even though the
    // first piece was good.
    EXPECT_EQ(gatherer.OnEvent(u"F1", u" ~"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"P!", u"~~"), std::nullopt);
    EXPECT_EQ(gatherer.OnEvent(u"P", u"~~"), std::nullopt);
}

TEST(BoardScriptCommand, EveryTypeRoundTripsThroughWriteAndReadCommand)
{
    CGame source;
    Play(source, {"e2e4", "e7e5", "g1f3"});
    // Stepping back leaves the current move short of the end of the line, so the stored form has
    // to carry a position as well as moves.
    source.GoBack();
    CMemFile gameForm;
    WriteGameForm(gameForm, source);
    CAnnotationList comment;
    comment.SetTextAfter(L"Good", 0);
    const Bytes annotations = AnnotationBytes(comment);
    const std::vector<Bytes> records = {Record(1, 0),
                                        Record(2, 0, gameForm.TakeBytes()),
                                        Record(3, 17),
                                        Record(4, 512 | 3, {12, 28, 7, 0}),
                                        Record(6, 0, annotations),
                                        Record(7, 0),
                                        Record(8, 0),
                                        Record(9, 0),
                                        Record(10, 0),
                                        Record(11, 0),
                                        Record(12, 1, annotations),
                                        Record(12, 0, annotations),
                                        Record(0, 0)};
    for (const Bytes& bytes : records) {
        CMemFile file(bytes);
        const auto command = ReadCommand(file);
        ASSERT_NE(command, nullptr);
        // Reading must stop right at the end of the command. Comparing the rewritten bytes alone
        // would not notice a reader that took too few or too many from the file.
        EXPECT_EQ(file.GetPosition(), bytes.size());
        EXPECT_EQ(CommandBytes(*command), bytes) << command->GetType();
    }
    // Unknown numbers (5 among them) are type 0 and keep no parameter.
    for (uint32_t type : {5u, 13u, 0xFFFFFFFFu}) {
        CMemFile file(Record(type, 9));
        EXPECT_EQ(ReadCommand(file)->GetType(), 0);
    }
    // A cut header reads as zeros; a cut payload is no command.
    CMemFile cutHeader(Bytes{3, 0, 0});
    EXPECT_EQ(ReadCommand(cutHeader)->GetType(), 3);
    for (const Bytes& bytes : records) {
        // Records of 8 bytes are a bare header. Cutting one would give a short header, which still
        // reads as a command, so they do not belong in this check.
        if (bytes.size() <= 8) continue;
        CMemFile cut(Bytes(bytes.begin(), bytes.end() - 1));
        EXPECT_EQ(ReadCommand(cut), nullptr) << bytes[0];
    }
}

class BoardScriptApply : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new game command counts as a snapshot, and later commands are taken only after one.
        // The tests built on this fixture therefore start at ply 2, White to move, with commands
        // already accepted.
        ASSERT_TRUE(m_snapshot.Apply(Record(1, 0), &m_game));
        Play(m_game, {"e2e4", "e7e5"});
    }
    // Shows the main line only. A change inside a variation does not appear here, so tests that
    // make one look at the variation itself.
    std::string Moves() const { return LineText(m_game.GetMainLine()); }

    CGame m_game;
    CScriptSnapshot m_snapshot;
};

TEST_F(BoardScriptApply, NothingReachesTheGameBeforeASnapshot)
{
    CScriptSnapshot fresh;
    const std::string before = Moves();
    // The knight move is legal in this position, so the lack of a snapshot is the one reason for
    // it to be refused.
    for (const Bytes& bytes : {PlayMoveBytes(Legal(m_game, "g1f3"), 128), Record(3, 0), CommentBytes(0, L"x")})
        EXPECT_FALSE(fresh.Apply(bytes, &m_game));
    EXPECT_EQ(Moves(), before);
    EXPECT_EQ(m_game.GetCurrentPly(), 2);
    EXPECT_FALSE(m_game.GetCurrentMove().m_annotations.HasTextAfter());
    // A new game is a snapshot; the moves after it are applied.
    EXPECT_TRUE(fresh.Apply(Record(1, 0), &m_game));
    EXPECT_EQ(Moves(), "");
    EXPECT_TRUE(fresh.Apply(PlayMoveBytes(Legal(m_game, "d2d4"), 128), &m_game));
    EXPECT_EQ(Moves(), "d2d4");
    // Clearing forgets the snapshot but leaves the game's moves alone; the next move is legal and
    // is still refused.
    fresh.Clear();
    EXPECT_FALSE(fresh.Apply(PlayMoveBytes(Legal(m_game, "d7d5"), 128), &m_game));
}

TEST_F(BoardScriptApply, SetGameCopiesTheGameWithItsCurrentMoveAndIsASnapshot)
{
    CGame lesson;
    Play(lesson, {"d2d4", "d7d5", "c2c4"});
    lesson.GoBack();
    CMemFile form;
    WriteGameForm(form, lesson);
    CScriptSnapshot fresh;
    // No new game command came first: setting a game is enough by itself to let the following
    // commands through.
    EXPECT_TRUE(fresh.Apply(Record(2, 0, form.TakeBytes()), &m_game));
    EXPECT_EQ(Moves(), "d2d4 d7d5 c2c4");
    EXPECT_EQ(m_game.GetCurrentPly(), 2);
    EXPECT_TRUE(fresh.Apply(Record(3, 1), &m_game));
    EXPECT_EQ(m_game.GetCurrentPly(), 1);
}

TEST_F(BoardScriptApply, PlayMoveTakesOnlyLegalMovesListedActionsAndExistingVariations)
{
    // Back to ply 1 with Black to move, so that e7e5 is the next move and new variations hang on
    // it.
    m_game.GoBack();
    // d7d5 as a variation of e7e5: the game has one variation (number 0) there.
    EXPECT_TRUE(m_snapshot.Apply(PlayMoveBytes(Legal(m_game, "d7d5"), 512), &m_game));
    m_game.GoBack();
    const std::string before = Moves();
    const int ply = m_game.GetCurrentPly();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The cases built on c7c5 use a legal move, so what stops them is the named fault: the
    // variation number, the action or the missing byte.
    const Case dropped[] = {
        {"illegal move", PlayMoveBytes(ChessMove(SquareOf(4, 6), SquareOf(4, 3)), 128)},
        {"other side's move", PlayMoveBytes(ChessMove(SquareOf(6, 0), SquareOf(5, 2)), 128)},
        {"variation 9 of a move with one", PlayMoveBytes(Legal(m_game, "c7c5"), 256, 9)},
        {"follow variation 1", PlayMoveBytes(Legal(m_game, "c7c5"), 4096, 1)},
        {"unknown action", PlayMoveBytes(Legal(m_game, "c7c5"), 8192)},
        {"no action", PlayMoveBytes(Legal(m_game, "c7c5"), 0)},
        {"cut payload", Cut(PlayMoveBytes(Legal(m_game, "c7c5"), 128))},
    };
    for (const Case& c : dropped) {
        SCOPED_TRACE(c.what);
        // The return value is left unchecked on purpose of the comparison below: what counts is
        // that moves, variation count and ply stay as they were.
        m_snapshot.Apply(c.bytes, &m_game);
        EXPECT_EQ(Moves(), before);
        EXPECT_EQ(m_game.GetNextMove().GetVariationCount(), 1);
        EXPECT_EQ(m_game.GetCurrentPly(), ply);
    }
    // Variation 0 exists: replacing it is taken.
    EXPECT_TRUE(m_snapshot.Apply(PlayMoveBytes(Legal(m_game, "c7c5"), 256, 0), &m_game));
    // The variation that held d7d5 now holds c7c5, and the game has stepped into it, which puts it
    // at ply 2 again.
    EXPECT_EQ(LineText(*m_game.GetMainLine()[1].GetVariation(0)), "c7c5");
    EXPECT_EQ(m_game.GetCurrentPly(), 2);
}

TEST_F(BoardScriptApply, NullMoveOnlyWhereTheGameAllowsOne)
{
    EXPECT_TRUE(m_snapshot.Apply(PlayMoveBytes(ChessMove(), 128), &m_game));
    // The null move counts as a ply, taking the game from 2 to 3; the second one is dropped and
    // the ply stays at 3.
    EXPECT_EQ(m_game.GetCurrentPly(), 3);
    // Not two null moves in a row.
    m_snapshot.Apply(PlayMoveBytes(ChessMove(), 128), &m_game);
    EXPECT_EQ(m_game.GetCurrentPly(), 3);
}

TEST_F(BoardScriptApply, AnnotationsReplaceOneKindAndCommentsAppendToTheirTarget)
{
    CAnnotationList first;
    first.SetTextAfter(L"Old", 0);
    first.SetSymbols(0, 1, 0);
    m_game.SetCurrentMoveAnnotations(first);
    CAnnotationList symbols;
    symbols.SetSymbols(0, 2, 0);
    // The record holds symbols and no text. The symbol changes from 1 to 2 while "Old" remains, so
    // kinds absent from the record are kept.
    EXPECT_TRUE(m_snapshot.Apply(Record(6, 0, AnnotationBytes(symbols)), &m_game));
    const CAnnotationList& now = m_game.GetCurrentMove().m_annotations;
    EXPECT_EQ(now.GetTextAfter(), L"Old");
    EXPECT_EQ((*now.GetSymbols())[1], 2);

    EXPECT_TRUE(m_snapshot.Apply(CommentBytes(0, L"New"), &m_game));
    // A comment command adds to existing text with a space between, where the type 6 command above
    // replaces what it carries.
    EXPECT_EQ(m_game.GetCurrentMove().m_annotations.GetTextAfter(), L"Old New");
    // Parameter 1: the comment before the game, on the start node.
    CLoggingListener log;
    // The listener is attached only now, so that what it logs comes from the intro comment and not
    // from the earlier edits.
    log.AttachTo(m_game);
    EXPECT_TRUE(m_snapshot.Apply(CommentBytes(1, L"Intro"), &m_game));
    EXPECT_EQ(m_game.GetRootNode().m_annotations.GetTextAfter(), L"Intro");
    EXPECT_EQ(m_game.GetCurrentMove().m_annotations.GetTextAfter(), L"Old New");
    EXPECT_FALSE(log.Take().empty());
    CAnnotationList before;
    before.SetTextBefore(L"Before", 0);
    EXPECT_TRUE(m_snapshot.Apply(Record(12, 0, AnnotationBytes(before)), &m_game));
    EXPECT_EQ(m_game.GetCurrentMove().m_annotations.GetTextBefore(), L"Before");
}

TEST_F(BoardScriptApply, EditCommandsReachTheGame)
{
    m_game.GoBack();
    EXPECT_TRUE(m_snapshot.Apply(PlayMoveBytes(Legal(m_game, "c7c5"), 512), &m_game));
    // The game stands inside the c7c5 variation at this point, and promoting acts on that line:
    // c7c5 becomes the main line in place of e7e5.
    EXPECT_TRUE(m_snapshot.Apply(Record(8, 0), &m_game)); // promote line
    EXPECT_EQ(Moves(), "e2e4 c7c5");
    EXPECT_TRUE(m_snapshot.Apply(Record(3, 1), &m_game));
    EXPECT_TRUE(m_snapshot.Apply(Record(10, 0), &m_game)); // delete remaining moves
    EXPECT_EQ(Moves(), "e2e4");
    // Going beyond the tree is accepted as a command and returns true, yet the game stays at ply
    // 1.
    EXPECT_TRUE(m_snapshot.Apply(Record(3, 99), &m_game)); // beyond the tree: nothing
    EXPECT_EQ(m_game.GetCurrentPly(), 1);
}

// Plays the lesson lines' events through the gatherer into a game, as the
// media window does; returns the event types in order.
std::vector<std::string> PlayScript(const std::string& script, CGame& game)
{
    // Gatherer and snapshot live for one call, so a script has to bring its own new game or set
    // game command; the game passed in keeps its state between calls.
    CScriptGatherer gatherer;
    CScriptSnapshot snapshot;
    std::vector<std::string> types;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long ms = 0;
        std::string type, text;
        // Lines that do not begin with a number, such as the audio line and the "#" remark, fail
        // this read and are skipped.
        if (!(fields >> ms >> type)) continue;
        std::getline(fields, text);
        // Removes the single space that getline leaves in front of the text. With no text at all
        // the erase does nothing.
        text.erase(0, 1);
        types.push_back(type);
        if (auto bytes =
                gatherer.OnEvent(std::u16string(type.begin(), type.end()), std::u16string(text.begin(), text.end())))
            snapshot.Apply(*bytes, &game);
    }
    return types;
}

TEST(LessonScriptMaker, OutlinesBecomeEventsThatReplayTheLesson)
{
    std::string pgn = "[Event \"Lesson\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7 "
                      "7. Rc1 c6 8. Bd3 dxc4 9. Bxc4 Nd5 10. Bxe7 Qxe7 *\n";
    const std::string outline = "audio: tone 440 3\n"
                                "# the opening\n"
                                "0 new\n"
                                "100 intro A lesson\n"
                                "500 move e2e4\n"
                                "600 move e7e5\n"
                                "700 comment Both centre pawns\n"
                                "800 goto 1\n"
                                "900 move c7c5 512\n"
                                "1000 promote-line\n"
                                "2000 set queens.pgn\n"
                                "2100 goto 4\n";
    std::vector<std::string> asked;
    // The maker asks for a game by its file name through this callback; recording the names shows
    // that it asks once, for the one set command.
    const std::string script = MakeLessonScript(outline, [&](const std::string& name) {
        asked.push_back(name);
        return pgn;
    });
    EXPECT_EQ(asked, std::vector<std::string>{"queens.pgn"});
    // The first two outline lines are 18 and 14 characters long with their line ends, and they
    // pass into the script unchanged.
    EXPECT_EQ(script.substr(0, 32), "audio: tone 440 3\n# the opening\n");

    CGame game;
    // Cuts the script before the set command, because setting a game would wipe out the moves and
    // comments checked below.
    const std::vector<std::string> types = PlayScript(script.substr(0, script.find("2000 ")), game);
    // Eight commands give eight events: the intro and the comment travel as TEXT, the others are
    // short enough for a single GA.
    EXPECT_EQ(types, (std::vector<std::string>{"GA", "TEXT", "GA", "GA", "TEXT", "GA", "GA", "GA"}));
    EXPECT_EQ(LineText(game.GetMainLine()), "e2e4 c7c5");
    EXPECT_EQ(game.GetRootNode().m_annotations.GetTextAfter(), L"A lesson");
    EXPECT_EQ(LineText(*game.GetMainLine()[1].GetVariation(0)), "e7e5");
    EXPECT_EQ(game.GetMainLine()[1].GetVariation(0)->GetAt(0).m_annotations.GetTextAfter(), L"Both centre pawns");

    // The set-game command is long: pieces a millisecond apart, the last one "F".
    const std::vector<std::string> all = PlayScript(script, game);
    // After the earlier events come the pieces of the set command and one goto, so a surplus above
    // two means at least two pieces.
    ASSERT_GT(all.size(), types.size() + 2);
    EXPECT_EQ(all[types.size()], "P0");
    // The last event is the goto, which makes the one before it the final piece.
    EXPECT_EQ(all[all.size() - 2][0], 'F');
    EXPECT_NE(script.find("\n2001 "), std::string::npos);
    EXPECT_EQ(LineText(game.GetMainLine()).substr(0, 9), "d2d4 d7d5");
    EXPECT_EQ(game.GetMainLine().GetSize(), 20);
    EXPECT_EQ(game.GetCurrentPly(), 4);

    // Covers an illegal move, an unknown command, a goto without a number, a file that holds no
    // game, two refused actions and a refused variation number.
    for (const char* bad : {"0 new\n5 move e2e5\n", "0 fly\n", "0 goto x\n", "0 set none.pgn\n",
                            "0 new\n5 move e2e4 64\n", "0 new\n5 move e2e4 100\n", "0 new\n5 move e2e4 256 64\n"}) {
        try {
            MakeLessonScript(bad, [](const std::string&) { return std::string("no game"); });
            ADD_FAILURE() << bad;
        } catch (const LessonOutlineError& error) {
            // Outlines that open with "0 new" have their fault in the second line and the others
            // in the first; the third character, n, tells them apart.
            EXPECT_EQ(std::string(error.what()).substr(0, 7), bad[0] == '0' && bad[2] == 'n' ? "line 2:" : "line 1:")
                << bad;
        }
    }
}

// kvplay's lines: every command once (a split one at its last piece), moves
// in the program's notation as the board has them, comments as their text.
TEST(LessonEventReader, TellsEachCommandInWords)
{
    const std::string outline = "0 move e2e4\n"
                                "10 new\n"
                                "20 intro A lesson\n"
                                "30 move e2e4\n"
                                "40 move e7e5\n"
                                "50 comment Both centre pawns\n"
                                "60 goto 1\n"
                                "70 move c7c5 512\n"
                                "80 goto 1\n"
                                "90 move c7c5 4096 0\n"
                                "100 set queens.pgn\n"
                                "110 goto 4\n"
                                "120 delete-remaining\n";
    const std::string script = MakeLessonScript(outline, [](const std::string&) {
        return std::string("[Event \"Q\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 5. e3 O-O 6. Nf3 Nbd7 "
                           "7. Rc1 c6 8. Bd3 dxc4 9. Bxc4 Nd5 10. Bxe7 Qxe7 *\n");
    });
    // One reader serves the whole script, since it must remember waiting pieces and the position
    // in order to name moves.
    CLessonEventReader reader;
    std::vector<std::wstring> said;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long long ms = 0;
        std::string type, text;
        if (!(fields >> ms >> type >> text)) continue;
        // A piece that does not finish its command yields no words, so the split set command adds
        // a single entry and 13 commands give 13 entries.
        if (auto words =
                reader.Read(std::u16string(type.begin(), type.end()), std::u16string(text.begin(), text.end())))
            said.push_back(*words);
    }
    ASSERT_EQ(said.size(), 13u);
    EXPECT_EQ(said[0], L"move e2e4 (not played)") << "nothing reaches the board before a new game";
    // Entries 1 to 9, after the refused move and before the set command.
    const std::vector<std::wstring> lesson(said.begin() + 1, said.begin() + 10);
    EXPECT_EQ(lesson,
              (std::vector<std::wstring>{L"new game", L"intro: A lesson", L"1.e4", L"1...e5",
                                         L"comment: Both centre pawns", L"go to 1.e4", L"1...c5 (new variation)",
                                         L"go to 1.e4", L"1...c5 (into variation 0)"}));
    EXPECT_EQ(said[10].substr(0, 12), L"set game, at");
    EXPECT_EQ(said[11], L"go to 2...e6");
    EXPECT_EQ(said[12], L"delete remaining moves");
    // "!" is outside the six-bit characters. The reader says so in words here, where the gatherer
    // alone would return no value.
    EXPECT_EQ(reader.Read(u"GA", u"!"), L"unreadable GA event");
}

} // namespace
} // namespace talvorn::media
