#include "app/shell/SetupPositionClipboard.h"

#include <gtest/gtest.h>

#include <map>

using namespace talvorn;

namespace {

// A clipboard holding one text, under a private format or as plain text.
class TextClipboard : public IClipboard {
public:
    bool PutText(const std::wstring& text, const std::wstring& privateFormat) override
    {
        m_formats = {{privateFormat, EncodePrivateClipboardText(text)}};
        m_text = text;
        return true;
    }
    bool IsFormatAvailable(const std::wstring& format) override { return m_formats.count(format) != 0; }
    std::optional<std::vector<uint8_t>> GetFormatBytes(const std::wstring& format) override
    {
        const auto found = m_formats.find(format);
        if (found == m_formats.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::wstring> GetUnicodeText() override { return m_text; }
    std::optional<std::string> GetAnsiBytes() override { return std::nullopt; }

    std::map<std::wstring, std::vector<uint8_t>> m_formats;
    std::optional<std::wstring> m_text;
};

} // namespace

TEST(SetupPositionClipboard, CopiesAndPastesPositionsAndRefusesOtherText)
{
    TextClipboard system;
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
    system.m_text = L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";
    EXPECT_TRUE(clipboard.HasPosition());
    system.m_text = L"1. e4 e5";
    EXPECT_FALSE(clipboard.HasPosition());
    EXPECT_FALSE(clipboard.PastePosition());
}
