// Only "base.NNN.ext" with exactly three digits marks a resolution variant.
#include "setup/VariantFiles.h"
#include "setup/tests/SetupTestSupport.h"

#include <set>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

// Parsing is checked first on names alone, through a table of accepted and refused forms; the
// second test then runs the selection on a real temporary folder and compares what is left.
TEST(VariantFiles, OnlyThreeDigitMiddlePartsMarkVariants)
{
    struct Case {
        const char* name;
        const char* base; // null: not a variant
        int resolution;
    };
    // The leading zero in "096" must still give decimal 96, and "a.b.192.so" loses only its last
    // middle part. "+12" has three characters but not three digits, and ".128.so" would leave no
    // base name.
    for (const Case& c :
         {Case{"libParvelle.128.so", "libParvelle.so", 128}, Case{"ZN4.096.so", "ZN4.so", 96},
          Case{"a.b.192.so", "a.b.so", 192}, Case{"x.abc.so", nullptr, 0}, Case{"x.12.so", nullptr, 0},
          Case{"x.1234.so", nullptr, 0}, Case{".128.so", nullptr, 0}, Case{"x.128.png", nullptr, 0},
          Case{"x.128.so.1", nullptr, 0}, Case{"libParvelle.so", nullptr, 0}, Case{"x.+12.so", nullptr, 0}}) {
        const auto variant = ParseVariantName(c.name, "so");
        if (c.base == nullptr) {
            EXPECT_FALSE(variant) << c.name;
            continue;
        }
        // ASSERT ends the test here, so the lines below never dereference an empty result.
        ASSERT_TRUE(variant) << c.name;
        EXPECT_EQ(variant->m_baseName, c.base);
        EXPECT_EQ(variant->m_resolution, c.resolution);
    }
}

TEST(VariantFiles, KeepsTheMatchingVariantUnderItsBaseNameAndDeletesTheOthers)
{
    CTempFolder folder;
    // Each file holds its own name as its text, so the content still tells where a file came from
    // after a rename.
    for (const char* name : {"libParvelle.096.so", "libParvelle.128.so", "libParvelle.192.so", "x.abc.so", "a.b.128.so",
                             "ZN4.128.png", "libParvelle.so", "Sub.096.so/inner.096.so"})
        WriteTextFile(folder / name, name);
    ASSERT_TRUE(SelectResolutionVariants(folder.Path().string(), "so", 128));

    // A set makes the comparison independent of the order in which the folder is listed.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"libParvelle.so", "x.abc.so", "a.b.so", "ZN4.128.png", "Sub.096.so"}));
    EXPECT_EQ(ReadTextFile(folder / "libParvelle.so"), "libParvelle.128.so"); // the old base file replaced
    EXPECT_TRUE(fs::exists(folder / "Sub.096.so/inner.096.so"));              // folders are not searched
}

} // namespace
