/*
 * Tests the HTML token parser, the rule that picks one language out of several, and the reading
 * and writing of multilingual strings and HTML texts in a memory file. The choice falls on the
 * wanted language, then on language 0, then on the first entry, and for HTML texts a body without
 * content does not displace one that has some. Hand-built blocks check the byte layout, and blocks
 * cut short or with excessive lengths check that reading stays within the data.
 */
#include "core/binary/HtmlTokens.h"
#include "core/binary/MultilingualText.h"
#include "core/util/BinaryStream.h"
#include "platform/Exception.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace talvorn {

namespace {

// Keeps a copy of each token, since the parser passes a start and a length rather than a
// terminated string. Returning false ends the parse; the token is stored before the limit is
// tested, so with stopAfter at 2 the second one is still recorded.
struct Recorder : CHtmlTokenHandler {
    std::vector<std::pair<std::string, int>> tokens;
    size_t stopAfter = SIZE_MAX;
    bool OnToken(const char* start, size_t length, int kind) override
    {
        tokens.emplace_back(std::string(start, length), kind);
        return tokens.size() < stopAfter;
    }
};

bool HasBodyContent(const char* html)
{
    CHtmlBodyContentTest test;
    ParseHtmlTokens(html, test);
    return test.HasContent();
}

// Writes one language entry: a 16-bit language, then two texts, each behind its own length. The
// wide form uses 32-bit lengths for both. The second text must be skipped by the reader, or the
// next entry would start at the wrong place.
void WriteVersion(CMemFile& file, int language, const std::string& body, bool wide)
{
    WriteRawU16(file, static_cast<uint16_t>(language));
    if (wide)
        WriteRaw32(file, static_cast<uint32_t>(body.size()));
    else
        WriteRawU16(file, static_cast<uint16_t>(body.size()));
    file.Write(body.data(), body.size());
    const std::string second = "ignored";
    if (wide)
        WriteRaw32(file, static_cast<uint32_t>(second.size()));
    else
        WriteRawU16(file, static_cast<uint16_t>(second.size()));
    file.Write(second.data(), second.size());
}

std::string ReadText(const std::vector<std::pair<int, std::string>>& versions, int wanted, bool wide)
{
    CMemFile file;
    const uint8_t reserved = 0;
    file.Write(&reserved, 1);
    WriteRawU16(file, static_cast<uint16_t>(versions.size()));
    for (const auto& [language, body] : versions)
        WriteVersion(file, language, body, wide);
    WriteRawU16(file, 0xBEEF); // what follows the block stays unread
    file.SeekToBegin();
    std::string result;
    ReadMultilingualText(result, file, wide, wanted);
    // The marker is found only if the reader consumed the block exactly, including entries that
    // come after the chosen one.
    EXPECT_EQ(ReadRawU16(file), 0xBEEF);
    return result;
}

} // namespace

TEST(HtmlTokens, KindsAndStop)
{
    Recorder recorder;
    EXPECT_EQ(ParseHtmlTokens("a<b x>c</b><!-- d --><-x><><1>e<open", recorder), 1);
    // Text is kind 4, opening tags 1, closing tags 2 and comments 8, while brackets without a
    // proper name give 0. A tag still open at the end of the input is reported as it stands, and
    // the parse counts as complete.
    const std::vector<std::pair<std::string, int>> expected{{"a", 4},          {"<b x>", 1}, {"c", 4},  {"</b>", 2},
                                                            {"<!-- d -->", 8}, {"<-x>", 16}, {"<>", 0}, {"<1>", 0},
                                                            {"e", 4},          {"<open", 1}};
    EXPECT_EQ(recorder.tokens, expected);

    Recorder stopping;
    stopping.stopAfter = 2;
    // A parse ended by its handler returns 0, against 1 for one that ran to the end.
    EXPECT_EQ(ParseHtmlTokens("a<b>c", stopping), 0);
    EXPECT_EQ(stopping.tokens.size(), 2u);
}

TEST(HtmlTokens, BodyContent)
{
    EXPECT_TRUE(HasBodyContent("<html><BODY>Hello</BODY></html>"));
    // An image counts as content without any text. The cases below show that text outside the body
    // does not, and that the tag name must match in full.
    EXPECT_TRUE(HasBodyContent("<body bgcolor=white><img src=x></body>"));
    EXPECT_FALSE(HasBodyContent("<html><body></body>text after</html>"));
    EXPECT_FALSE(HasBodyContent("<html>no body here</html>"));
    EXPECT_FALSE(HasBodyContent("<bodyx>text</bodyx>"));
}

TEST(LanguageChoice, WantedThenZeroThenFirst)
{
    struct Case {
        std::vector<int> languages;
        int wanted;
        int chosenIndex;
    };
    // In {3, 0} the wanted 1 is absent, so 0 wins at index 1; {3, 4} has neither and stays with
    // the first. Among equal languages the earlier one is kept, as in {0, 1, 1}.
    const Case cases[] = {
        {{3, 0}, 1, 1}, {{3, 4}, 1, 0}, {{0, 1, 1}, 1, 1}, {{2, 0, 0}, 0, 1}, {{5}, 5, 0},
    };
    for (const Case& c : cases) {
        LanguageChoice choice(c.wanted);
        for (int language : c.languages)
            choice.Offer(language);
        EXPECT_EQ(choice.GetIndex(), c.chosenIndex);
    }
}

TEST(MultilingualStrings, ChoosesByLanguage)
{
    // Here the stored length includes the terminating null, hence size() + 1 for both the length
    // and the bytes.
    auto make = [](const std::vector<std::pair<int, std::string>>& entries) {
        CMemFile file;
        WriteRawU16(file, static_cast<uint16_t>(entries.size()));
        for (const auto& [language, text] : entries) {
            WriteRawU16(file, static_cast<uint16_t>(language));
            WriteRawU16(file, static_cast<uint16_t>(text.size() + 1));
            file.Write(text.c_str(), text.size() + 1);
        }
        return file.TakeBytes();
    };
    std::wstring text;
    CMemFile file(make({{3, "drei"}, {0, "zero"}}));
    ReadMultilingualStrings(text, file, 1);
    EXPECT_EQ(text, L"zero");
    file.SeekToBegin();
    ReadMultilingualStrings(text, file, 3);
    EXPECT_EQ(text, L"drei");
    // The wanted entry came first, yet the rest was read past as well, so whatever follows the
    // strings can be read next.
    EXPECT_TRUE(IsAtEndOfFile(file));

    CMemFile none(make({}));
    ReadMultilingualStrings(text, none, 0);
    // The text still held "drei", so an empty list clears it.
    EXPECT_EQ(text, L"");

    // A count far beyond the data ends with the data.
    CMemFile damaged;
    WriteRawU16(damaged, 60000);
    WriteRawU16(damaged, 0);
    // The entry claims 40000 bytes and only 3 follow, without a terminating null; the text is made
    // of those 3.
    WriteRawU16(damaged, 40000);
    damaged.Write("abc", 3);
    damaged.SeekToBegin();
    ReadMultilingualStrings(text, damaged, 0);
    EXPECT_EQ(text, L"abc");
}

TEST(MultilingualText, VersionChoice)
{
    for (bool wide : {false, true}) {
        // An empty body does not replace a version with content.
        EXPECT_EQ(ReadText({{0, "<body>English</body>"}, {1, "<body></body>"}}, 1, wide), "<body>English</body>");
        EXPECT_EQ(ReadText({{0, "<body>English</body>"}, {1, "<body>Deutsch</body>"}}, 1, wide),
                  "<body>Deutsch</body>");
        // Once the wanted language is chosen later versions are skipped.
        EXPECT_EQ(ReadText({{1, "<body>a</body>"}, {0, "<body>b</body>"}, {1, "<body>c</body>"}}, 1, wide),
                  "<body>a</body>");
        EXPECT_EQ(ReadText({{3, "<body>x</body>"}, {4, "<body>y</body>"}}, 1, wide), "<body>x</body>");
        EXPECT_EQ(ReadText({}, 1, wide), "");
    }
}

TEST(MultilingualText, LengthsBeyondTheDataAreBounded)
{
    CMemFile file;
    const uint8_t reserved = 0;
    file.Write(&reserved, 1);
    WriteRawU16(file, 2);
    WriteRawU16(file, 0);
    // Seven bytes follow a length close to 4 GB, and the second announced entry never comes. The
    // call returns false but still delivers the body it could read.
    WriteRaw32(file, 0xFFFFFFF0u);
    file.Write("<body>x", 7);
    file.SeekToBegin();
    std::string text;
    EXPECT_FALSE(ReadMultilingualText(text, file, true, 0)); // said to be cut short
    EXPECT_EQ(text, "<body>x");
}

// Written forms read back; a block cut anywhere reads as cut short.
TEST(MultilingualText, WrittenFormsReadBackAndCutsAreSeen)
{
    for (bool wide : {false, true}) {
        CMemFile file;
        WriteMultilingualStrings(file, L"Caf\u00E9 \uE000", 0); // a figurine survives
        WriteMultilingualText(file, "<body>\xC3\xA9</body>", wide, 0);
        const std::vector<unsigned char> bytes = file.TakeBytes();
        CMemFile whole(bytes);
        std::wstring title;
        // Both parts were written for language 0, so asking for 5 also tests the fallback.
        ReadMultilingualStrings(title, whole, 5);
        EXPECT_EQ(title, L"Caf\u00E9 \uE000");
        const uint64_t blockStart = whole.GetPosition();
        std::string body;
        EXPECT_TRUE(ReadMultilingualText(body, whole, wide, 5));
        EXPECT_EQ(body, "<body>\xC3\xA9</body>");
        EXPECT_TRUE(IsAtEndOfFile(whole));
        // Cuts start where the text block begins, so the title stays whole. They run from no block
        // at all to one lacking just its last byte, and each must return false.
        for (size_t end = blockStart; end < bytes.size(); ++end) {
            CMemFile cut(bytes.data(), end);
            cut.Seek(static_cast<int64_t>(blockStart), SeekFrom::Begin);
            EXPECT_FALSE(ReadMultilingualText(body, cut, wide, 5)) << "cut at " << end;
        }
    }
    CMemFile refused;
    EXPECT_THROW(WriteMultilingualStrings(refused, L"\u0416", 0), CInvalidArgException);
    EXPECT_THROW(WriteMultilingualStrings(refused, L"No\u00EBl", 0), CInvalidArgException); // reads as a symbol
    // The narrow form stores a 16-bit length, which ends at 65535, so 70000 bytes cannot be
    // described.
    EXPECT_THROW(WriteMultilingualText(refused, std::string(70000, 'x'), false, 0), CInvalidArgException);
    // A refused text must leave no bytes behind, so the checks have to come before the first
    // write.
    EXPECT_EQ(refused.GetLength(), 0u);
}

} // namespace talvorn
