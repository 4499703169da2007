/*
 * Turns positions and games into clipboard text and back. Copying writes a FEN or PGN text and
 * puts it on the clipboard together with the name of a private format. Pasting goes through
 * ReadClipboardText, which tries the private format, then Unicode text, then plain bytes, and
 * hands the text to the parser. The two checks for whether a paste is possible trust the presence
 * of the private format without reading it, and otherwise parse the text and throw the result
 * away. No state is kept between calls.
 */
#include "widgets/Clipboard.h"

#include "core/chess/SetupProblem.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"
#include "platform/Utf8.h"

namespace talvorn {

std::vector<uint8_t> EncodePrivateClipboardText(const std::wstring& text)
{
    const std::string bytes = WideToUtf16(text, false);
    std::vector<uint8_t> block(bytes.begin(), bytes.end());
    // Two zero bytes make the closing zero unit at which DecodePrivateClipboardText stops.
    block.push_back(0);
    block.push_back(0);
    return block;
}

std::wstring DecodePrivateClipboardText(const uint8_t* bytes, size_t size)
{
    size_t units = 0;
    // Only a pair of zeros ends the text, since a plain letter has one zero byte of its own. The
    // size bounds the loop when no zero comes, and an odd last byte is left out: 5 bytes hold at
    // most 2 units.
    while ((units + 1) * 2 <= size && (bytes[units * 2] != 0 || bytes[units * 2 + 1] != 0))
        ++units;
    return Utf16ToWide(std::string_view(reinterpret_cast<const char*>(bytes), units * 2), false);
}

namespace {

// To the first zero, like the private formats; decoded as a text file
// without a mark is (UTF-8 when valid, else the system code page).
std::wstring DecodeAnsiText(std::string_view bytes)
{
    // Without a zero, find gives npos and the whole text is kept.
    bytes = bytes.substr(0, bytes.find('\0'));
    size_t markLength = 0;
    const unsigned codePage = DetectTextCodePage(bytes, markLength);
    return CodePageToWide(bytes.substr(markLength), codePage);
}

} // namespace

std::wstring DecodeClipboardBytes(std::wstring_view format, std::span<const uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (format == L"UTF8_STRING") return Utf8ToWide(text.substr(0, text.find('\0')));
    if (format == L"STRING") return DecodeAnsiText(text);
    // Any other name is taken for one of the private formats.
    return DecodePrivateClipboardText(bytes.data(), bytes.size());
}

bool ReadClipboardText(IClipboard& clipboard, std::wstring& text, const std::wstring& privateFormat)
{
    if (!privateFormat.empty()) {
        // A missing or empty block falls through to the plain formats, but one with only the
        // closing zero counts as an empty text.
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
        text = DecodeAnsiText(*ansi);
        return true;
    }
    return false;
}

std::wstring PositionClipboardText(const CPosition& position) { return position.WriteFEN(); }

std::wstring GameClipboardText(const CGame& game)
{
    std::wstring text;
    WritePgnTags(text, game);
    WritePgnMoveText(text, game);
    return text;
}

bool CopyPositionToClipboard(IClipboard& clipboard, const CPosition& position)
{
    return clipboard.PutText(PositionClipboardText(position), kPositionTextFormat);
}

bool CopyGameToClipboard(IClipboard& clipboard, const CGame& game)
{
    return clipboard.PutText(GameClipboardText(game), kGameTextFormat);
}

bool ReadPastedPosition(std::wstring_view text, CPosition& position, std::wstring& refusal)
{
    refusal.clear();
    const std::wstring problem = ReadSetupPosition(text, position);
    if (!problem.empty()) refusal = IllegalPositionMessage(problem);
    return problem.empty();
}

bool PastePositionFromClipboard(IClipboard& clipboard, CPosition& position, std::wstring* refusal)
{
    std::wstring text;
    if (!ReadClipboardText(clipboard, text, kPositionTextFormat)) return false;
    // Without a place for the refusal the FEN is read directly, without the setup check.
    if (refusal == nullptr) return position.ReadFEN(text);
    return ReadPastedPosition(text, position, *refusal);
}

bool CanPastePosition(IClipboard& clipboard)
{
    if (clipboard.IsFormatAvailable(kPositionTextFormat)) return true;
    std::wstring text;
    if (!ReadClipboardText(clipboard, text, std::wstring())) return false;
    // Read into a scratch position, so that asking changes nothing for the caller.
    CPosition scratch;
    scratch.SetStartPosition();
    return scratch.ReadFEN(text);
}

bool ReadPastedGame(std::wstring_view text, CGame& game, std::wstring& note)
{
    note.clear();
    if (!ParsePgnGame(text, nullptr)) return false;
    // Read into a game of its own: the caller's game is replaced only once the text is accepted.
    CGame pasted;
    const std::optional<PgnUnreadMove> unread = ReadPgnGameUpToDamage(text, pasted);
    if (unread) note = DescribeUnreadMove(L"The pasted game", *unread);
    // A bad move further on keeps the game up to it, with a note; a bad start position refuses the
    // whole paste, and the note stays set.
    if (unread && !unread->startProblem.empty()) return false;
    game.Assign(pasted);
    // A text of several games gives its first: the user is told so.
    const int games = ReadPgnGameTrees(text, [](PgnStreamGame&&) {});
    if (games > 1) {
        if (!note.empty()) note += L"\n";
        note += L"The clipboard holds " + std::to_wstring(games) + L" games; the first of them is loaded.";
    }
    return true;
}

bool PasteGameFromClipboard(IClipboard& clipboard, CGame& game, std::wstring* note)
{
    std::wstring text;
    if (!ReadClipboardText(clipboard, text, kGameTextFormat)) return false;
    std::wstring message;
    const bool read = ReadPastedGame(text, game, message);
    // Passed on after a refusal too, since it may hold the reason.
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
