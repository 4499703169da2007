/*
 * Rewrites text so that a single-byte code page can hold it, and reports what had to change.
 * MakeStorableText and MakeCodePageText both run WriteHeld and differ only in the test that says
 * which characters may stay. CountUnstorableChars and ListUnstorableWords run MakeStorableText on
 * copies, so their reports match what storing would do.
 */
#include "core/chess/StoredTextChars.h"

#include "core/chess/FigurineChars.h"
#include "core/util/CodePage.h"
#include "core/util/Language.h"
#include "core/util/LatinTransliteration.h"

#include <algorithm>
#include <utility>

namespace talvorn {

namespace {

// Nearest text of characters that single-byte pages lack or the stored form
// reserves for figurines.
constexpr std::pair<wchar_t, const wchar_t*> kNearestText[] = {
    {0x00B1, L"+/-"}, {0x2213, L"-/+"},  {0x2A72, L"+="}, {0x2A71, L"=+"}, {0x221E, L"oo"},   {0x00B0, L"deg"},
    {0x2026, L"..."}, {0x00AB, L"\""},   {0x00BB, L"\""}, {0x201E, L"\""}, {0x201C, L"\""},   {0x201D, L"\""},
    {0x201A, L"'"},   {0x2018, L"'"},    {0x2019, L"'"},  {0x2039, L"'"},  {0x203A, L"'"},    {0x2020, L"+"},
    {0x2021, L"++"},  {0x2030, L"o/oo"}, {0x00F7, L"/"},  {0x00AD, L"-"},  {0x00AE, L"(R)"},  {0x00AF, L"-"},
    {0x00AA, L"a"},   {0x00DE, L"Th"},   {0x00FE, L"th"}, {0x00EB, L"e"},  {0x0192, L"f"},    {0x00B5, L"u"},
    {0x00AC, L"-"},   {0x00B9, L"1"},    {0x00B2, L"2"},  {0x00B3, L"3"},  {0x2122, L"(TM)"}, {0x00A2, L"c"},
    {0x00A3, L"L"},   {0x00A6, L"|"},    {0x00A5, L"Y"},  {0x00A4, L"$"},  {0x00A7, L"S"},    {0x2264, L"<="},
    {0x2265, L">="},  {0x2212, L"-"},    {0x2192, L"->"}, {0x2190, L"<-"}, {0x2013, L"-"},    {0x2014, L"-"},
};

const wchar_t* NearestText(wchar_t c)
{
    for (const auto& [character, text] : kNearestText)
        if (character == c) return text;
    return L"?";
}

// Converts the character to the page and back. One that the page replaces with a lookalike or a
// filler comes back different and so counts as not held.
bool PageHolds(wchar_t c, unsigned codePage)
{
    const wchar_t one[1] = {c};
    return CodePageToWide(WideToCodePage(std::wstring_view(one, 1), codePage), codePage) == std::wstring_view(one, 1);
}

// Looks at the stored side of the map, while HasStoredForm looks at the figurine side. An ordinary
// character equal to a stored code is refused even if the page holds it, since that code stands
// for a figurine.
bool IsReservedForFigurine(wchar_t c)
{
    return std::any_of(kFigurineCharMap.begin(), kFigurineCharMap.end(),
                       [c](const auto& entry) { return entry.second == c; });
}

bool HasStoredForm(wchar_t figurine)
{
    return std::any_of(kFigurineCharMap.begin(), kFigurineCharMap.end(),
                       [figurine](const auto& entry) { return entry.first == figurine; });
}

// Writes the characters holds() refuses in forms it takes: the letters the
// code page cannot hold in Latin letters (LatinTransliteration.h), the rest
// as their nearest text. Returns the number of characters refused; unknown,
// when given, gets the number of them that became "?" for want of any
// nearer text.
template <class Holds>
int WriteHeld(std::wstring& text, unsigned codePage, Holds holds, int* unknown)
{
    if (unknown != nullptr) *unknown = 0;
    // Counted on the original text, before replacements change its length: one infinity sign that
    // becomes "oo" counts as 1.
    const auto unheld = static_cast<int>(std::count_if(text.begin(), text.end(), [&](wchar_t c) { return !holds(c); }));
    if (unheld == 0) return 0;
    const std::wstring latin = WriteUnheldLettersInLatin(text, codePage);
    std::wstring written;
    written.reserve(latin.size());
    for (const wchar_t c : latin) {
        // Transliteration deals with letters only, so its result is tested again and symbols still
        // refused go to NearestText.
        if (holds(c)) {
            written += c;
            continue;
        }
        const wchar_t* nearest = NearestText(c);
        // No entry of the table has "?" as its text, so this comparison is true only for the
        // fallback.
        if (unknown != nullptr && nearest == std::wstring_view(L"?")) ++*unknown;
        // Added without another test: the replacement texts are plain ASCII, which the tests of
        // both callers accept.
        written += nearest;
    }
    text = std::move(written);
    return unheld;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

} // namespace

int MakeStorableText(std::wstring& text, int language)
{
    const unsigned codePage = GetLanguageCodePage(language);
    return WriteHeld(
        text, codePage,
        [codePage](wchar_t c) {
            if (c < 0x80) return true;
            // In the private-use range the figurine map alone decides and the code page is not
            // asked. Outside it, a character must be free of figurine use and survive the page.
            if (c >= 0xE000 && c <= 0xF8FF) return HasStoredForm(c);
            return !IsReservedForFigurine(c) && PageHolds(c, codePage);
        },
        nullptr);
}

int CountUnstorableChars(const std::wstring& text, int language)
{
    std::wstring copy = text;
    return MakeStorableText(copy, language);
}

// Splits at blanks, so punctuation stays part of its word, and pairs each word that storing would
// change with its stored form. Words beyond most are not listed but counted in more, when that is
// given.
std::vector<std::pair<std::wstring, std::wstring>> ListUnstorableWords(const std::wstring& text, int language,
                                                                       size_t most, size_t* more)
{
    std::vector<std::pair<std::wstring, std::wstring>> words;
    if (more != nullptr) *more = 0;
    for (size_t at = 0; at < text.size();) {
        if (IsBlank(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        std::wstring word = text.substr(at, end - at);
        at = end;
        std::wstring stored = word;
        if (MakeStorableText(stored, language) == 0) continue;
        // Compares the original spelling, and does so before the limit is checked, so a repeat of
        // a listed word is neither listed again nor counted in more.
        if (std::any_of(words.begin(), words.end(), [&](const auto& known) { return known.first == word; })) continue;
        if (words.size() < most)
            words.emplace_back(std::move(word), std::move(stored));
        else if (more != nullptr)
            ++*more;
    }
    return words;
}

// Has no figurine rules, unlike MakeStorableText: a character reserved for a figurine stays if the
// page holds it, and a private-use character must survive the page like any other.
int MakeCodePageText(std::wstring& text, unsigned codePage, int* unknown)
{
    return WriteHeld(
        text, codePage, [codePage](wchar_t c) { return c < 0x80 || PageHolds(c, codePage); }, unknown);
}

} // namespace talvorn
