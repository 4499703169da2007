#pragma once
// The position setup's Copy and Paste on the program's clipboard: a
// position goes out as FEN (and the private position format) and comes back
// from either, as the frame's own Copy Position and Paste Position do. The
// setup lives shorter than the clipboard: answers after its end are dropped.

#include "views/PositionClipboard.h"
#include "widgets/ClipboardSnapshot.h"

#include <memory>

namespace talvorn {

class CSetupPositionClipboard final : public IPositionClipboard {
public:
    explicit CSetupPositionClipboard(CClipboardSnapshot& clipboard) : m_clipboard(clipboard) { }

    void CopyPosition(const CPosition& position) override;
    bool HasPosition() const override { return m_clipboard.OffersTextOr(kPositionTextFormat); }
    // A text that is no FEN or a position that cannot arise gives nothing.
    void PastePosition(std::function<void(std::optional<CPosition>)> done) override;

private:
    CClipboardSnapshot& m_clipboard;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvorn
