/*
 * Checks GUID parsing and formatting against one known value, and the BSTR and VARIANT helpers on
 * embedded zeros, empty text and null pointers.
 */
#include "platform/com/ComTypes.h"

#include <gtest/gtest.h>

using namespace talvorn;
using namespace talvorn::com;

namespace {

TEST(Guid, ParsesTheRegistryFormAndFormatsItBack)
{
    const GUID expected{0x353B6A0A, 0x7181, 0x4AD0, {0x87, 0x3B, 0x82, 0xCD, 0x5F, 0x9D, 0xB0, 0xD7}};
    EXPECT_EQ(ParseGuid(L"{353B6A0A-7181-4AD0-873B-82CD5F9DB0D7}"), expected);
    EXPECT_EQ(ParseGuid(L"{353b6a0a-7181-4ad0-873b-82cd5f9db0d7}"), expected);
    EXPECT_EQ(FormatGuid(expected), L"{353B6A0A-7181-4AD0-873B-82CD5F9DB0D7}");

    // In order: empty, no braces, one digit short, wrong closing character, a dash out of place, a
    // non-hex digit, and a sign that a general number parser would take.
    const wchar_t* const bad[] = {
        L"",
        L"353B6A0A-7181-4AD0-873B-82CD5F9DB0D7",
        L"{353B6A0A-7181-4AD0-873B-82CD5F9DB0D}",
        L"{353B6A0A-7181-4AD0-873B-82CD5F9DB0D7x",
        L"{353B6A0A-7181-4AD0-873B82-CD5F9DB0D7}",
        L"{353B6A0G-7181-4AD0-873B-82CD5F9DB0D7}",
        L"{+53B6A0A-7181-4AD0-873B-82CD5F9DB0D7}",
    };
    for (const wchar_t* text : bad)
        EXPECT_FALSE(ParseGuid(text)) << text;
}

TEST(Bstr, KeepsItsLengthBeforeTheTextAndEndsWithZero)
{
    // The zero in the middle shows that the length comes from the prefix; a scan for the
    // terminator would give 1.
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR copy = SysAllocStringLen(text, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SysStringLen(copy), 3u);
    EXPECT_EQ(BstrView(copy), std::u16string_view(text, 3));
    EXPECT_EQ(copy[3], 0);
    SysFreeString(copy);

    // Empty text still gets a block of its own, while null text gives null.
    BSTR empty = SysAllocString(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
    EXPECT_EQ(SysAllocString(static_cast<const char16_t*>(nullptr)), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);

    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocString(u"freed by VariantClear");
    VariantClear(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
}

} // namespace
