#include "app/shell/SetupPositionClipboard.h"

namespace talvorn {

std::optional<CPosition> CSetupPositionClipboard::PastePosition()
{
    CPosition position;
    position.SetStartPosition();
    if (!PastePositionFromClipboard(m_clipboard, position)) return std::nullopt;
    return position;
}

} // namespace talvorn
