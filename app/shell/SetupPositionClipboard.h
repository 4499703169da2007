#pragma once
// The position setup's Copy and Paste on the program's clipboard: a
// position goes out as FEN (and the private position format) and comes back
// from either, as the frame's own Copy Position and Paste Position do.

#include "views/PositionClipboard.h"
#include "widgets/Clipboard.h"

namespace talvorn {

class CSetupPositionClipboard final : public IPositionClipboard {
public:
    explicit CSetupPositionClipboard(IClipboard& clipboard) : m_clipboard(clipboard) { }

    void CopyPosition(const CPosition& position) override { CopyPositionToClipboard(m_clipboard, position); }
    bool HasPosition() const override { return CanPastePosition(m_clipboard); }
    std::optional<CPosition> PastePosition() override;

private:
    IClipboard& m_clipboard;
};

} // namespace talvorn
