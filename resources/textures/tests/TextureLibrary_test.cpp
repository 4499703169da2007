// Each resolution variant of the textures library, loaded as the program
// loads it: its catalogue functions, its names and the pictures it carries.
#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/ResourcesWx.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

using namespace talvorn;

namespace {

using CountFunction = int32_t (*)();
using IndexFunction = int32_t (*)(int32_t);
using SizeFunction = int32_t (*)(int32_t, int32_t);

// One build of the library: the number in its file name and the square sizes it has pictures for.
struct Variant {
    const char* suffix;
    std::set<int> carried;
};

// Brings the board and the piece functions into one shape, so that the same loops test both. The
// expected ids are written out again and not taken from the catalogue header, so a change there
// shows up as a failure.
struct Table {
    CountFunction count;
    IndexFunction name;
    IndexFunction sizesCount;
    SizeFunction size;
    SizeFunction resId;
    std::vector<std::pair<int, int>> expected; // name id, base id
    bool isBoard;
};

// Opens the library twice: through dlopen for its functions and through CResourceLibrary for its
// resources. The bound function pointers are good only until TearDown closes the handle.
class TextureLibraryTest : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override
    {
        m_path = std::string(TALVORN_BINARY_DIR) + "/lib/libZNTextures." + GetParam().suffix + ".so";
        m_handle = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        std::wstring error;
        m_module = CResourceLibrary::Load(std::wstring(m_path.begin(), m_path.end()), error);
        ASSERT_TRUE(m_module);
        m_chain.Add(m_module.get());
        EnsureImageHandlers();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, and then the handle may be null.
        if (m_handle) dlclose(m_handle);
    }
    // Uses EXPECT because ASSERT can't be used in a function that returns a value; the failure
    // names the missing symbol.
    template <typename F>
    F Bind(const char* name)
    {
        void* symbol = dlsym(m_handle, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<F>(symbol);
    }
    // The order must follow Table's members. Name and size count have the same type, as do size
    // and id, so a swapped pair would still compile.
    Table Boards()
    {
        return {Bind<CountFunction>("GetBoardsCount"),
                Bind<IndexFunction>("GetBoardNameResID"),
                Bind<IndexFunction>("GetBoardSizesCount"),
                Bind<SizeFunction>("GetBoardSize"),
                Bind<SizeFunction>("GetBoardResID"),
                {{2077, 1070}, {2075, 1050}, {2074, 1040}},
                true};
    }
    Table Pieces()
    {
        return {Bind<CountFunction>("GetPiecesCount"),
                Bind<IndexFunction>("GetPiecesNameResID"),
                Bind<IndexFunction>("GetPiecesSizesCount"),
                Bind<SizeFunction>("GetPiecesSize"),
                Bind<SizeFunction>("GetPiecesResID"),
                {{2080, 1100},
                 {2083, 1300},
                 {2086, 1700},
                 {2085, 1600},
                 {2087, 1800},
                 {2079, 1090},
                 {2073, 1030},
                 {2071, 1010},
                 {2070, 1000}},
                false};
    }
    wxImage Decode(const char* type, uint32_t id) { return DecodeImage(m_module->Find(type, id, kEnglishLanguage)); }

    std::string m_path;
    void* m_handle = nullptr;
    std::unique_ptr<CResourceLibrary> m_module;
    CResourceChain m_chain;
};

TEST_P(TextureLibraryTest, CatalogueListsEveryEntryInSevenSizes)
{
    const int sizes[] = {20, 23, 25, 30, 40, 47, 60};
    for (const Table& table : {Boards(), Pieces()}) {
        // Fatal, because the loop below uses the library's count to index the expected entries.
        ASSERT_EQ(table.count(), static_cast<int32_t>(table.expected.size()));
        for (int32_t i = 0; i < table.count(); ++i) {
            const auto [nameId, baseId] = table.expected[static_cast<size_t>(i)];
            EXPECT_EQ(table.name(i), nameId);
            ASSERT_EQ(table.sizesCount(i), 7);
            for (int32_t s = 0; s < 7; ++s) {
                EXPECT_EQ(table.size(i, s), sizes[s]);
                // The third board, base 1040, must give 1040 to 1046 for its seven sizes.
                EXPECT_EQ(table.resId(i, s), baseId + s);
            }
            const auto name = FindResourceString(m_chain, static_cast<uint32_t>(nameId));
            ASSERT_TRUE(name.has_value()) << nameId;
            EXPECT_FALSE(name->empty());
        }
        // Outside the tables every answer is 0.
        for (int32_t bad : {-1, table.count(), 1 << 30}) {
            // Tried with a negative index, the first one past the end and a very large one.
            EXPECT_EQ(table.name(bad), 0);
            EXPECT_EQ(table.sizesCount(bad), 0);
            EXPECT_EQ(table.size(bad, 0), 0);
            EXPECT_EQ(table.resId(bad, 0), 0);
        }
        // Here the entry is valid and only the size index is out of range, once at each end.
        EXPECT_EQ(table.size(0, 7), 0);
        EXPECT_EQ(table.resId(0, -1), 0);
    }
    EXPECT_EQ(FindResourceString(m_chain, 2080).value_or(L""), L"Talvorn");
}

TEST_P(TextureLibraryTest, CarriesDecodablePicturesOnlyInItsSizes)
{
    for (const Table& table : {Boards(), Pieces()}) {
        for (int32_t i = 0; i < table.count(); ++i) {
            for (int32_t s = 0; s < 7; ++s) {
                const int square = table.size(i, s);
                const auto id = static_cast<uint32_t>(table.resId(i, s));
                // The catalogue gives an id for each size, carried or not. Variant 096 has 25 and
                // 40, so of the first board's ids only 1072 and 1074 have a picture.
                const bool carried = GetParam().carried.count(square) != 0;
                SCOPED_TRACE(std::to_string(i) + " at " + std::to_string(square));
                EXPECT_EQ(m_module->Contains("GIF", id), carried);
                if (!carried) {
                    EXPECT_FALSE(m_module->Contains("PNG", id));
                    continue;
                }
                const wxImage gif = Decode("GIF", id);
                ASSERT_TRUE(gif.IsOk());
                // A board is one picture of eight by eight squares, 200 by 200 pixels at size 25,
                // and has no PNG.
                if (table.isBoard) {
                    EXPECT_EQ(gif.GetWidth(), 8 * square);
                    EXPECT_EQ(gif.GetHeight(), 8 * square);
                    EXPECT_FALSE(m_module->Contains("PNG", id));
                    continue;
                }
                // A piece set is six cells wide and two high, 150 by 50 pixels at size 25.
                EXPECT_EQ(gif.GetWidth(), 6 * square);
                EXPECT_EQ(gif.GetHeight(), 2 * square);
                // The GIF marks its background with magenta, so the corner pixel must have that
                // colour; the count below takes every other colour as drawn.
                EXPECT_EQ(MakeRGB(gif.GetRed(0, 0), gif.GetGreen(0, 0), gif.GetBlue(0, 0)), kMagenta);
                // Each cell holds a drawing covering a good part of it.
                for (int cell = 0; cell < 12; ++cell) {
                    int drawn = 0;
                    for (int y = 0; y < square; ++y)
                        for (int x = 0; x < square; ++x) {
                            // Cells are numbered row by row: cell 7 is column 1 of row 1, so at
                            // size 25 it starts at (25, 25).
                            const int px = (cell % 6) * square + x;
                            const int py = (cell / 6) * square + y;
                            drawn += MakeRGB(gif.GetRed(px, py), gif.GetGreen(px, py), gif.GetBlue(px, py)) != kMagenta;
                        }
                    // At size 25 a cell has 625 pixels, of which 79 to 624 must be drawn: neither
                    // almost empty nor filled to the last pixel.
                    EXPECT_GT(drawn, square * square / 8) << "cell " << cell;
                    EXPECT_LT(drawn, square * square) << "cell " << cell;
                }
                // The last set, base 1000, comes as GIF only; the other eight also have a PNG with
                // alpha under the same id.
                EXPECT_EQ(m_module->Contains("PNG", id), i != 8);
                if (i == 8) continue;
                const wxImage png = Decode("PNG", id);
                ASSERT_TRUE(png.IsOk());
                EXPECT_EQ(png.GetWidth(), 6 * square);
                EXPECT_EQ(png.GetHeight(), 2 * square);
                ASSERT_TRUE(png.HasAlpha());
                EXPECT_EQ(png.GetAlpha(0, 0), 0);
                int opaque = 0;
                for (int y = 0; y < png.GetHeight(); ++y)
                    for (int x = 0; x < png.GetWidth(); ++x)
                        opaque += png.GetAlpha(x, y) == 255;
                // More than one cell's area of the twelve must be fully opaque, which a faded or
                // nearly blank picture would not reach.
                EXPECT_GT(opaque, square * square);
            }
        }
    }
}

TEST_P(TextureLibraryTest, ExportsNothingButTheCatalogueAndTheResourceTable)
{
    // Mangled names of C++ code inside the library: a resource module constructor and a table
    // accessor. Both must stay hidden, while the table's C symbol is found.
    for (const char* hidden : {"_ZN7talvorn15CResourceModuleC1ENSt7__cxx1112basic_stringIwSt11char_"
                               "traitsIwESaIwEEESt4spanIK20TalvornResourceEntryLm18446744073709551615EE",
                               "_ZN7talvorn9resources12Textures096Ev"})
        EXPECT_EQ(dlsym(m_handle, hidden), nullptr) << hidden;
    EXPECT_NE(dlsym(m_handle, "TalvornResourceTable"), nullptr);
}

// Each variant carries two neighbouring or near sizes of the seven, and 47 is in both 128 and 192.
// The suffix is text, so the test names keep its zero: dpi096.
INSTANTIATE_TEST_SUITE_P(Variants, TextureLibraryTest,
                         ::testing::Values(Variant{"096", {25, 40}}, Variant{"128", {30, 47}},
                                           Variant{"192", {47, 60}}),
                         [](const auto& info) { return std::string("dpi") + info.param.suffix; });

} // namespace
