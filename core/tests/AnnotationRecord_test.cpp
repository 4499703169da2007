// Stored forms of the annotation kinds: records byte for byte in both
// directions, and the values read back.

#include "core/chess/ArrowsAnnotation.h"
#include "core/chess/DiagramAnnotation.h"
#include "core/chess/EvalAnnotation.h"
#include "core/chess/MedalsAnnotation.h"
#include "core/chess/MoveTimeAnnotation.h"
#include "core/chess/SquareColorsAnnotation.h"
#include "core/chess/SymbolAnnotation.h"
#include "core/chess/TextAnnotation.h"
#include "core/chess/TimeControlAnnotation.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace talvorn {

namespace {

using Bytes = std::vector<unsigned char>;

// For records that are expected to fit: a refused write fails the test here. Refusals are tested
// by calling Write directly.
Bytes RecordOf(const CAnnotation& annotation)
{
    CMemFile file;
    EXPECT_TRUE(annotation.Write(file));
    return file.Bytes();
}

// Reads in the order a record needs: the header first, since its type selects the class and its
// length, less the header, tells how much payload there is. Gives null for a type without a class.
std::unique_ptr<CAnnotation> ReadRecord(const Bytes& bytes)
{
    CMemFile file(bytes);
    AnnotationHeader header;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in functions
    // returning void.
    EXPECT_TRUE(ReadAnnotationHeader(file, header));
    auto annotation = CAnnotation::Create(header.type);
    if (annotation) {
        annotation->m_moveNumber = header.moveNumber;
        annotation->ReadPayload(header.length - kAnnotationHeaderLength, file);
        // Holds for short and overlong payloads too: whatever a kind makes of its bytes, it must
        // leave the stream at the end of the record, or the next record in a list would be read
        // from the wrong place.
        EXPECT_EQ(file.GetPosition(), static_cast<uint64_t>(header.length)) << "payload read whole";
    }
    return annotation;
}

// The kind is named by the caller, which fixes the parameter type of `set`; this lets the cases
// pass lambdas taking `auto&`.
template <class Kind>
std::unique_ptr<CAnnotation> Make(std::function<void(Kind&)> set)
{
    auto kind = std::make_unique<Kind>();
    set(*kind);
    return kind;
}

struct RecordCase {
    const char* name;
    // A function rather than an object, as a unique_ptr could not be copied out of the initializer
    // list that fills the vector.
    std::function<std::unique_ptr<CAnnotation>()> make;
    Bytes record;
};

TEST(AnnotationRecordTest, RecordsMatchByteForByteBothWays)
{
    // A record is the move number in three bytes, the type, the length in two bytes with the high
    // byte first, and the payload. The payloads differ in byte order: medals have the high byte
    // first (0x8005 ends in 0x80, 0x05), evaluations the low byte first (-150 is 0x6A, 0xFF). The
    // text of an evaluation is not stored: "x" leaves no trace in its record.
    const std::vector<RecordCase> cases = {
        {"diagram", [] { return std::make_unique<CDiagramAnnotation>(); }, {0, 0, 0, 6, 0, 6}},
        {"empty symbols", [] { return std::make_unique<CSymbolAnnotation>(); }, {0, 0, 0, 3, 0, 6}},
        {"symbols",
         [] { return Make<CSymbolAnnotation>([](auto& a) {
                  a.m_value = {142, 1, 18};
              }); },
         {0, 0, 0, 3, 0, 9, 142, 1, 18}},
        {"move time",
         [] { return Make<CMoveTimeAnnotation>([](auto& a) { a.m_value = 3723450; }); },
         {0, 0, 0, 7, 0, 10, 0x01, 0x02, 0x03, 0x2D}},
        {"clock time",
         [] { return Make<CClockTimeAnnotation>([](auto& a) { a.m_value = 179000; }); },
         {0, 0, 0, 41, 0, 10, 0, 2, 59, 0}},
        {"medals",
         [] { return Make<CMedalsAnnotation>([](auto& a) { a.m_value = 0x8005; }); },
         {0, 0, 0, 34, 0, 10, 0, 0, 0x80, 0x05}},
        {"eval",
         [] { return Make<CEvalAnnotation>([](auto& a) { a.m_value.Assign(-150, 12, L"x"); }); },
         {0, 0, 0, 33, 0, 12, 0x6A, 0xFF, 0, 0, 12, 0}},
        {"eval mate",
         [] { return Make<CEvalAnnotation>([](auto& a) { a.m_value.Assign(32766, 3, {}); }); },
         {0, 0, 0, 33, 0, 12, 1, 0, 1, 0, 3, 0}},
        {"squares",
         [] { return Make<CSquareColorsAnnotation>([](auto& a) {
                  // Identifier and square are both stored one higher, so {1, 35} becomes 2, 36.
                  a.m_value = {{1, 35}, {3, 35}};
              }); },
         {0, 0, 0, 4, 0, 10, 2, 36, 4, 36}},
        {"arrows",
         [] { return Make<CArrowsAnnotation>([](auto& a) {
                  // Colour, from and to, again one higher each: 1, 33, 35 become 0x02, 0x22, 0x24.
                  a.m_value = {{ChessMove(33, 35), 1}};
              }); },
         {0, 0, 0, 5, 0, 9, 0x02, 0x22, 0x24}},
        {"text",
         [] {
             // Two bytes of language come before the characters. They hold a code of the file
             // format, not the program's own number: neutral is 0 here and 42 in the record,
             // German is 1 and 53.
             return std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"Good", 0});
         },
         {0, 0, 0, 2, 0, 12, 0, 42, 'G', 'o', 'o', 'd'}},
        {"text before, German",
         [] {
             return std::make_unique<CTextAnnotation>(AnnotationTextBefore, LanguageText{L"gr\u00fcn", 1});
         },
         {0, 0, 0, 130, 0, 12, 0, 53, 'g', 'r', 0xFC, 'n'}},
        {"text with figurine",
         [] {
             // Figurines are private-use characters in memory and single bytes in the record:
             // U+E00A is 0xB1.
             return std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"a\uE00A", 0});
         },
         {0, 0, 0, 2, 0, 10, 0, 42, 'a', 0xB1}},
        {"time control",
         [] { return Make<CTimeControlAnnotation>([](auto& a) {
                  // Three periods of 11 bytes are written however few there are: time and
                  // increment in hundredths (four bytes each), moves (two bytes) and a last byte.
                  // 7200000 ms are 720000 hundredths, 0x000AFC80. Unused places are fillers with
                  // 1000 moves (0x03E8) and a last byte of 5.
                  a.m_value.Add({7200000, 0, 40});
              }); },
         {0,    0,    0,    36,   0, 39,                      //
          0x00, 0x0A, 0xFC, 0x80, 0, 0,  0, 0, 0x00, 0x28, 1, //
          0,    0,    0,    0,    0, 0,  0, 0, 0x03, 0xE8, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 5}},
        {"time control with increment",
         [] {
             return Make<CTimeControlAnnotation>([](auto& a) {
                 a.m_value.Add({60000, 0, 2});
                 // 0 moves means the rest of the game and is stored as 1000, like in a filler; the
                 // last byte, 3 against 5, keeps the two apart.
                 a.m_value.Add({300000, 2000, 0});
             });
         },
         {0, 0, 0,    36,   0, 39,                        //
          0, 0, 0x17, 0x70, 0, 0,  0, 0,   0,    2,    1, //
          0, 0, 0x75, 0x30, 0, 0,  0, 200, 0x03, 0xE8, 3, //
          0, 0, 0,    0,    0, 0,  0, 0,   0x03, 0xE8, 5}},
        {"move number -1",
         [] {
             return Make<CMedalsAnnotation>([](auto& a) {
                 // Stored as 0xFF three times, so the reader has to extend the sign from 24 bits
                 // to get -1 back and not 16777215.
                 a.m_moveNumber = -1;
                 a.m_value = 1;
             });
         },
         {0xFF, 0xFF, 0xFF, 34, 0, 10, 0, 0, 0, 1}},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto annotation = c.make();
        EXPECT_EQ(RecordOf(*annotation), c.record);
        auto read = ReadRecord(c.record);
        // ASSERT, as the lines below dereference the pointer.
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_type, annotation->m_type);
        EXPECT_EQ(read->m_moveNumber, annotation->m_moveNumber);
        EXPECT_EQ(RecordOf(*read), c.record);
        // A clone that lost a field, the move number included, would write other bytes.
        EXPECT_EQ(RecordOf(*read->Clone()), c.record);
    }
}

TEST(AnnotationRecordTest, ValuesReadBack)
{
    auto time = ReadRecord({0, 0, 0, 7, 0, 10, 0, 0, 0, 0x63});
    // 0x63 is 99 hundredths; a time read back is a multiple of 10 ms.
    EXPECT_EQ(static_cast<CMoveTimeAnnotation&>(*time).m_value, 990);
    auto longTime = ReadRecord({0, 0, 0, 7, 0, 10, 0x01, 0x02, 0x03, 0x2D});
    EXPECT_EQ(static_cast<CMoveTimeAnnotation&>(*longTime).m_value, 3723450);

    auto symbols = ReadRecord({0, 0, 0, 3, 0, 6});
    EXPECT_FALSE(static_cast<CSymbolAnnotation&>(*symbols).HasSymbols());
    // Each byte goes to the slot its value selects; a later one overwrites.
    auto slots = ReadRecord({0, 0, 0, 3, 0, 10, 5, 146, 2, 142});
    // 5 and 2 belong to the same slot, so the later 2 wins, while 146 and 142 land in their own
    // slots whatever their order in the record.
    EXPECT_EQ(static_cast<CSymbolAnnotation&>(*slots).m_value, (SymbolCodes{142, 2, 146}));

    auto text = ReadRecord({0, 0, 0, 2, 0, 12, 0, 36, 'a', 0xB1, 0xAA, 0x99});
    const LanguageText& value = static_cast<CTextAnnotation&>(*text).m_value;
    // The language code 36 is turned into the program's number 13, and it also selects the code
    // page for the bytes that are not figurines.
    EXPECT_EQ(value.language, 13);
    // Code page 1250: AA is U+015E there; B1 and 99 (U+2122) are stored figurines.
    EXPECT_EQ(value.text, L"a\uE00A\u015E\uE021");

    // A language code without a counterpart gives the neutral language; the text itself is kept.
    auto unknownLanguage = ReadRecord({0, 0, 0, 2, 0, 9, 0, 99, 'x'});
    EXPECT_EQ(static_cast<CTextAnnotation&>(*unknownLanguage).m_value.language, 0);
}

TEST(AnnotationRecordTest, TimeControlPeriodsReadBack)
{
    CTimeControlAnnotation one;
    one.m_value.Add({7200000, 0, 40});
    auto read = ReadRecord(RecordOf(one));
    const CTimeControl periods = static_cast<CTimeControlAnnotation&>(*read).GetTimeControl();
    ASSERT_EQ(periods.GetSize(), 1) << "fillers are no periods: the one period repeats";
    EXPECT_EQ(periods.GetAt(0), (TimeControlPeriod{7200000, 0, 40}));

    // A rest-of-game period without time or increment is a period of its own.
    CTimeControlAnnotation suddenDeath;
    suddenDeath.m_value.Add({7200000, 0, 40});
    // All zero in memory, yet it must not be dropped as a filler when read.
    suddenDeath.m_value.Add({0, 0, 0});
    auto readSuddenDeath = ReadRecord(RecordOf(suddenDeath));
    EXPECT_EQ(static_cast<CTimeControlAnnotation&>(*readSuddenDeath).m_value, suddenDeath.m_value);

    // Three periods with moves are all read; a short payload gives none.
    auto three = ReadRecord({0, 0, 0, 36, 0, 40, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0,
                             2, 0, 0, 0,  0, 0,  2, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 3, 1, 0xAA});
    // The payload has 34 bytes: three periods of 11 with no filler among them, and one byte more
    // that is passed over.
    EXPECT_EQ(static_cast<CTimeControlAnnotation&>(*three).m_value.GetSize(), 3);
    // Ten payload bytes, one short of even a single period.
    auto shortPayload = ReadRecord({0, 0, 0, 36, 0, 16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    EXPECT_TRUE(static_cast<CTimeControlAnnotation&>(*shortPayload).m_value.IsEmpty());

    // Move counts that the field cannot tell from the rest of the game stay below it.
    CTimeControlAnnotation many;
    // Since 1000 in the move field stands for the rest of the game, 999 is the highest count that
    // can be stored, and 5000 is cut to it.
    many.m_value.Add({1000, 0, 5000});
    auto clamped = ReadRecord(RecordOf(many));
    EXPECT_EQ(static_cast<CTimeControlAnnotation&>(*clamped).m_value.GetAt(0).moves, 999);
}

// A payload shorter than its kind needs is not read in part: the value stays as the constructor
// left it. Three of four time bytes give 0 and not one hour, two minutes and three seconds.
TEST(AnnotationRecordTest, ShortPayloadsLeaveTheCreatedValue)
{
    auto time = ReadRecord({0, 0, 0, 7, 0, 9, 1, 2, 3});
    EXPECT_EQ(static_cast<CMoveTimeAnnotation&>(*time).m_value, 0);
    auto eval = ReadRecord({0, 0, 0, 33, 0, 11, 1, 0, 1, 0, 3});
    EXPECT_EQ(static_cast<CEvalAnnotation&>(*eval).m_value, EvalValue{});
    auto medals = ReadRecord({0, 0, 0, 34, 0, 9, 1, 2, 3});
    EXPECT_EQ(static_cast<CMedalsAnnotation&>(*medals).m_value, 0u);
    // Only the first four bytes make up the medals; the two behind them are skipped.
    auto longMedals = ReadRecord({0, 0, 0, 34, 0, 12, 0, 0, 0, 9, 7, 7});
    EXPECT_EQ(static_cast<CMedalsAnnotation&>(*longMedals).m_value, 9u);
    // The language alone takes two bytes, so a single byte gives neither language nor text.
    auto oneByteText = ReadRecord({0, 0, 0, 2, 0, 7, 5});
    EXPECT_EQ(static_cast<CTextAnnotation&>(*oneByteText).m_value, LanguageText{});
}

TEST(AnnotationRecordTest, SquareAndArrowPayloadsSkipIncompleteItems)
{
    // Five bytes are two pairs and a 9 left over, which makes no item.
    auto squares = ReadRecord({0, 0, 0, 4, 0, 11, 2, 36, 0, 0, 9});
    const auto& items = static_cast<CSquareColorsAnnotation&>(*squares).m_value;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1], (ColouredSquare{-1, 63})) << "a zero byte gives identifier -1 and square 63";

    auto arrows = ReadRecord({0, 0, 0, 5, 0, 13, 2, 0x22, 0x24, 4, 1, 64, 9});
    const auto& list = static_cast<CArrowsAnnotation&>(*arrows).m_value;
    ASSERT_EQ(list.size(), 2u);
    // The bytes 4, 1, 64 are each lowered by one: colour 3, from 0 to 63. The trailing 9 is no
    // whole arrow.
    EXPECT_EQ(list[1].move, ChessMove(0, 63));
    EXPECT_EQ(list[1].colour, 3);
}

TEST(AnnotationRecordTest, BlockInfoRecord)
{
    CMemFile file;
    // 14 is the six header bytes plus eight of block info: its own length, the record count in
    // three bytes and the block length in four, both with the high byte first.
    WriteAnnotationHeader(file, -1, AnnotationBlockInfo, 14);
    WriteAnnotationBlockInfo(file, 0x010203, 0x0A0B0C0D);
    EXPECT_EQ(file.Bytes(), (Bytes{0xFF, 0xFF, 0xFF, 1, 0, 14, 14, 1, 2, 3, 0x0A, 0x0B, 0x0C, 0x0D}));

    // Starts behind the header, where ReadAnnotationBlockInfo expects the stream. The info length
    // of 16 still includes the header, so 10 bytes are consumed and 0x77 is left.
    CMemFile longer(Bytes{16, 0, 0, 2, 0, 0, 0, 9, 0xEE, 0xEE, 0x77});
    const AnnotationBlockInfoRecord info = ReadAnnotationBlockInfo(longer);
    EXPECT_EQ(info.infoLength, 16);
    EXPECT_EQ(info.recordCount, 2u);
    EXPECT_EQ(info.blockLength, 9u);
    EXPECT_EQ(longer.GetPosition(), 10u) << "the two bytes beyond 14 are skipped";
}

TEST(AnnotationRecordTest, OverlongRecordsAreCutOrRefused)
{
    // A text is cut at a character boundary so that its record fits.
    CTextAnnotation text(AnnotationTextAfter, LanguageText{std::wstring(70000, L'a'), 0});
    Bytes record = RecordOf(text);
    ASSERT_EQ(record.size(), 65535u);
    EXPECT_EQ(record[4], 0xFF);
    EXPECT_EQ(record[5], 0xFF);
    auto read = ReadRecord(record);
    // 65535 less six bytes of header and two of language.
    EXPECT_EQ(static_cast<CTextAnnotation&>(*read).m_value.text.size(), 65527u);

    // The same with a figurine, whose length is known only after writing.
    CTextAnnotation figurines(AnnotationTextAfter, LanguageText{std::wstring(70000, L'\uE000'), 0});
    EXPECT_EQ(RecordOf(figurines).size(), 65535u);

    // Lists that cannot fit are refused whole, never written with a wrapped length.
    CArrowsAnnotation arrows;
    // One arrow too many: 21844 * 3 + 6 is 65538, while 21843 arrows give exactly 65535.
    arrows.m_value.assign(21844, ArrowItem{ChessMove(1, 2), 1});
    CMemFile file;
    EXPECT_FALSE(arrows.Write(file));
    // A refused write must leave no header behind, or the stream would hold a record without its
    // payload.
    EXPECT_EQ(file.GetLength(), 0u);
    arrows.m_value.resize(21843);
    EXPECT_EQ(RecordOf(arrows).size(), 65535u);
    CSquareColorsAnnotation squares;
    // 32765 * 2 + 6 is 65536, one above the limit; in two bytes that length would wrap to 0.
    squares.m_value.assign(32765, ColouredSquare{1, 1});
    EXPECT_FALSE(squares.Write(file));
}

TEST(EvalValueTest, StoredEvaluationsReadBackAsWritten)
{
    // Every score: a mate score comes back as a mate score of the same number
    // of moves and sign, any other score unchanged, and writing what was read
    // gives the same bytes again.
    for (int score = -32767; score <= 32767; ++score) {
        CEvalAnnotation eval;
        eval.m_value.Assign(score, 5, {});
        const Bytes record = RecordOf(eval);
        auto read = ReadRecord(record);
        const EvalValue& value = static_cast<CEvalAnnotation&>(*read).m_value;
        if (IsMateScore(score)) {
            ASSERT_TRUE(value.IsMate()) << score;
            ASSERT_EQ(value.GetMateMoves(), MateMovesFromScore(score)) << score;
            // The sign is checked apart from the number of moves, because a mate in 0 has none in
            // its count.
            ASSERT_EQ(value.score > 0, score > 0) << score;
        } else {
            ASSERT_EQ(value.score, score);
        }
        // Mate scores may change on the first read, so the second record is compared with the
        // first and not the score with the original.
        ASSERT_EQ(RecordOf(*read), record) << score;
    }
}

TEST(EvalValueTest, MateScoreFixtures)
{
    struct Case {
        int score;
        int stored;
        int flag;
        int readBack;
    };
    // Scores beyond 32000 either way are mates, stored as signed moves with the flag 1. Two
    // neighbouring scores can share a number of moves: 32766 and 32765 are both stored as 1, and
    // both read back as 32765.
    const Case cases[] = {
        {150, 150, 0, 150},     {-32000, -32000, 0, -32000}, {32000, 32000, 0, 32000},
        {32766, 1, 1, 32765},   {32765, 1, 1, 32765},        {-32764, -1, 1, -32764},
        {-32766, 0, 1, -32766}, {32001, 383, 1, 32001},      {-32001, -383, 1, -32001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        CEvalAnnotation eval;
        eval.m_value.Assign(c.score, 0, {});
        const Bytes record = RecordOf(eval);
        // The payload starts at byte 6. The cast to 16 bits brings back the sign: 0x6A, 0xFF would
        // be 65386 without it and is -150 with it.
        EXPECT_EQ(static_cast<int16_t>(record[6] | record[7] << 8), c.stored);
        EXPECT_EQ(record[8], c.flag);
        EXPECT_EQ(static_cast<CEvalAnnotation&>(*ReadRecord(record)).m_value.score, c.readBack);
    }
}

TEST(EvalValueTest, ScoreConversions)
{
    EXPECT_EQ(MateMovesFromScore(32766), 1);
    EXPECT_EQ(MateMovesFromScore(32001), 383);
    EXPECT_EQ(MateMovesFromScore(-32766), 0);
    EXPECT_EQ(MateMovesFromScore(-32764), -1);
    EXPECT_EQ(MirrorScore(120), -120);
    // Mates are not simply negated: -32766 would be a mate in 0, as checked above. The mirrored
    // mate score is moved by one, and mirroring -32765 leads back to 32766.
    EXPECT_EQ(MirrorScore(32766), -32765);
    EXPECT_EQ(MirrorScore(-32765), 32766);
    EXPECT_EQ(MirrorScore(-32766), 32767);

    EvalValue value;
    // With 1 as the first argument the score is stored mirrored, by the same rule as MirrorScore,
    // mates included.
    value.Set(1, 35, 9, L"line");
    EXPECT_EQ(value, (EvalValue{L"line", -35, 9}));
    value.Set(1, 32766, 4, {});
    EXPECT_EQ(value.score, -32765);
    value.SetMateMoves(-2, 7);
    // The text is replaced as well: "line" from the first Set is gone.
    EXPECT_EQ(value, (EvalValue{L"", -32762, 7}));
}

} // namespace

// The record has one byte each for hours, minutes, seconds and hundredths, so an int can hold
// times it cannot. Writing limits them to 0 and kMax, and reading brings foreign records into the
// same range.
TEST(AnnotationRecordTest, MoveTimesOutsideThePackedRangeReadBackAsWritten)
{
    constexpr int kMax = CMoveTimeAnnotation::kMaxStoredMilliseconds;
    struct Case {
        int written;
        int readBack;
    };
    // The hours byte is signed: 128 hours used to come back as -128 hours.
    const Case cases[] = {{0, 0},     {65430, 65430}, {kMax, kMax}, {128 * 3600000, kMax}, {INT32_MAX, kMax},
                          {-1000, 0}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        CMoveTimeAnnotation time;
        time.m_value = c.written;
        auto read = ReadRecord(RecordOf(time));
        EXPECT_EQ(static_cast<CMoveTimeAnnotation&>(*read).m_value, c.readBack);
    }
    // Stored times another writer left out of range read as the nearest
    // time that writes back to itself.
    const Bytes stored[] = {{0, 0, 0, 7, 0, 10, 0xFF, 0, 0, 0},
                            {0, 0, 0, 7, 0, 10, 0x7F, 0xFF, 0xFF, 0xFF},
                            {0, 0, 0, 7, 0, 10, 0, 200, 0, 0}};
    for (const Bytes& bytes : stored) {
        auto read = ReadRecord(bytes);
        const int value = static_cast<CMoveTimeAnnotation&>(*read).m_value;
        EXPECT_GE(value, 0);
        EXPECT_LE(value, kMax);
        // Reading, writing and reading again must give the same time, so that a file with such a
        // record does not change further each time it is saved.
        EXPECT_EQ(static_cast<CMoveTimeAnnotation&>(*ReadRecord(RecordOf(*read))).m_value, value);
    }
}

} // namespace talvorn
