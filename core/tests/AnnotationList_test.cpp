/*
 * Exercises the annotation list from two sides: the byte block it writes to and reads from a
 * memory stream, and the setters, getters and list operations that change it in memory. The stream
 * tests compare whole blocks, so a changed count, length or byte order shows at once, and they
 * feed cut or contradictory blocks to the reader to see what it keeps. The other tests build a
 * small list and check what an operation replaces, joins, removes or leaves. Entry counts matter
 * there, since they show whether a setter reused an entry or added a second one.
 */
#include "core/chess/AnnotationList.h"
#include "core/chess/DiagramAnnotation.h"
#include "core/chess/TextAnnotation.h"
#include "core/util/Language.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvorn {

namespace {

using Bytes = std::vector<unsigned char>;

Bytes BlockOf(const CAnnotationList& list)
{
    CMemFile file;
    list.Write(file);
    return file.Bytes();
}

// Appends without touching texts of the same type, so a test can hold several languages side by
// side; AppendTextAfter would leave only one of them.
void AddText(CAnnotationList& list, int type, const wchar_t* text, int language)
{
    list.Add(std::make_unique<CTextAnnotation>(type, LanguageText{text, language}));
}

TEST(AnnotationListTest, ListBlocksMatchByteForByteBothWays)
{
    struct Case {
        const char* name;
        void (*fill)(CAnnotationList&);
        Bytes block;
    };
    // A block is a two-byte count, low byte first, then the records. Before a record stands its
    // length, low byte first; the record itself has three bytes of move number, the type, the
    // length again with the high byte first, and the payload. The length includes the six header
    // bytes, so a diagram, which has no payload, gives 6.
    const Case cases[] = {
        {"empty", [](CAnnotationList&) {}, {0, 0}},
        {"diagram", [](CAnnotationList& l) { l.SetDiagram(true); }, {1, 0, 6, 0, 0, 0, 0, 6, 0, 6}},
        {"symbol and time",
         [](CAnnotationList& l) {
             l.SetSymbol(5);
             // Times are stored in hundredths of a second: 999 ms becomes 99, the byte 0x63, and
             // the last 9 ms are lost.
             l.SetMoveTime(999);
         },
         {2, 0, 7, 0, 0, 0, 0, 3, 0, 7, 5, 10, 0, 0, 0, 0, 7, 0, 10, 0, 0, 0, 0x63}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnnotationList list;
        c.fill(list);
        EXPECT_EQ(BlockOf(list), c.block);
        CAnnotationList read;
        CMemFile file(c.block);
        EXPECT_TRUE(read.Read(file));
        EXPECT_EQ(file.GetPosition(), c.block.size());
        EXPECT_EQ(BlockOf(read), c.block);
    }
}

TEST(AnnotationListTest, ReaderSkipsRecordsWithoutKindAndEndsCleanlyOnDamage)
{
    // A block-info record and an unknown type are skipped by their length;
    // the clock reading and the diagram around them are read.
    const Bytes skipped = {4,   0, 14, 0, 0, 0,   0, 1,  0, 14, 14, 0, 0, 1, 0, 0, 0, 0, //
                           10,  0, 0,  0, 0, 41,  0, 10, 1, 2,  3,  4,                   //
                           7,   0, 0,  0, 0, 200, 0, 7,  9,                              //
                           6,   0, 0,  0, 0, 6,   0, 6,                                  //
                           0xEE};
    CAnnotationList list;
    CMemFile file(skipped);
    EXPECT_TRUE(list.Read(file));
    ASSERT_EQ(list.GetCount(), 2);
    // The payload 1, 2, 3, 4 is hours, minutes, seconds and hundredths: 3600000 + 120000 + 3000 +
    // 40.
    EXPECT_EQ(list.GetClockTime(), 3723040);
    EXPECT_TRUE(list.HasDiagram());
    EXPECT_EQ(list.GetAt(1)->m_moveNumber, 0);
    // The count of 4 ends the read, so the byte 0xEE behind the last record stays unread for
    // whoever owns the stream.
    EXPECT_EQ(file.GetPosition(), skipped.size() - 1);

    struct Damaged {
        const char* name;
        Bytes block;
        int kept;
    };
    // The same list is read into again and again, so `kept` also shows that a read drops the
    // former entries. Records before the damage stay: with a count of 2 and a single diagram, the
    // read fails but the diagram is kept.
    const Damaged cases[] = {
        {"count only", {1}, 0},
        {"record missing", {2, 0, 6, 0, 0, 0, 0, 6, 0, 6}, 1},
        {"header cut", {1, 0, 6, 0, 0, 0, 0, 6}, 0},
        {"length below header", {2, 0, 6, 0, 0, 0, 0, 6, 0, 6, 3, 0, 0, 0, 0, 7, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
        {"length zero", {1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 1, 2, 3, 4}, 0},
        {"length past the end", {1, 0, 10, 0, 0, 0, 0, 7, 0, 10, 1, 2, 3}, 0},
        {"huge length", {1, 0, 0xFF, 0xFF, 0, 0, 0, 2, 0xFF, 0xFF, 0, 42, 'a'}, 0},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        CMemFile damaged(c.block);
        EXPECT_FALSE(list.Read(damaged));
        EXPECT_EQ(list.GetCount(), c.kept);
    }

    // A block inside a larger stream ends at the given end.
    const Bytes inStream = {1, 0, 8, 0, 0, 0, 0, 7, 0, 10, 0, 0, 0, 0x63};
    CMemFile bounded(inStream);
    EXPECT_FALSE(list.Read(bounded, 10)) << "the record runs past the block";
    CMemFile whole(inStream);
    // The length before the record says 8, the one in its header 10. The read still takes all four
    // payload bytes, so the header's length decides.
    EXPECT_TRUE(list.Read(whole, inStream.size()));
    EXPECT_EQ(list.GetMoveTime(), 990);

    // The count is taken as signed: 0xFFFF is -1 and gives an empty list without an error,
    // although a whole diagram record follows.
    const Bytes negativeCount = {0xFF, 0xFF, 6, 0, 0, 0, 0, 6, 0, 6};
    CMemFile negative(negativeCount);
    EXPECT_TRUE(list.Read(negative));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(AnnotationListTest, WriterLeavesOutWhatIsNotStored)
{
    CAnnotationList list;
    // At three bytes an arrow this needs 90000 bytes, more than a two-byte length can tell. The
    // record is left out, and the count in the block must drop to 1 with it.
    std::vector<ArrowItem> arrows(30000, ArrowItem{ChessMove(1, 2), 1});
    list.SetArrows(arrows);
    list.SetDiagram(true);
    EXPECT_EQ(BlockOf(list), (Bytes{1, 0, 6, 0, 0, 0, 0, 6, 0, 6}));
}

TEST(AnnotationListTest, TextsChosenByLanguage)
{
    CAnnotationList list;
    AddText(list, AnnotationTextAfter, L"first", 3);
    AddText(list, AnnotationTextAfter, L"neutral", 0);
    AddText(list, AnnotationTextAfter, L"german", 1);
    AddText(list, AnnotationTextBefore, L"before", 5);
    EXPECT_EQ(list.GetText(AnnotationTextAfter, 1), L"german");
    // Without a text in the wanted language the neutral one (0) is taken, and without that the
    // first of the type, as the check after RemoveAt shows.
    EXPECT_EQ(list.GetText(AnnotationTextAfter, 4), L"neutral");
    EXPECT_EQ(list.GetText(AnnotationTextBefore, 4), L"before");
    EXPECT_EQ(list.GetText(AnnotationTextAfter, 0), L"neutral");
    list.RemoveAt(1);
    EXPECT_EQ(list.GetText(AnnotationTextAfter, 4), L"first");

    // An empty text removes the texts of this type in all languages, not just the one in language
    // 0.
    list.SetText(AnnotationTextAfter, L"", 0);
    EXPECT_FALSE(list.HasTextAfter());
    EXPECT_TRUE(list.HasTextBefore());
}

TEST(AnnotationListTest, AppendTextKeepsOneTextInTheUiLanguage)
{
    const int ui = GetUILanguage();
    const int other = ui == 1 ? 2 : 1;
    CAnnotationList list;
    AddText(list, AnnotationTextAfter, L"mine", ui);
    AddText(list, AnnotationTextAfter, L"other", other);
    list.AppendTextAfter(L"more");
    ASSERT_EQ(list.GetCount(), 1);
    const auto& text = static_cast<const CTextAnnotation&>(*list.GetAt(0)).m_value;
    EXPECT_EQ(text, (LanguageText{L"mine more", ui}));

    list.AppendTextBefore(L"start");
    EXPECT_EQ(list.GetText(AnnotationTextBefore, ui), L"start");
}

TEST(AnnotationListTest, MergeCopyAndAdopt)
{
    CAnnotationList other;
    AddText(other, AnnotationTextAfter, L"one", 1);
    AddText(other, AnnotationTextAfter, L"two", 2);
    other.SetMedals(4);

    CAnnotationList list;
    AddText(list, AnnotationTextAfter, L"old", 0);
    list.SetMoveTime(5000);
    // A merged text replaces the one of its type, whatever the language: "one" takes the place of
    // "old", then "two" that of "one". Text, move time and medals make 3.
    list.Merge(other);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetText(AnnotationTextAfter, 0), L"two");
    EXPECT_EQ(list.GetMedals(), 4u);

    CAnnotationList copy;
    copy.Copy(list);
    // Copying a list onto itself must not empty it first.
    copy.Copy(copy);
    list.DeleteAll();
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetMoveTime(), 5000);

    CAnnotationList start;
    start.Copy(other);
    CAnnotationList first;
    first.AdoptTextAfterAsTextBefore(start);
    EXPECT_EQ(first.GetText(AnnotationTextBefore, 2), L"two");
    EXPECT_EQ(start.GetCount(), 2) << "the text moved, not copied";
    first.AdoptTextAfterAsTextBefore(start);
    EXPECT_EQ(start.GetCount(), 2) << "nothing moves when a text before exists";
}

TEST(AnnotationListTest, KindSettersChangeInPlace)
{
    CAnnotationList list;
    list.SetSymbol(146);
    list.SetSymbol(142);
    list.SetSymbol(5);
    EXPECT_EQ(list.GetSymbols(), (SymbolCodes{142, 5, 146}));
    EXPECT_TRUE(list.HasSymbols());
    list.SetSymbols(0, 0, 0);
    EXPECT_FALSE(list.HasSymbols());
    EXPECT_TRUE(list.GetSymbols().has_value());

    list.SetMedals(1);
    list.AddMedals(0);
    list.AddMedals(8);
    EXPECT_EQ(list.GetMedals(), 9u);
    list.SetMedals(0);
    EXPECT_FALSE(list.HasMedals());

    list.SetEval(35, 10, L"a");
    list.SetEval(EvalValue{L"b", 40, 11});
    EXPECT_EQ(list.GetEval(), (EvalValue{L"b", 40, 11}));
    list.SetDiagram(true);
    list.SetDiagram(true);
    list.SetArrows({});
    EXPECT_TRUE(list.HasArrows());
    list.SetColouredSquares({{1, 35}});
    EXPECT_EQ(list.GetColouredSquares()->size(), 1u);
    // Symbols, evaluation, diagram, arrows and squares. The emptied symbols and the empty arrows
    // still count as entries, while setting the medals to 0 removed theirs.
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetClockTime(), 0);
    list.SetClockTime(179000);
    list.SetMoveTime(2000);
    EXPECT_EQ(list.GetClockTime(), 179000);
    EXPECT_EQ(list.GetMoveTime(), 2000);
    list.RemoveClockTime();
    list.RemoveMoveTime();
    // There is no class for this type, which is why the list reader passes over such records.
    EXPECT_EQ(CAnnotation::Create(AnnotationBlockInfo), nullptr);

    list.SetSize(2);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_THROW(list.RemoveAt(2), CInvalidArgException);
    list.SetSize(0);
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace

} // namespace talvorn
