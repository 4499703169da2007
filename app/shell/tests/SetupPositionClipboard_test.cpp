#include "app/shell/SetupPositionClipboard.h"
#include "widgets/tests/FakeClipboard.h"

#include <gtest/gtest.h>

using namespace talvorn;

using talvorn::testing::CFakeClipboard;

TEST(SetupPositionClipboard, CopiesAndPastesPositionsAndRefusesOtherText)
{
    CFakeClipboard system;
    CSetupPositionClipboard clipboard(system);
    EXPECT_FALSE(clipboard.HasPosition());
    EXPECT_FALSE(clipboard.PastePosition());

    CPosition position;
    ASSERT_TRUE(position.ReadFEN(L"8/8/8/4k3/8/8/4P3/4K3 b - - 0 40"));
    clipboard.CopyPosition(position);
    ASSERT_TRUE(clipboard.HasPosition());
    const std::optional<CPosition> pasted = clipboard.PastePosition();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->WriteFEN(), position.WriteFEN());

    // Plain FEN from another program pastes; other text does not.
    system.m_formats.clear();
    system.m_unicode = L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    EXPECT_TRUE(clipboard.HasPosition());
    system.m_unicode = L"1. e4 e5";
    EXPECT_FALSE(clipboard.HasPosition());
    EXPECT_FALSE(clipboard.PastePosition());
}
