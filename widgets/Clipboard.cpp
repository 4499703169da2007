#include "widgets/Clipboard.h"

#include "core/chess/SetupProblem.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnReader.h"
#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"

namespace talvorn {

std::vector<uint8_t> EncodePrivateClipboardText(const std::wstring& text)
{
    const std::string bytes = WideToUtf16(text, false);
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    block.push_back(0);
    block.push_back(0);
    return block;
}

std::wstring DecodePrivateClipboardText(const uint8_t* bytes, size_t size)
{
    size_t units = 0;
    while ((units + 1) * 2 <= size && (bytes[units * 2] != 0 || bytes[units * 2 + 1] != 0))
        ++units;
    return Utf16ToWide(std::string_view(reinterpret_cast<const char*>(bytes), units * 2), false);
}

bool ReadClipboardText(IClipboard& clipboard, std::wstring& text, const std::wstring& privateFormat)
{
    if (!privateFormat.empty()) {
        if (const auto bytes = clipboard.GetFormatBytes(privateFormat); bytes && !bytes->empty()) {
            text = DecodePrivateClipboardText(bytes->data(), bytes->size());
            return true;
        }
    }
    if (auto unicode = clipboard.GetUnicodeText()) {
        text = std::move(*unicode);
        return true;
    }
    if (const auto ansi = clipboard.GetAnsiBytes()) {
        // To the first zero, like the private formats; decoded as a text file
        // without a mark is (UTF-8 when valid, else the system code page).
        const std::string_view bytes = std::string_view(*ansi).substr(0, ansi->find('\0'));
        size_t markLength = 0;
        const unsigned codePage = DetectTextCodePage(bytes, markLength);
        text = CodePageToWide(bytes.substr(markLength), codePage);
        return true;
    }
    return false;
}

bool CopyPositionToClipboard(IClipboard& clipboard, const CPosition& position)
{
    return clipboard.PutText(position.WriteFEN(), kPositionTextFormat);
}

bool CopyGameToClipboard(IClipboard& clipboard, const CGame& game)
{
    std::wstring text;
    WritePgnTags(text, game);
    WritePgnMoveText(text, game);
    return clipboard.PutText(text, kGameTextFormat);
}

bool PastePositionFromClipboard(IClipboard& clipboard, CPosition& position, std::wstring* refusal)
{
    std::wstring text;
    if (!ReadClipboardText(clipboard, text, kPositionTextFormat)) return false;
    if (refusal == nullptr) return position.ReadFEN(text);
    const std::wstring problem = ReadSetupPosition(text, position);
    if (!problem.empty()) *refusal = IllegalPositionMessage(problem);
    return problem.empty();
}

bool CanPastePosition(IClipboard& clipboard)
{
    if (clipboard.IsFormatAvailable(kPositionTextFormat)) return true;
    std::wstring text;
    if (!ReadClipboardText(clipboard, text, std::wstring())) return false;
    CPosition scratch;
    scratch.SetStartPosition();
    return scratch.ReadFEN(text);
}

bool ReadPastedGame(std::wstring_view text, CGame& game, std::wstring& note)
{
    note.clear();
    if (!ParsePgnGame(text, nullptr)) return false;
    CGame pasted;
    const std::optional<PgnUnreadMove> unread = ReadPgnGameUpToDamage(text, pasted);
    if (unread) note = DescribeUnreadMove(L"The pasted game", *unread);
    if (unread && !unread->startProblem.empty()) return false;
    game.Assign(pasted);
    return true;
}

bool PasteGameFromClipboard(IClipboard& clipboard, CGame& game, std::wstring* note)
{
    std::wstring text;
    if (!ReadClipboardText(clipboard, text, kGameTextFormat)) return false;
    std::wstring message;
    const bool read = ReadPastedGame(text, game, message);
    if (note != nullptr) *note = std::move(message);
    return read;
}

bool CanPasteGame(IClipboard& clipboard)
{
    if (clipboard.IsFormatAvailable(kGameTextFormat)) return true;
    std::wstring text;
    return ReadClipboardText(clipboard, text, std::wstring()) && ParsePgnGame(text, nullptr);
}

} // namespace talvorn
