/*
 * Turns assessment symbol codes into glyph texts and descriptions, asking the string table first.
 * A built-in table is made once, on first use; glyph lookups fall back to it, and
 * RegisterNagStrings hands its contents to the string table. Descriptions are looked up in the
 * string table alone, so they need that registration or texts put there by other means. NagForSide
 * is plain arithmetic on the codes and uses neither table.
 */
#include "core/chess/NagText.h"

#include "core/util/StringTable.h"

#include <array>
#include <initializer_list>
#include <string_view>

namespace talvorn {

namespace {

// Codes 0 to 164 have built-in texts; those from 165 to 255 can only come from the string table.
constexpr int kNagCount = 165;

// The views point at string literals, which live as long as the program, so the table owns no
// characters.
struct NagTexts {
    std::array<std::wstring_view, kNagCount> glyph{};
    std::array<std::wstring_view, kNagCount> description{};
};

// A blank rather than an empty text, because GetNagText takes an empty one as missing.
constexpr std::wstring_view kNone = L" ";

// Codes first..first + n * width - 1 in groups of `width` codes: every code
// gets the glyph, each group its own description.
void Fill(NagTexts& t, int first, int width, std::wstring_view glyph,
          std::initializer_list<std::wstring_view> descriptions)
{
    // First 24 and width 2 with three descriptions cover 24 to 29, two codes for each description.
    // Nothing checks the bounds, so the last code must stay below kNagCount.
    int code = first;
    for (std::wstring_view description : descriptions) {
        for (int i = 0; i < width; ++i, ++code) {
            t.glyph[static_cast<size_t>(code)] = glyph;
            t.description[static_cast<size_t>(code)] = description;
        }
    }
}

NagTexts BuildNagTexts()
{
    // The ranges follow on from one another and cover 0 to 164 without a gap. Changing a width or
    // the number of descriptions moves the code at which the next call has to start.
    NagTexts t;
    // Code 0 has a description but no glyph; code 7 below is the reverse.
    Fill(t, 0, 1, kNone, {L"(No)"});
    Fill(t, 1, 1, L"!", {L"!"});
    Fill(t, 2, 1, L"?", {L"?"});
    Fill(t, 3, 1, L"\u203C", {L"!!"});
    Fill(t, 4, 1, L"??", {L"??"});
    Fill(t, 5, 1, L"!?", {L"!?"});
    Fill(t, 6, 1, L"?!", {L"?!"});
    Fill(t, 7, 1, L"!", {kNone});
    Fill(t, 8, 1, L"\uE021", {L"Only Move"});
    Fill(t, 9, 1, kNone, {L"Worst Move"});
    Fill(t, 10, 1, L"=", {L"Draw"});
    Fill(t, 11, 1, L"=", {L"="});
    Fill(t, 12, 1, L"=", {L"Active Position"});
    Fill(t, 13, 1, L"\u221E", {L"Unclear Position"});
    Fill(t, 14, 1, L"\uE02F", {L"+="});
    Fill(t, 15, 1, L"\uE02E", {L"=+"});
    Fill(t, 16, 1, L"\u00B1", {L"+/-"});
    Fill(t, 17, 1, L"\uE01A", {L"-/+"});
    Fill(t, 18, 1, L"+-", {L"+-"});
    Fill(t, 19, 1, L"-+", {L"-+"});
    Fill(t, 20, 1, L"+-", {L"+-"});
    Fill(t, 21, 1, L"-+", {L"-+"});
    Fill(t, 22, 2, L"\uE01D", {L"Zugzwang"});
    // With width 2, codes 22 and 23 share glyph and description, and NagForSide switches between
    // them.
    Fill(t, 24, 2, L"\uE023", {L"Slight Positional Advantage", L"Positional Advantage", L"Large Positional Advantage"});
    Fill(t, 30, 2, L"\uE02D", {L"Slight Tempo Advantage", L"Tempo Advantage", L"Large Tempo Advantage"});
    // Width 4 makes two such pairs with the same text, 36/37 and 38/39.
    Fill(t, 36, 4, L"\uE012", {L"Initiative"});
    Fill(t, 40, 2, L"\uE013", {L"With Attack"});
    Fill(t, 42, 2, L"\uE004\uE000", {L"Insufficient Compensation"});
    Fill(t, 44, 2, L"\uE000", {L"Compensation", L"Good Compensation"});
    Fill(t, 48, 2, L"\uE01E", {L"Slight Centre Advantage", L"Centre Advantage", L"Large Centre Advantage"});
    Fill(t, 54, 2, L"\uE00F", {L"Slight Kingside Advantage", L"Kingside Advantage", L"Large Kingside Advantage"});
    Fill(t, 60, 2, L"\uE00E", {L"Slight Queenside Advantage", L"Queenside Advantage", L"Large Queenside Advantage"});
    // The escape takes exactly four hex digits, so the final 1 here and the 8 in the next call are
    // plain characters after the symbol.
    Fill(t, 66, 1, L"\uE010\uE0181", {L"Bad 1st Rank"});
    Fill(t, 67, 1, L"\uE010\uE0188", {L"Bad 8th Rank"});
    Fill(t, 68, 1, kNone, {L"Good 1st Rank", L"Good 8th Rank"});
    Fill(t, 70, 2, L"\uE010\uE024", {L"Weak King"});
    Fill(t, 72, 2, kNone, {L"Safe King"});
    Fill(t, 74, 2, L"\uE010\uE024", {L"Badly Placed King"});
    Fill(t, 76, 2, kNone, {L"Well Placed King"});
    Fill(t, 78, 2, L"\uE010\uE029", {L"Very Weak Pawns", L"Weak Pawns"});
    Fill(t, 82, 2, kNone, {L"Strong Pawns", L"Very Strong Pawns"});
    Fill(t, 86, 2, L"\uE010\uE028", {L"Weak Knight"});
    Fill(t, 88, 2, kNone, {L"Strong Knight"});
    Fill(t, 90, 2, L"\uE010\uE027", {L"Weak Bishop"});
    Fill(t, 92, 2, kNone, {L"Strong Bishop"});
    Fill(t, 94, 2, L"\uE010\uE026", {L"Weak Rook"});
    Fill(t, 96, 2, kNone, {L"Strong Rook"});
    Fill(t, 98, 2, L"\uE010\uE025", {L"Weak Queen"});
    Fill(t, 100, 2, kNone, {L"Strong Queen"});
    // Ten descriptions of two codes each run from 102 to 121.
    Fill(t, 102, 2, kNone,
         {L"Weak Pieces", L"Strong Pieces", L"Very Bad Opening", L"Bad Opening", L"Good Opening", L"Very Good Opening",
          L"Very Bad Middlegame", L"Bad Middlegame", L"Good Middlegame", L"Very Good Middlegame"});
    Fill(t, 122, 2, L"\uE010\uE01F", {L"Very Bad Endgame", L"Bad Endgame"});
    Fill(t, 126, 2, kNone, {L"Good Endgame", L"Very Good Endgame"});
    Fill(t, 130, 2, L"\uE017", {L"Slight Counterplay", L"Counterplay", L"Large Counterplay"});
    Fill(t, 136, 2, L"\uE01C", {L"Time Pressure", L"Severe Time Pressure"});
    Fill(t, 140, 1, L"\u2206", {L"With the Idea"});
    Fill(t, 141, 1, L"\uE022", {L"aimed at"});
    Fill(t, 142, 1, L"\uE020", {L"Better is"});
    Fill(t, 143, 1, L"\u2264", {L"Worse is"});
    Fill(t, 144, 1, L"=", {L"Equivalent is"});
    Fill(t, 145, 1, L"RR", {L"RR"});
    Fill(t, 146, 1, L"N", {L"Novelty"});
    Fill(t, 147, 1, L"\uE010", {L"Weak Square"});
    Fill(t, 148, 1, L"\uE01F", {L"Endgame"});
    Fill(t, 149, 1, L"\uE018", {L"Linie"});
    Fill(t, 150, 1, L"\uE019", {L"Diagonal"});
    Fill(t, 151, 2, L"\uE001", {L"Bishop Pair"});
    Fill(t, 153, 1, L"\uE002", {L"Opposite Colour Bishops"});
    Fill(t, 154, 1, L"\uE003", {L"Same Colour Bishops"});
    Fill(t, 155, 2, L"\uE02B", {L"Linked Pawns"});
    Fill(t, 157, 2, L"\uE02C", {L"Isolated Pawns"});
    Fill(t, 159, 2, L"\uE007", {L"Double Pawns"});
    Fill(t, 161, 2, L"\uE008", {L"Passed Pawns"});
    Fill(t, 163, 2, L">", {L"Pawn Advantage"});
    return t;
}

const NagTexts& BuiltInNagTexts()
{
    // A local static is initialised on the first call, and only once even if several threads
    // arrive together.
    static const NagTexts texts = BuildNagTexts();
    return texts;
}

bool IsShown(const std::wstring& text) { return !text.empty() && text[0] != L' '; }

} // namespace

int NagForSide(int code, int side)
{
    // Goes down to the even code of the pair, then adds the side: 25 for side 0 gives 25 - 1 + 0 =
    // 24, and 24 for side 1 gives 25. Any side other than 0 or 1 would leave the pair.
    if (code >= 22 && code <= 139 && code != 66 && code != 67) return code - code % 2 + side;
    // Pairs start at odd codes here, hence the shift by one: 152 for side 0 gives 152 - 151 % 2 +
    // 0 = 151.
    if (code >= 151 && code <= 164) return code - (code - 1) % 2 + side;
    return code;
}

bool GetNagText(int code, std::wstring& text)
{
    text.clear();
    if (code < 0 || code > 255) return false;
    text = LoadResourceString(kNagGlyphStringBase + static_cast<unsigned>(code));
    // A registered blank is not empty, so it stops the fallback and the code shows nothing. The
    // range test keeps higher codes out of the built-in arrays.
    if (text.empty() && code < kNagCount) text = BuiltInNagTexts().glyph[static_cast<size_t>(code)];
    // When this is false the text may still hold a blank, so callers have to go by the result.
    return IsShown(text);
}

bool GetNagDescription(int code, std::wstring& text)
{
    text.clear();
    if (code < 0 || code > 255) return false;
    text = LoadResourceString(kNagDescriptionStringBase + static_cast<unsigned>(code));
    return IsShown(text);
}

void RegisterNagStrings()
{
    const NagTexts& texts = BuiltInNagTexts();
    // Blanks are registered as well, so codes without a glyph or description also get an entry.
    // Unlike RegisterNotationStrings, this does not look for an existing text first.
    for (int code = 0; code < kNagCount; ++code) {
        RegisterString(kNagGlyphStringBase + static_cast<unsigned>(code), texts.glyph[static_cast<size_t>(code)]);
        RegisterString(kNagDescriptionStringBase + static_cast<unsigned>(code),
                       texts.description[static_cast<size_t>(code)]);
    }
}

} // namespace talvorn
