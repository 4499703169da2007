/*
 * Runs one clipboard through copy, paste, refusal and a late answer, with a fake system clipboard
 * and a fake owner behind a real snapshot. The steps share these objects, so each starts from the
 * clipboard contents left by the one before.
 */
#include "app/shell/SetupPositionClipboard.h"
#include "widgets/tests/FakeClipboard.h"

#include <gtest/gtest.h>

#include <memory>

using namespace talvorn;

using talvorn::testing::CFakeClipboard;
using talvorn::testing::CFakeClipboardOwner;

namespace {

// What the setup's paste got: nothing yet, nothing pasted, or a position.
std::optional<std::optional<CPosition>> Paste(IPositionClipboard& clipboard)
{
    std::optional<std::optional<CPosition>> got;
    // The callback writes to a local, so this helper suits only pastes answered before it returns;
    // the late-answer step below calls PastePosition itself.
    clipboard.PastePosition([&](std::optional<CPosition> position) { got = std::move(position); });
    return got;
}

TEST(SetupPositionClipboard, CopiesAndPastesPositionsAndRefusesOtherText)
{
    CFakeClipboard system;
    CFakeClipboardOwner owner;
    CClipboardSnapshot snapshot(&system, &owner);
    CSetupPositionClipboard clipboard(snapshot);
    EXPECT_FALSE(clipboard.HasPosition());
    const auto empty = Paste(clipboard);
    EXPECT_TRUE(empty && !empty->has_value());

    CPosition position;
    ASSERT_TRUE(position.ReadFEN(L"8/8/8/4k3/8/8/4P3/4K3 b - - 0 40"));
    clipboard.CopyPosition(position);
    EXPECT_TRUE(system.IsFormatAvailable(kPositionTextFormat));
    ASSERT_TRUE(clipboard.HasPosition());
    const auto pasted = Paste(clipboard);
    ASSERT_TRUE(pasted && *pasted);
    EXPECT_EQ((*pasted)->WriteFEN(), position.WriteFEN());

    // Plain FEN from another program pastes; other text does not.
    const auto offer = [&](std::string_view text) {
        owner.m_data = {{kUtf8TextTarget, std::vector<uint8_t>(text.begin(), text.end())}};
        snapshot.OfferFormats(snapshot.BeginOwnerChange(), {kUtf8TextTarget});
    };
    offer("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_TRUE(clipboard.HasPosition());
    EXPECT_TRUE(Paste(clipboard).value().has_value());
    offer("1. e4 e5");
    // value() throws if the callback never ran, so this passes only when an answer came and held
    // no position.
    EXPECT_FALSE(Paste(clipboard).value().has_value());

    // An answer after the setup has closed reaches nobody.
    owner.m_answersAtOnce = false;
    offer("8/8/8/4k3/8/8/4P3/4K3 b - - 0 40");
    bool answered = false;
    {
        // Destroyed at the end of this block, before AnswerAll runs; the flag is declared outside
        // so that a late callback would still show.
        CSetupPositionClipboard closing(snapshot);
        closing.PastePosition([&](std::optional<CPosition>) { answered = true; });
    }
    owner.AnswerAll();
    EXPECT_FALSE(answered);
}

} // namespace
