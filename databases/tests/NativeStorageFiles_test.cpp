/*
 * Checks the byte layout of the native game files by writing them through their file classes into
 * in-memory streams and reading them back. Each test creates a file, compares chosen bytes or
 * lengths with fixed numbers, then reads records through the same object or a second one opened on
 * the bytes. Several tests also alter the stored bytes by hand, to pin down which damage is
 * refused and which is tolerated. The order of writes matters: later offsets, slot sizes and
 * expected lengths build on what earlier calls left in the stream.
 */
#include "databases/native/IndexFiles.h"
#include "databases/native/NativeDataFile.h"
#include "databases/native/NativeHeaderFile.h"

#include "core/binary/PackedBoard.h"
#include "core/chess/MoveEntryAction.h"
#include "core/tests/GameTestHelpers.h"
#include "core/tests/MoveTreeCompare.h"
#include "platform/MemFile.h"

#include "databases/tests/NativeTestSupport.h"

#include <gtest/gtest.h>

using namespace talvorn;
using namespace nativetest;

namespace {

// Gives the fields distinct or extreme values, so that a swapped or narrowed field shows up when
// whole records are compared.
NativeRecord GameRecord(uint32_t dataOffset, uint32_t annotationOffset, int32_t white = 3)
{
    NativeRecord record;
    record.flags = kNativeGameKind;
    record.gameDataOffset = dataOffset;
    record.annotationOffset = annotationOffset;
    record.white = white;
    record.black = -1;
    record.tournament = 0x7FFFFF;
    record.annotator = 0;
    record.source = 1;
    // The day takes the low five bits and the month the next four, with the year above them: 17
    // May 2001 becomes 1024512 + 160 + 17 = 1024689.
    record.date = 2001 * 512 + 5 * 32 + 17;
    record.result = 255;
    record.round = 4;
    record.subround = 2;
    record.whiteElo = 2700;
    record.blackElo = 65535;
    record.eco = 15488;
    record.medals = 0x8001;
    record.contentFlags = 0x80000003;
    record.contentSizeFlags = 0x3FF;
    record.moveCount = 200;
    return record;
}

// Sets only fields that survive a round trip as a text. The others keep their defaults, which is
// what lets the test below compare a text record for equality after reading it back.
NativeRecord TextRecord(uint32_t offset)
{
    NativeRecord record;
    record.flags = kNativeTextKind;
    record.gameDataOffset = offset;
    record.tournament = 5;
    record.source = 6;
    record.annotator = 7;
    record.round = 8;
    record.subround = 9;
    return record;
}

TEST(NativeHeaderFile, RecordsRoundTripInBatches)
{
    CMemFile stream;
    CNativeHeaderFile file;
    file.OpenStream(stream, true, L"h.krh");
    // A new file is its header alone, as long as one record, so record n starts at 46 * (n + 1).
    EXPECT_EQ(stream.GetLength(), 46u);
    std::vector<NativeRecord> records = {GameRecord(26, 0), TextRecord(300), GameRecord(400, 26, -1)};
    records[2].flags |= kNativeDeletedMark;
    // A text record is written over its stored text layout only.
    uint8_t text[kNativeRecordSize] = {};
    // The earlier text has offset 1 and the new one 300, so equality after rereading also shows
    // that the text's own fields were replaced.
    EncodeTextRecord(TextRecord(1), text);
    text[5] = 0xAB;
    text[40] = 0xCD;
    // Skips the header and record 0 to reach record 1. The two marked bytes must be in place
    // before WriteRecords, which has to leave them as they are.
    stream.Seek(46 * 2, SeekFrom::Begin);
    stream.Write(text, sizeof text);
    file.WriteRecords(records, 0, 3);
    file.SetGameCount(3);
    EXPECT_EQ(stream.Bytes()[46 * 2 + 5], 0xAB);
    EXPECT_EQ(stream.Bytes()[46 * 2 + 40], 0xCD);

    CNativeHeaderFile reread;
    reread.OpenStream(stream, false, L"h.krh");
    EXPECT_EQ(reread.GetGameCount(), 3);
    std::vector<NativeRecord> back;
    // Asking for ten records returns the three that exist; a batch read stops at the game count.
    EXPECT_EQ(reread.ReadRecords(back, 0, 10), 3);
    EXPECT_EQ(back, records);
    EXPECT_TRUE(back[1].IsText());
    EXPECT_EQ(back[1].white, -1);
    EXPECT_TRUE(back[2].IsDeleted());
}

TEST(NativeHeaderFile, HeaderChecks)
{
    // Builds a header followed by zeroed records. Both counts are stored high byte first, the
    // 24-bit one at bytes 7 to 9 and the 64-bit one at bytes 36 to 43, and they are separate
    // arguments so that they can disagree.
    const auto header = [](uint8_t flags, int recordSize, uint32_t count24, uint64_t count64, size_t records) {
        std::vector<unsigned char> bytes(46 * (records + 1), 0);
        bytes[0] = flags;
        bytes[2] = 44;
        bytes[4] = static_cast<unsigned char>(recordSize);
        bytes[7] = static_cast<unsigned char>(count24 >> 16);
        bytes[8] = static_cast<unsigned char>(count24 >> 8);
        bytes[9] = static_cast<unsigned char>(count24);
        // The first pass stores the top byte. For 0x1000004 this puts 1 in byte 40 and 4 in byte
        // 43, a value that no longer fits in 24 bits.
        for (int i = 0; i < 8; ++i)
            bytes[36 + static_cast<size_t>(i)] = static_cast<unsigned char>(count64 >> (56 - 8 * i));
        return bytes;
    };
    struct Case {
        std::vector<unsigned char> bytes;
        int games; // -1: refused
    };
    // In the first case a reader using the 24-bit count of 2 could not reach 3 games. In the
    // second, cutting the 64-bit count to 24 bits would leave 4, so the answer 10 needs the full
    // width and then the limit of the records present. The last case is too short to hold a
    // header.
    const Case cases[] = {
        {header(0, 46, 2, 4, 3), 3},           // the 64-bit count wins
        {header(0, 46, 2, 0x1000004, 10), 10}, // beyond the records present
        {header(0, 46, 0, 0, 2), 0},           // never below no games
        {header(1, 46, 3, 3, 2), -1},          // low flag bits
        {header(0x80, 46, 3, 3, 2), 2},
        {header(0, 40, 3, 3, 2), -1}, // record size
        {{0, 0}, -1},
    };
    for (const Case& c : cases) {
        CMemFile stream(c.bytes);
        CNativeHeaderFile file;
        if (c.games < 0) {
            ExpectDamaged([&] { file.OpenStream(stream, false, L"h.krh"); });
        } else {
            file.OpenStream(stream, false, L"h.krh");
            EXPECT_EQ(file.GetGameCount(), c.games);
        }
    }
}

TEST(NativeHeaderFile, ShiftAndSlotsCountTextData)
{
    CMemFile stream;
    CNativeHeaderFile file;
    file.OpenStream(stream, true, L"h.krh");
    // Game 0, a text, game 2 without annotations, game 3.
    file.WriteRecords({GameRecord(26, 26), TextRecord(100), GameRecord(200, 0), GameRecord(300, 90)}, 0, 4);
    file.SetGameCount(4);

    using Offset = CNativeHeaderFile::Offset;
    // A slot is the stored offset and the distance to the next used offset. Game 0 gets 100 - 26 =
    // 74 because the text behind it occupies game data too; ignoring texts would give 174 and let
    // a growing game overwrite the text.
    EXPECT_EQ(file.FindDataSlot(0, Offset::GameData), std::make_pair(int64_t{26}, int64_t{74}));
    EXPECT_EQ(file.FindDataSlot(1, Offset::GameData), std::make_pair(int64_t{100}, int64_t{100}));
    // A size of -1 means that nothing follows, so the data has no upper limit.
    EXPECT_EQ(file.FindDataSlot(3, Offset::GameData), std::make_pair(int64_t{300}, int64_t{-1}));
    // For annotations the text and game 2 are passed over, as neither has any: 90 - 26 = 64.
    EXPECT_EQ(file.FindDataSlot(0, Offset::Annotation), std::make_pair(int64_t{26}, int64_t{64}));
    // A game without annotations gets the place where they would have to be inserted, before those
    // of game 3, with no room there yet.
    EXPECT_EQ(file.FindDataSlot(2, Offset::Annotation), std::make_pair(int64_t{90}, int64_t{0}));
    EXPECT_EQ(file.FindDataSlot(4, Offset::Annotation), std::make_pair(int64_t{0}, int64_t{-1}));

    // Moves records from number 1 on, by 256 in the game data and 2048 in the annotations. Record
    // 0 lies before the grown slot and stays. An annotation offset of 0 means none and must remain
    // 0, or game 2 would point at foreign bytes.
    file.ShiftDataOffsets(1, 256, 2048);
    std::vector<NativeRecord> records;
    file.ReadRecords(records, 0, 4);
    EXPECT_EQ(records[0].gameDataOffset, 26u);
    EXPECT_EQ(records[1].gameDataOffset, 356u); // the text moves with the games
    EXPECT_EQ(records[2].gameDataOffset, 456u);
    EXPECT_EQ(records[2].annotationOffset, 0u);
    EXPECT_EQ(records[3].annotationOffset, 2138u);
    EXPECT_EQ(records[1].tournament, 5);
}

CGame SampleGame()
{
    CGame game;
    Play(game, {"e2e4", "e7e5", "g1f3", "b8c6"});
    // Goes back to the position after e2e4, so that c7c5 becomes a variation beside e7e5. The tree
    // comparison then covers a branch as well as the main line.
    game.GoToNode(game.GetMainLine(), 1);
    game.EnterMoveWithAction(Legal(game, "c7c5"), MoveEntryAction::NewVariation, 0);
    Play(game, {"g1f3"});
    return game;
}

TEST(NativeDataFile, GamesRoundTripAndSlotsGrow)
{
    CMemFile stream;
    CNativeDataFile file;
    file.OpenStream(stream, true, L"g.krg");
    EXPECT_EQ(stream.GetLength(), 26u);
    const CGame first = SampleGame();
    const uint32_t slot = file.WriteGameData(first, 26, kAppendSlot);
    EXPECT_EQ(slot, kAppendSlot);
    // The game is the only record so far, so everything behind the 26-byte header is its length,
    // used below as its slot size.
    const uint64_t firstLength = stream.GetLength() - 26;
    CGame other;
    Play(other, {"d2d4"});
    const uint64_t secondOffset = stream.GetLength();
    file.WriteGameData(other, secondOffset, kAppendSlot);
    EXPECT_EQ(stream.Bytes()[5], stream.GetLength() & 0xFF); // the header's file length

    CGame back;
    EXPECT_TRUE(file.ReadGameData(back, 26, static_cast<int64_t>(firstLength)));
    EXPECT_TRUE(SameMoveTree(back.GetMainLine(), first.GetMainLine()));
    EXPECT_EQ(back.GetCurrentCount(), 0);

    // A fitting rewrite keeps the slot; one byte more grows it by 256.
    CGame shorter;
    Play(shorter, {"e2e4"});
    EXPECT_EQ(file.WriteGameData(shorter, 26, static_cast<uint32_t>(firstLength)), firstLength);
    // The file keeps its length, the second game still ending it with a 4-byte head and 2 bytes of
    // moves: the shorter game leaves unused room in its slot.
    EXPECT_EQ(stream.GetLength(), secondOffset + 4 + 2);
    CGame longer = SampleGame();
    // SampleGame ends inside the variation; f1b5 has to extend the main line, so the game first
    // returns to its end.
    longer.GoToNode(longer.GetMainLine(), 4);
    Play(longer, {"f1b5"});
    const uint32_t grown = file.WriteGameData(longer, 26, static_cast<uint32_t>(firstLength));
    // The new slot is the needed length, one byte over the old slot, plus 256 spare bytes. The
    // caller needs this returned size to correct the offsets of the games behind.
    EXPECT_EQ(grown, firstLength + 1 + 256);
    // The second game was pushed back and now begins where the grown slot ends.
    EXPECT_TRUE(file.ReadGameData(back, 26 + grown, -1));
    EXPECT_TRUE(SameMoveTree(back.GetMainLine(), other.GetMainLine()));
    EXPECT_TRUE(file.ReadGameData(back, 26, grown));
    EXPECT_TRUE(SameMoveTree(back.GetMainLine(), longer.GetMainLine()));

    // A record longer than its slot is damage.
    ExpectDamaged([&] { file.ReadGameData(back, 26, 5); });
    // Offset 3 lies inside the file header, where no game can start.
    ExpectDamaged([&] { file.ReadGameData(back, 3, -1); });
}

TEST(NativeDataFile, SetUpBlocksInBothBoardForms)
{
    // The first move e5d6 is an en passant capture, so the moves can be replayed only if the en
    // passant file is restored with the board.
    const CPosition start(L"4k3/8/8/3pP3/8/8/8/R3K2R w K d6 0 33");
    CGame game(start);
    Play(game, {"e5d6"});
    CMemFile stream;
    CNativeDataFile file;
    file.OpenStream(stream, true, L"g.krg");
    file.WriteGameData(game, 26, kAppendSlot);
    ASSERT_EQ(stream.Bytes()[26], 0x40);
    EXPECT_EQ(stream.Bytes()[30], 2);  // always the 32-byte board
    EXPECT_EQ(stream.Bytes()[31], 3);  // en passant on file d, White
    EXPECT_EQ(stream.Bytes()[33], 33); // move number
    CGame back;
    EXPECT_TRUE(file.ReadGameData(back, 26, -1));
    EXPECT_TRUE(back.IsSetUp());
    EXPECT_EQ(back.GetStartPosition(), start);
    EXPECT_EQ(back.GetStartPosition().GetMoveNumber(), 33);
    EXPECT_TRUE(SameMoveTree(back.GetMainLine(), game.GetMainLine()));

    // The same position in the 24-byte board form, move number 0.
    std::vector<unsigned char> bytes(stream.Bytes().begin(), stream.Bytes().begin() + 30);
    const std::vector<unsigned char> moves(stream.Bytes().begin() + 30 + 36, stream.Bytes().end());
    uint8_t board[kPackedBoard192Size];
    ASSERT_TRUE(EncodePackedBoard192(start.GetSetup().board, board));
    bytes.insert(bytes.end(), {1, stream.Bytes()[31], stream.Bytes()[32], 0});
    bytes.insert(bytes.end(), board, board + sizeof board);
    bytes.insert(bytes.end(), moves.begin(), moves.end());
    // The record length counts its own 4-byte head and is stored high byte first in bytes 27 to
    // 29. It must be rewritten because the board is 8 bytes shorter.
    const uint32_t length = static_cast<uint32_t>(bytes.size() - 26);
    bytes[27] = 0;
    bytes[28] = static_cast<unsigned char>(length >> 8);
    bytes[29] = static_cast<unsigned char>(length);
    CMemFile smaller(bytes);
    CNativeDataFile small;
    small.OpenStream(smaller, false, L"g.krg");
    EXPECT_TRUE(small.ReadGameData(back, 26, -1));
    EXPECT_EQ(back.GetStartPosition(), start);
    // A stored move number of 0 is read as 1.
    EXPECT_EQ(back.GetStartPosition().GetMoveNumber(), 1);
    EXPECT_TRUE(SameMoveTree(back.GetMainLine(), game.GetMainLine()));

    // A board without kings, and an unknown board form, are damage.
    std::vector<unsigned char> noKings = bytes;
    std::fill(noKings.begin() + 34, noKings.begin() + 34 + 24, 0);
    std::vector<unsigned char> badForm = bytes;
    badForm[30] = 7;
    std::vector<unsigned char> shortHead = bytes;
    // A length of 6 leaves two bytes after the game's head, so the record ends inside the set-up
    // block.
    shortHead[29] = 6;
    for (const auto& damaged : {noKings, badForm, shortHead}) {
        CMemFile damagedStream(damaged);
        CNativeDataFile damagedFile;
        damagedFile.OpenStream(damagedStream, false, L"g.krg");
        ExpectDamaged([&] { damagedFile.ReadGameData(back, 26, -1); });
    }
}

TEST(TeamIndexFile, ShortIndexAnswersNoneAndExtends)
{
    CMemFile stream;
    CTeamIndexFile file;
    file.OpenStream(stream, true, L"t.krj");
    EXPECT_EQ(file.Read(0), TeamPair());
    // Writing entry 2 of an empty index creates entries 0 and 1 as well. They read as the default
    // pair, the same answer as for an entry beyond the end.
    file.Write(2, {4, 5});
    EXPECT_EQ(file.GetCount(), 3);
    EXPECT_EQ(file.Read(0), TeamPair());
    EXPECT_EQ(file.Read(2), (TeamPair{4, 5}));
    // Three entries of 8 bytes follow the 32-byte header.
    EXPECT_EQ(stream.GetLength(), 32u + 24u);
    file.Write(0, {1, -1});
    file.Write(3, {7, 8});
    const int removed[] = {1, 2};
    // Of the four entries, 1 and 2 go and the last moves up to number 1, as the games do when some
    // are removed.
    file.DeleteRecords(removed);
    std::vector<TeamPair> pairs;
    EXPECT_EQ(file.ReadBatch(pairs, 0, 10), 2);
    EXPECT_EQ(pairs, (std::vector<TeamPair>{{1, -1}, {7, 8}}));

    CTeamIndexFile reread;
    reread.OpenStream(stream, false, L"t.krj");
    EXPECT_EQ(reread.GetCount(), 2);
    std::vector<unsigned char> wrongVersion = stream.Bytes();
    wrongVersion[0] = 2;
    CMemFile wrong(wrongVersion);
    ExpectDamaged([&] { reread.OpenStream(wrong, false, L"t.krj"); });
}

TEST(GameIndexFile, EntriesShift)
{
    CMemFile stream;
    CGameIndexFile file;
    file.OpenStream(stream, true, L"g.krgi");
    for (int i = 0; i < 1500; ++i)
        file.WriteOffset(i, static_cast<uint32_t>(26 + 10 * i));
    // Entry 1 keeps 26 + 10 = 36, while the last entry shows that the shift reaches the end of the
    // index.
    file.ShiftOffsets(2, 256);
    uint32_t offset = 0;
    ASSERT_TRUE(file.ReadOffset(1, offset));
    EXPECT_EQ(offset, 36u);
    ASSERT_TRUE(file.ReadOffset(1499, offset));
    EXPECT_EQ(offset, 26u + 14990u + 256u);
    EXPECT_FALSE(file.ReadOffset(1500, offset));
    // A count beyond the entries present reads as the entries present.
    std::vector<unsigned char> bytes = stream.Bytes();
    // Raises the stored count above 1500 without adding entries.
    bytes[1] = 0xFF;
    CMemFile longer(bytes);
    CGameIndexFile reread;
    reread.OpenStream(longer, false, L"g.krgi");
    EXPECT_EQ(reread.GetCount(), 1500);
}

} // namespace
