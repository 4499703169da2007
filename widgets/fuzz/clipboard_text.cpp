// Feeds arbitrary clipboard bytes to what a paste does with them: the
// private format's UTF-16 and the 8-bit text, each read as FEN and as PGN.

#include "widgets/Clipboard.h"

#include <cstddef>
#include <cstdint>

namespace {

// A clipboard whose content is the fuzz input. It answers a request for any private format with
// the same bytes, so the position and the game paste both see them.
class CBytesClipboard : public talvorn::IClipboard {
public:
    CBytesClipboard(const uint8_t* data, size_t size, bool asPrivate) : m_bytes(data, data + size), m_private(asPrivate)
    { }
    bool PutText(const std::wstring&, const std::wstring&) override { return false; }
    bool IsFormatAvailable(const std::wstring&) override { return false; }
    std::optional<std::vector<uint8_t>> GetFormatBytes(const std::wstring&) override
    {
        if (!m_private) return std::nullopt;
        return m_bytes;
    }
    std::optional<std::wstring> GetUnicodeText() override { return std::nullopt; }
    // The 8-bit text is there in both passes, also behind the private format.
    std::optional<std::string> GetAnsiBytes() override { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    std::vector<uint8_t> m_bytes;
    bool m_private;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvorn;
    // The first pass offers the bytes as private UTF-16 too, the second as 8-bit text alone.
    for (const bool asPrivate : {true, false}) {
        CBytesClipboard clipboard(data, size, asPrivate);
        CPosition position;
        position.SetStartPosition();
        // A position that was accepted must also survive being written.
        if (PastePositionFromClipboard(clipboard, position)) position.WriteFEN();
        CanPastePosition(clipboard);
        CGame game;
        // PutText refuses here, so copying back exercises the writing of the game and the failure
        // path.
        if (PasteGameFromClipboard(clipboard, game)) CopyGameToClipboard(clipboard, game);
        CanPasteGame(clipboard);
    }
    return 0;
}
