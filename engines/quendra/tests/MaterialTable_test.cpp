// The generated material table: special endings in both orders, the
// antisymmetric corrections of the named pairs and their exceptions, and the
// pawnless-draw flag.
#include <gtest/gtest.h>

#include <string>

#include "engines/quendra/MaterialTable.h"

namespace quendra {

namespace {

// Class of a material text such as "KRBPP" (the king is ignored; pawns are
// counted up to three).
int ClassOf(const std::string& text)
{
    int n = 0, b = 0, r = 0, q = 0, p = 0;
    for (char ch : text) {
        n += ch == 'N';
        b += ch == 'B';
        r += ch == 'R';
        q += ch == 'Q';
        p += ch == 'P';
    }
    uint32_t word = static_cast<uint32_t>(p | n << 4 | b << 6 | r << 8 | q << 10);
    return MaterialClassOfWord(word);
}

uint8_t CodeOf(const std::string& toMove, const std::string& other)
{
    return kMaterialTable[ClassOf(toMove) * 256 + ClassOf(other)];
}

// Correction in engine units for the side to move.
int CorrectionOf(const std::string& toMove, const std::string& other)
{
    return ((CodeOf(toMove, other) & 63) - 32) * 16;
}

bool DrawFlagOf(const std::string& a, const std::string& b) { return CodeOf(a, b) & kMaterialPawnlessDrawBit; }

} // namespace

TEST(MaterialTable, SpecialEndingsInBothOrders)
{
    const struct {
        const char* a;
        const char* b;
        int type;
    } cases[] = {
        {"KBP", "KP", 1},    {"KBPPP", "KPP", 1}, {"KQ", "KP", 2},    {"KRP", "KR", 3}, {"KRPP", "KR", 4},
        {"KBP", "KN", 5},    {"KBP", "KB", 5},    {"KR", "K", 16},    {"KNP", "K", 16}, {"KBN", "K", 16},
        {"KNNP", "K", 16},   {"KBP", "K", 17},    {"KBPPP", "K", 17}, {"KPP", "K", 18}, {"KP", "KP", 18},
        {"KPPP", "KPP", 18}, {"KP", "K", 19},     {"KNN", "K", 20},   {"KN", "KN", 20}, {"KNN", "KN", 20},
        {"KB", "KN", 20},    {"KB", "KB", 20},    {"KNN", "KB", 20},  {"K", "K", 21},   {"KN", "K", 21},
        {"KB", "K", 21},
    };
    for (const auto& c : cases) {
        for (int order = 0; order < 2; ++order) {
            const uint8_t code = order ? CodeOf(c.b, c.a) : CodeOf(c.a, c.b);
            EXPECT_EQ(code & 0xBF, 128 + c.type) << c.a << " v " << c.b;
            EXPECT_EQ((code & kMaterialPawnlessDrawBit) != 0, c.type >= 20) << c.a << " v " << c.b;
        }
    }
    // Not special: pawns only on the bare king's side, more than two minor
    // pieces, and too many pieces of one kind.
    EXPECT_FALSE(CodeOf("KN", "KP") & kMaterialSpecialBit);
    EXPECT_FALSE(CodeOf("KBP", "KR") & kMaterialSpecialBit);
    EXPECT_EQ(CodeOf("KNNN", "K"), 32);
    EXPECT_EQ(CodeOf("K", "KRRR"), 32);
    EXPECT_EQ(CodeOf("KQQ", "KR"), 32);
    EXPECT_EQ(kMaterialTable[230 * 256 + 4], 32);
}

TEST(MaterialTable, CorrectionsOfTheNamedPairs)
{
    const struct {
        const char* strong;
        const char* weak;
        int correction;
        bool drawFlag;
    } cases[] = {
        // One minor piece more.
        {"KBN", "KB", -384, true},
        {"KBNN", "KBB", -384, true},
        {"KRN", "KR", -384, true},
        {"KQB", "KQ", -384, true},
        {"KRN", "KRP", -256, false},
        {"KN", "KP", -224, false},
        {"KB", "KP", -224, false},
        {"KBN", "KBPP", -128, false},
        {"KBN", "KBPPP", 0, false},
        {"KBNP", "KB", 0, false},
        // Both bishops against no bishop.
        {"KBB", "KN", 0, false},
        {"KRBB", "KRN", 0, false},
        {"KQRBBN", "KQRNN", 0, false},
        {"KBB", "KNP", 0, false},
        {"KBBN", "KNN", -128, true},
        {"KBBN", "KNNP", 0, false},
        // A rook for a minor piece.
        {"KR", "KN", -192, true},
        {"KRN", "KBN", -192, true},
        {"KRR", "KRB", -192, true},
        {"KQR", "KQB", -192, true},
        {"KRB", "KBN", -64, false},
        {"KRB", "KNN", 0, false},
        {"KRRB", "KRNN", 0, false},
        {"KQRB", "KQNN", 0, false},
        {"KQRRB", "KQRNN", 0, false},
        {"KR", "KNP", -64, false},
        {"KRB", "KNNP", 0, false},
        {"KRB", "KBNP", 0, false},
        {"KRRB", "KRNNP", 0, false},
        {"KQRB", "KQNNP", 0, false},
        {"KQRRB", "KQRNNP", 0, false},
        // Two minor pieces for a rook; a queen for a rook and a minor piece.
        {"KNN", "KR", -160, true},
        {"KBN", "KR", -160, true},
        {"KRBN", "KRR", -160, true},
        {"KBN", "KRP", -32, false},
        {"KQ", "KRN", -128, true},
        {"KQN", "KRBN", -128, true},
        // A rook and two minor pieces for a queen.
        {"KRNN", "KQ", -128, true},
        {"KRBN", "KQ", -128, true},
        {"KRBNN", "KQB", -128, true},
        {"KRRBN", "KQR", -128, true},
        {"KRBB", "KQ", 0, false},
        // Single pairs.
        {"KQ", "KNN", -160, false},
        {"KQ", "KBN", -32, false},
        {"KQ", "KBB", -32, false},
        {"KQ", "KR", -160, false},
        {"KQ", "KRP", -32, false},
        {"KQ", "KNNP", -32, false},
        {"KR", "KP", -64, false},
        {"KNNP", "KN", -256, false},
        {"KNN", "KP", -480, false},
        {"KNN", "KPP", -352, false},
        {"KNN", "KPPPP", -224, false},
        // Equal piece material.
        {"KNP", "KN", -64, false},
        {"KNNP", "KBN", -64, false},
        {"KQP", "KQ", -64, false},
        {"KRBP", "KRB", -64, false},
        {"KNP", "KB", -96, false},
        {"KRRP", "KRR", 0, false},
        {"KQRP", "KQR", 0, false},
        {"KQRRP", "KQRR", 0, false},
        {"KRPP", "KRP", -32, false},
        {"KQPP", "KQP", -32, false},
        {"KNPP", "KN", 0, false},
        // Equal piece material without pawns, and two rooks against a queen: drawn.
        {"KR", "KR", 0, true},
        {"KQ", "KBNN", 0, true},
        {"KRR", "KQ", 0, true},
        {"KRRN", "KQN", 0, true},
        {"KRN", "KRB", 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorrectionOf(c.strong, c.weak), c.correction) << c.strong << " v " << c.weak;
        EXPECT_EQ(CorrectionOf(c.weak, c.strong), -c.correction) << c.weak << " v " << c.strong;
        EXPECT_EQ(DrawFlagOf(c.strong, c.weak), c.drawFlag) << c.strong << " v " << c.weak;
        EXPECT_EQ(DrawFlagOf(c.weak, c.strong), c.drawFlag) << c.weak << " v " << c.strong;
    }
}

TEST(MaterialTable, AntisymmetricWithTwelveBishopPairings)
{
    int bishopPairings = 0;
    for (int a = 0; a < 216; ++a) {
        for (int b = 0; b < 216; ++b) {
            const uint8_t ab = kMaterialTable[a * 256 + b], ba = kMaterialTable[b * 256 + a];
            ASSERT_EQ(ab & kMaterialSpecialBit, ba & kMaterialSpecialBit) << a << " " << b;
            if (ab & kMaterialSpecialBit) {
                ASSERT_EQ(ab, ba);
                continue;
            }
            ASSERT_EQ((ab & 63) - 32, -((ba & 63) - 32)) << a << " " << b;
            ASSERT_EQ(ab & kMaterialPawnlessDrawBit, ba & kMaterialPawnlessDrawBit) << a << " " << b;
            // Pawnless, one minor piece more, rooks and queens equal: -384
            // except where both bishops meet no bishop.
            if ((a & 3) || (b & 3)) continue;
            const int pa = a >> 2, pb = b >> 2;
            const int an = pa % 3, aBishops = pa / 3 % 3, ar = pa / 9 % 3, aq = pa / 27;
            const int bn = pb % 3, bBishops = pb / 3 % 3, br = pb / 9 % 3, bq = pb / 27;
            if (ar != br || aq != bq || an + aBishops != bn + bBishops + 1) continue;
            if ((ab & 63) - 32 == -24) continue;
            EXPECT_TRUE(aBishops == 2 && bBishops == 0) << a << " " << b;
            ++bishopPairings;
        }
    }
    EXPECT_EQ(bishopPairings, 12);
}

} // namespace quendra
