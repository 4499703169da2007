/*
 * Covers the path from embedded resource entries, through a chain of modules, to the stream and
 * the parsers that read them. Several tests share one chain over the ReaderTest module, so the ids
 * and values expected here have to agree with that module's data. Damaged or unusual input is
 * written out as little-endian bytes and handed straight to a parser. Tests that need another
 * language or search order build a chain of their own, which leaves the shared one unchanged.
 */
#include "platform/Exception.h"
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "platform/ResourceStream.h"

#include "ReaderTestResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace resource_test {

using namespace talvorn;

namespace {

// The span borrows the string's storage without copying it, so the string must outlive every use
// of the span; hence the named strings in the tests rather than temporaries.
std::span<const unsigned char> Bytes(const std::string& text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

CResourceChain& Chain()
{
    static CResourceChain chain;
    // A static's initializer runs once, so the comma expression adds the module on the first call
    // and later calls reuse the chain. A plain Add here would run again for each caller.
    static const bool added = (chain.Add(&resources::ReaderTest()), true);
    (void)added;
    return chain;
}

TEST(ResourceStream, ReadsInPiecesAndSeeksFromEachOrigin)
{
    const std::string ten = "0123456789";
    CResourceStream stream(Bytes(ten));
    char buffer[4];
    std::vector<size_t> counts;
    for (int i = 0; i < 4; ++i)
        counts.push_back(stream.StreamRead(buffer, 4));
    // Ten bytes taken four at a time: two full reads, a short one of 2, then 0 at the end. A short
    // read is a normal result, not an error.
    EXPECT_EQ(counts, (std::vector<size_t>{4, 4, 2, 0}));

    uint64_t position = 0;
    // Offsets from the end are negative to go back: 10 - 2 = 8, which leaves "89" to read.
    EXPECT_TRUE(stream.StreamSeek(-2, CResourceStream::originEnd, &position));
    EXPECT_EQ(position, 8u);
    EXPECT_EQ(stream.StreamRead(buffer, 4), 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");

    EXPECT_TRUE(stream.StreamSeek(3, CResourceStream::originSet));
    EXPECT_TRUE(stream.StreamSeek(2, CResourceStream::originCurrent, &position));
    EXPECT_EQ(position, 5u);
    EXPECT_TRUE(stream.StreamSeek(99, 7, &position)); // unknown origin keeps the place
    EXPECT_EQ(position, 5u);
}

TEST(ResourceStream, RefusesASeekBeforeTheStartAndReadsNothingPastTheEnd)
{
    const std::string ten = "0123456789";
    CResourceStream stream(Bytes(ten));
    stream.StreamSeek(4, CResourceStream::originSet);
    uint64_t position = 0;
    // 4 - 5 would be -1, so the seek fails, yet it still reports the unchanged place, 4, through
    // the pointer.
    EXPECT_FALSE(stream.StreamSeek(-5, CResourceStream::originCurrent, &position));
    EXPECT_EQ(position, 4u);
    EXPECT_FALSE(stream.StreamSeek(-11, CResourceStream::originEnd));
    // The file interface reports the same refusal by throwing, where StreamSeek returns false.
    EXPECT_THROW(stream.Seek(-1, SeekFrom::Begin), CFileException);
    EXPECT_EQ(stream.GetPosition(), 4u);

    // Going past the end is allowed, unlike going before the start. At 20 of 10 bytes the
    // remainder must come out as 0, not as the difference 10 - 20.
    EXPECT_TRUE(stream.StreamSeek(20, CResourceStream::originSet));
    char buffer[4];
    EXPECT_EQ(stream.StreamRead(buffer, 4), 0u);
    EXPECT_EQ(stream.BytesLeft(), 0u);
}

TEST(ResourceStream, OpensThroughTheChainAndReadsAsAFile)
{
    CResourceStream stream;
    EXPECT_FALSE(stream.OpenToolBar(Chain(), 9999));
    ASSERT_TRUE(stream.OpenToolBar(Chain(), 1230));
    unsigned char header[2];
    ASSERT_EQ(stream.Read(header, 2), 2u);
    EXPECT_EQ(header[0], 1); // version
    // Four 16-bit header words and four 16-bit items: 8 + 8 = 16 bytes.
    EXPECT_EQ(stream.GetLength(), 16u);
}

TEST(ResourceReaders, ToolBarDropsSeparatorsAndRejectsOtherVersions)
{
    CToolBarResource toolbar;
    ASSERT_TRUE(ReadToolBarResource(Chain(), 1230, toolbar));
    EXPECT_EQ(toolbar.m_commands, (std::vector<unsigned>{2, 1232, 1233}));
    EXPECT_EQ(toolbar.m_imageSize, (CSize{21, 20}));
    // The item count includes the separator, so it is one more than the three commands kept.
    EXPECT_EQ(toolbar.m_itemCount, 4u);

    // As 16-bit words: version 2, size 21 by 20, one item, command 5. The version alone makes it
    // unacceptable.
    const unsigned char version2[] = {2, 0, 21, 0, 20, 0, 1, 0, 5, 0};
    EXPECT_FALSE(ParseToolBarResource(version2, toolbar));
    // The header promises three items but one follows, 10 bytes instead of 14.
    const unsigned char shortList[] = {1, 0, 21, 0, 20, 0, 3, 0, 5, 0};
    EXPECT_FALSE(ParseToolBarResource(shortList, toolbar));
    EXPECT_FALSE(ReadToolBarResource(Chain(), 128, toolbar));
}

TEST(ResourceReaders, StringListGetsLeadingEmptyEntries)
{
    // The old entry shows that loading replaces the vector's contents instead of appending to
    // them.
    std::vector<std::wstring> strings{L"stale"};
    ASSERT_TRUE(LoadStringListResource(Chain(), 1230, strings, 2));
    EXPECT_EQ(strings, (std::vector<std::wstring>{L"", L"", L"Cancel", L"Add hotkey", L"Remove hotkey"}));
    EXPECT_FALSE(LoadStringListResource(Chain(), 4242, strings, 2));
    // A failed load empties the vector and does not add the two leading entries either.
    EXPECT_TRUE(strings.empty());
}

TEST(ResourceReaders, StringTablesByLanguageWithEscapes)
{
    // String tables hold blocks of 16 texts: 119 = 7 * 16 + 7 is entry 7 of its block, and 118 is
    // entry 6 of the same one.
    EXPECT_EQ(FindResourceString(Chain(), 119), L"Cancel");
    EXPECT_EQ(FindResourceString(Chain(), 17), L"Tab\there \"quoted\"");
    EXPECT_EQ(FindResourceString(Chain(), 118), std::nullopt); // same block, no text
    EXPECT_EQ(FindResourceString(Chain(), 5000), std::nullopt);
    CResourceChain german;
    german.Add(&resources::ReaderTest());
    german.SetLanguage(0x0407);
    EXPECT_EQ(FindResourceString(german, 119), L"Abbrechen");
    EXPECT_EQ(FindResourceString(german, 1232), L"Add hotkey"); // falls back to another language's block

    // The length word announces five UTF-16 units, ten bytes, but a single unit follows.
    const unsigned char truncated[] = {5, 0, 'a', 0};
    EXPECT_EQ(ReadStringTableEntry(truncated, 0), std::nullopt);
}

TEST(ResourceReaders, PicturesPreferGifOverTiff)
{
    auto both = FindImageResource(Chain(), nullptr, 7);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->m_type, "GIF");
    auto only = FindImageResource(Chain(), nullptr, 8);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->m_type, "TIFF");
    EXPECT_FALSE(FindImageResource(Chain(), nullptr, 9));
}

TEST(ResourceReaders, MenuReadsAndRemovesCommands)
{
    auto menu = ParseMenuResource(Chain().Find(RT_MENU, 128));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->size(), 2u);
    const CMenuItemData& file = (*menu)[0];
    EXPECT_TRUE(file.IsPopup());
    EXPECT_EQ(file.m_text, L"&File");
    ASSERT_EQ(file.m_items.size(), 3u);
    EXPECT_EQ(file.m_items[0].m_text, L"&New Game\tCtrl+N");
    EXPECT_TRUE(file.m_items[1].IsSeparator());
    EXPECT_EQ(file.m_items[2].m_flags, MF_GRAYED);
    EXPECT_EQ((*menu)[1].m_flags, MF_CHECKED | MF_CHECKABLE);
    EXPECT_EQ(WriteMenuResource(*menu).size(), Chain().Find(RT_MENU, 128).size());

    // A, separator, B, separator, C without B leaves A, separator, C.
    const auto item = [](const wchar_t* text, unsigned id) { return CMenuItemData{text, id, 0, {}}; };
    std::vector<CMenuItemData> tree{
        CMenuItemData{L"Popup",
                      0,
                      MF_POPUP,
                      {item(L"A", 1), item(L"", 0), item(L"B", 2), item(L"", 0), item(L"C", 3)}}};
    EXPECT_FALSE(RemoveMenuCommand(tree, 99));
    // The command sits inside the popup, so the search has to descend. Taking B out leaves two
    // separators side by side, and one of them must go too.
    EXPECT_TRUE(RemoveMenuCommand(tree, 2));
    std::vector<std::wstring> texts;
    for (const auto& entry : tree[0].m_items)
        texts.push_back(entry.m_text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"A", L"", L"C"}));
}

TEST(ResourceReaders, DamagedMenusAreRefused)
{
    // A popup holding one item is valid as a whole; each shorter prefix, from zero bytes up to one
    // byte short, must be refused wherever the cut falls.
    std::vector<unsigned char> bytes = WriteMenuResource({CMenuItemData{L"P", 0, MF_POPUP, {{L"X", 5, 0, {}}}}});
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(ParseMenuResource(std::span(bytes.data(), cut))) << cut;
    // Popups nested without end are refused instead of recursing forever.
    std::vector<unsigned char> deep{0, 0, 0, 0};
    // Each round appends a popup flag word, the text "p" and its terminating zero. With no plain
    // item between them, each popup becomes the first child of the one before.
    for (int i = 0; i < 1000; ++i)
        deep.insert(deep.end(), {0x10, 0, 'p', 0, 0, 0});
    EXPECT_FALSE(ParseMenuResource(deep));
}

TEST(ResourceReaders, AcceleratorsAndVersionStrings)
{
    const auto records = ParseAcceleratorResource(Chain().Find(RT_ACCELERATOR, 128));
    EXPECT_EQ(records,
              (std::vector<CAcceleratorRecord>{{FVIRTKEY | FCONTROL, 'Q', 57665},
                                               {FNOINVERT, '-', 32868},
                                               {FVIRTKEY | FNOINVERT, 0x25, 32794}}));
    const auto version = Chain().Find(RT_VERSION, 1);
    EXPECT_EQ(ReadVersionString(version, L"ProductName"), L"Talvorn");
    EXPECT_EQ(ReadVersionString(version, L"FileVersion"), L"0.1.0");
    // A missing key gives an empty string, not an error.
    EXPECT_EQ(ReadVersionString(version, L"Missing"), L"");
}

TEST(ResourceChain, SearchesModulesInOrder)
{
    static const unsigned char first[] = {1};
    static const unsigned char second[] = {2};
    // "#10" is the text form of the numeric type RT_RCDATA. Both modules hold id 5 with different
    // bytes, so the byte found tells which module answered.
    const TalvornResourceEntry a[] = {{"#10", 5, 0x409, first, 1}};
    const TalvornResourceEntry b[] = {{"#10", 5, 0x409, second, 1}, {"#10", 6, 0x409, second, 1}};
    CResourceModule program(L"program", a);
    CResourceModule extension(L"extension", b);
    // The chain is given the modules' addresses; declared after them, it is destroyed before them.
    CResourceChain chain;
    chain.Add(&program);
    chain.Add(&extension);
    EXPECT_EQ(chain.Find(RT_RCDATA, 5)[0], 1);
    EXPECT_EQ(chain.Find(RT_RCDATA, 6)[0], 2);
    EXPECT_TRUE(chain.Find(RT_RCDATA, 7).empty());
    // Removing the first module uncovers the second one's entry for the same id.
    chain.Remove(&program);
    EXPECT_EQ(chain.Find(RT_RCDATA, 5)[0], 2);

    std::wstring error;
    EXPECT_FALSE(CResourceLibrary::Load(L"/nonexistent/libNothing.so", error));
    EXPECT_FALSE(error.empty());
}

} // namespace

} // namespace resource_test
