// Searches compare texts folded by Unicode's rules: every letter that has
// another case finds it, whatever its script.

#include "core/util/SearchFolding.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace talvorn;

TEST(SearchFolding, LettersOfEveryScriptFindTheirOtherCase)
{
    struct Case {
        const wchar_t* stored;
        const wchar_t* typed;
        bool found;
    };
    const Case cases[] = {
        {L"Ștefănescu", L"ȘTEFĂNESCU", true},
        {L"ȘTEFĂNESCU", L"ștef", true},
        {L"Nguyễn", L"NGUYỄN", true},
        {L"Ανδρέας", L"ΑΝΔΡΈΑΣ", true}, // accented capital and final sigma
        {L"Σαββάς", L"ΣΑΒΒΆΣ", true},
        {L"Άρης", L"άρης", true},
        {L"Արոնյան", L"ԱՐՈՆՅԱՆ", true},
        {L"Işık", L"IŞIK", true},
        {L"Işık", L"ışık", true},
        {L"İnan", L"inan", true},
        {L"inan", L"İNAN", true},
        {L"Straße", L"STRASSE", true},
        {L"Müller", L"MÜLLER", true},
        // Case folds, accents stay: a search is no looser than the stored text.
        {L"Müller", L"Muller", false},
        {L"Ștefănescu", L"Stef", false},
        {L"Carlsen", L"Carlsen, M", false},
        {L"", L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(std::wstring(c.stored) + L" / " + c.typed));
        EXPECT_EQ(StartsWithFolded(c.stored, c.typed), c.found);
    }
    EXPECT_EQ(FoldForSearch(L"ΆΡΗΣ"), FoldForSearch(L"άρης"));
}

} // namespace
