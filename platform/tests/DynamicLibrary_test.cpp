/*
 * Opens shared libraries at run time, looks up symbols, and checks the error text and the transfer
 * of ownership by move.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <utility>

using namespace talvorn;

namespace {

TEST(DynamicLibrary, MissingFileFailsWithTheSystemsReason)
{
    CDynamicLibrary library;
    EXPECT_FALSE(library.Open(L"/nonexistent/library.so"));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_NE(library.GetError().find(L"/nonexistent/library.so"), std::wstring::npos);
    // A failed Open leaves an object that can still be asked: the lookup gives null.
    EXPECT_EQ(library.FindSymbol("cos"), nullptr);
}

TEST(DynamicLibrary, FindsExportsAndReportsMissingOnes)
{
    CDynamicLibrary library;
    ASSERT_TRUE(library.Open(L"libm.so.6")) << std::string(library.GetError().begin(), library.GetError().end());
    // The template argument must match the symbol's real signature, since a looked-up address
    // carries no type to check it against.
    const auto cosine = library.FindFunction<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(library.FindSymbol("no_such_symbol_here"), nullptr);
    EXPECT_NE(library.GetError().find(L"no_such_symbol_here"), std::wstring::npos);

    // Moving hands the library over; closing the new owner unloads it once.
    CDynamicLibrary moved(std::move(library));
    EXPECT_FALSE(library.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
}

} // namespace
