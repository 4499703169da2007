/*
 * Checks the exception kinds and the string table behind their messages. An exception made from a
 * number takes its text from the table, one made from a string carries its own. The table is
 * filled through free functions and shared by the tests, so each test uses numbers of its own.
 */
#include "core/util/ExceptionEx.h"
#include "core/util/StringTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace talvorn {

namespace {

TEST(ExceptionEx, MessageFromStringTableEmptyOrGivenText)
{
    RegisterStrings({{61001, L"The database cannot be opened."}, {61002, L"x"}});
    EXPECT_EQ(CExceptionEx(61001).GetMessageText(), L"The database cannot be opened.");
    EXPECT_EQ(CExceptionEx(61999).GetMessageText(), L""); // unknown number
    EXPECT_EQ(CExceptionEx().GetMessageText(), L"");
    EXPECT_EQ(CEngineException(std::wstring(L"no engine")).GetMessageText(), L"no engine");
}

TEST(ExceptionEx, GetErrorMessageCopiesAtMostCountLessOne)
{
    const CKRZException error(std::wstring(L"archive damaged"));
    wchar_t buffer[5];
    // The count includes the terminator, so 5 leaves room for four characters.
    EXPECT_TRUE(error.GetErrorMessage(buffer, 5));
    EXPECT_STREQ(buffer, L"arch");
    wchar_t large[64];
    EXPECT_TRUE(error.GetErrorMessage(large, 64));
    EXPECT_STREQ(large, L"archive damaged");
    EXPECT_STREQ(error.what(), "archive damaged");
}

TEST(ExceptionEx, KindsAreCaughtByTheirOwnTypeAndByTheBase)
{
    // Handlers are tried in order, so the base must come last or it would take the other kinds
    // too. CKRZException has no handler here and arrives as 3.
    auto kindOf = [](auto thrown) {
        try {
            throw thrown;
        } catch (const CKRGException&) {
            return 1;
        } catch (const CDBSException&) {
            return 2;
        } catch (const CExceptionEx&) {
            return 3;
        }
    };
    EXPECT_EQ(kindOf(CKRGException()), 1);
    EXPECT_EQ(kindOf(CDBSException()), 2);
    EXPECT_EQ(kindOf(CKRZException()), 3);
    EXPECT_TRUE((std::is_base_of_v<CException, CEngineException>));
}

TEST(StringTable, ConcurrentReadsSeeRegisteredTexts)
{
    RegisterString(62000, L"ready");
    std::vector<std::thread> readers;
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i)
                if (LoadResourceString(62000) != L"ready" || !LoadResourceString(62001 + i % 7).empty()) ++mismatches;
        });
    // The table grows while the readers run; 62001 to 62007 stay unregistered and must keep
    // reading as empty. The threads only count mismatches, which are judged after the join.
    for (int i = 0; i < 200; ++i)
        RegisterString(63000 + i, L"more");
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(LoadResourceString(63199), L"more");
}

} // namespace

} // namespace talvorn
