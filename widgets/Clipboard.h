#pragma once
// Positions and games through the system clipboard: a position as FEN, a
// game as PGN, each put both as plain text for other programs and under the
// program's own format, so a paste can prefer data that came from the
// program. The clipboard itself is an interface (the wx one in widgets/ui),
// so the rules are tested without a display.

#include "core/chess/Game.h"
#include "core/chess/Position.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

inline constexpr const wchar_t* kPositionTextFormat = L"Corvane:CF_POS_TEXT";
inline constexpr const wchar_t* kGameTextFormat = L"Corvane:CF_DESCR_TEXT";

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Replaces the clipboard's content by the text, as plain text and under
    // the private format (EncodePrivateClipboardText). False when the
    // clipboard cannot be opened.
    virtual bool PutText(const std::wstring& text, const std::wstring& privateFormat) = 0;
    virtual bool IsFormatAvailable(const std::wstring& privateFormat) = 0;
    // The private format's bytes as offered; none when absent.
    virtual std::optional<std::vector<uint8_t>> GetFormatBytes(const std::wstring& privateFormat) = 0;
    // Plain Unicode text; none when absent.
    virtual std::optional<std::wstring> GetUnicodeText() = 0;
    // Text offered only as 8-bit text, as its bytes.
    virtual std::optional<std::string> GetAnsiBytes() = 0;
};

// The private formats' form: UTF-16 LE with its terminating zero.
std::vector<uint8_t> EncodePrivateClipboardText(const std::wstring& text);
// Reads within the bytes, up to the first zero unit (an odd last byte is
// not a unit).
std::wstring DecodePrivateClipboardText(const uint8_t* bytes, size_t size);

// The private format's text, else the plain Unicode text, else the 8-bit
// text in code page 1252. False when none gives a text.
bool ReadClipboardText(IClipboard& clipboard, std::wstring& text, const std::wstring& privateFormat);

// The texts a copy puts: a position as FEN; a game's tag section followed by
// its movetext.
std::wstring PositionClipboardText(const CPosition& position);
std::wstring GameClipboardText(const CGame& game);
// A format's bytes as text: the private formats' UTF-16, the UTF-8 text
// (up to a zero), the 8-bit text as a text file without a mark is read.
std::wstring DecodeClipboardBytes(std::wstring_view format, std::span<const uint8_t> bytes);

bool CopyPositionToClipboard(IClipboard& clipboard, const CPosition& position);
// The game's tag section followed by its movetext.
bool CopyGameToClipboard(IClipboard& clipboard, const CGame& game);
// True when the clipboard's text reads as FEN into the position. With
// `refusal` given the position is one a game starts from: a position that
// cannot arise is refused with the message why (the position stays).
bool PastePositionFromClipboard(IClipboard& clipboard, CPosition& position, std::wstring* refusal = nullptr);
// The text read as a position a game starts from; false with `refusal`
// saying why when it is no FEN or a position that cannot arise.
bool ReadPastedPosition(std::wstring_view text, CPosition& position, std::wstring& refusal);
// The position's private format is there, or the text reads as FEN.
bool CanPastePosition(IClipboard& clipboard);
// A pasted game's text read as a database game is read: up to the first
// move that cannot be played, `note` then naming it. A FEN tag whose
// position cannot arise refuses the game (false, `note` saying why). False
// with an empty note when the text holds no game.
bool ReadPastedGame(std::wstring_view text, CGame& game, std::wstring& note);
// True when the clipboard's text reads as a PGN game into `game`, as
// ReadPastedGame reads it.
bool PasteGameFromClipboard(IClipboard& clipboard, CGame& game, std::wstring* note = nullptr);
// The game's private format is there, or the text reads as a PGN game.
bool CanPasteGame(IClipboard& clipboard);

} // namespace talvorn
