#include "core/chess/FigurineChars.h"
#include "core/chess/StoredTextChars.h"
#include "core/chess/TextAnnotation.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

namespace stored_text_chars_test {

using namespace talvorn;

// The text a comment reads back as after its stored form.
std::wstring StoredAndReadBack(const std::wstring& text, int language)
{
    CTextAnnotation written(AnnotationTextAfter, {text, language});
    CMemFile file;
    written.WritePayload(file);
    const auto length = static_cast<int>(file.GetLength());
    file.Seek(0, SeekFrom::Begin);
    CTextAnnotation read;
    read.ReadPayload(length, file);
    return read.GetValue().text;
}

TEST(StoredTextChars, EveryCharacterComesBackOrIsWrittenAsText)
{
    struct Case {
        const wchar_t* text;
        int language;
        const wchar_t* stored;
        int replaced;
    };
    const Case cases[] = {
        {L"plain ASCII {}", 0, L"plain ASCII {}", 0},
        {L"\u00B1 \u2026 \u00AB\u00BB \u201E\u201C \u2020 \u00B0", 0, L"+/- ... \"\" \"\" + deg", 8},
        {L"\u00E9\u00FC\u00DF\u00D7\u2014\u20AC", 0, L"\u00E9\u00FC\u00DF\u00D7\u2014\u20AC", 0},
        // Letters a stored figurine takes: written as their plain letters.
        {L"Citro\u00EBn \u00DEor", 0, L"Citroen Thor", 2},
        // Letters outside the page in Latin letters, as names are written;
        // only those the page lacks: "é" stays in 1252, "ř" and "ş" in 1250.
        {L"P\u0159ehl\u00E9dl jsem Kd8; \u0141\u00F3d\u017A; Ay\u015Fe; \u0416\u0443\u043A", 0,
         L"Prehl\u00E9dl jsem Kd8; L\u00F3dz; Ayse; Zhuk", 7},
        {L"P\u0159ehl\u00E9dl jsem Kd8; \u0141\u00F3d\u017A; Ay\u015Fe; \u0416\u0443\u043A", 13,
         L"P\u0159ehl\u00E9dl jsem Kd8; \u0141\u00F3d\u017A; Ay\u015Fe; Zhuk", 3},
        // Other characters outside the page: "?" when no nearer text exists.
        {L"\u2654 \u221E", 0, L"? oo", 2},
        // A figurine with a stored form stays a figurine; one without is "?".
        {L"\uE00A\uE005", 0, L"\uE00A?", 1},
        // Another language's page.
        {L"\u0416\u0436 \u00B1", 17, L"\u0416\u0436 +/-", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.text)));
        std::wstring text = c.text;
        EXPECT_EQ(MakeStorableText(text, c.language), c.replaced);
        EXPECT_EQ(text, c.stored);
        EXPECT_EQ(CountUnstorableChars(c.text, c.language), c.replaced);
        EXPECT_EQ(StoredAndReadBack(c.text, c.language), c.stored);
    }
}

TEST(StoredTextChars, NamesEachChangedWordOnceWithItsStoredForm)
{
    size_t more = 0;
    const auto words =
        ListUnstorableWords(L"\u0416\u0443\u043A takes; \u0416\u0443\u043A again, \u0141\u00F3d\u017A\n\u00B1 "
                            L"\u00E9t\u00E9 Ay\u015Fe",
                            0, 3, &more);
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {{L"\u0416\u0443\u043A", L"Zhuk"},
                                                                         {L"\u0141\u00F3d\u017A", L"L\u00F3dz"},
                                                                         {L"\u00B1", L"+/-"}};
    EXPECT_EQ(words, expected);
    EXPECT_EQ(more, 1u); // "Ayşe"; "été" is held
}

} // namespace stored_text_chars_test
