// The texts of the play dialogs: the coach's remark from the string tables
// with the move put in, and the result with its score values.
#include "dialogs/PlayDialogTexts.h"

#include "core/chess/CoordinateMove.h"
#include "core/chess/Game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvorn;

namespace {

// A string table block (16 strings, each a 16-bit length and UTF-16 LE
// characters) holding `text` as string `id`.
std::vector<unsigned char> StringBlock(unsigned id, const std::u16string& text)
{
    std::vector<unsigned char> block;
    for (unsigned index = 0; index < 16; ++index) {
        const std::u16string entry = index == id % 16 ? text : u"";
        block.push_back(static_cast<unsigned char>(entry.size() & 0xFF));
        block.push_back(static_cast<unsigned char>(entry.size() >> 8));
        for (const char16_t c : entry) {
            block.push_back(static_cast<unsigned char>(c & 0xFF));
            block.push_back(static_cast<unsigned char>(c >> 8));
        }
    }
    return block;
}

TEST(PlayDialogTexts, CoachRemarkPutsTheMoveIntoThePattern)
{
    const std::vector<unsigned char> block = StringBlock(kStringCoachRemark, u"Your last move %s is bad!");
    const TalvornResourceEntry entries[] = {
        {"#6", kStringCoachRemark / 16 + 1, kEnglishLanguage, block.data(), static_cast<uint32_t>(block.size())}};
    CResourceModule module(L"test", entries);
    CResourceChain chain;
    chain.Add(&module);

    CGame game;
    ChessMove move;
    ASSERT_TRUE(ParseCoordinateMove("g1f3", move));
    CPosition position = game.GetCurrentPosition();
    ASSERT_TRUE(position.IsLegalMove(move));
    game.EnterMove(move);
    EXPECT_EQ(CoachRemarkText(chain, game.GetMainLine()[0]), L"Your last move Nf3 is bad!");

    // Without the string there is no pattern to fill.
    EXPECT_EQ(CoachRemarkText(CResourceChain(), game.GetMainLine()[0]), L"");
}

TEST(PlayDialogTexts, ResultTextListsTheScoreValuesALineEach)
{
    EXPECT_EQ(TrainingResultText(L"Problem solved.", {{14, 0xFF00, 0}, {-1, 0xFF, 0xFFFFFF}, {0, 0, 0}}),
              L"Problem solved.\n14\n-1\n0");
    EXPECT_EQ(TrainingResultText(L"Done", {}), L"Done");
}

} // namespace
