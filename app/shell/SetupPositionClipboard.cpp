/*
 * Passes a position to the clipboard as text and reads one back through a callback.
 */
#include "app/shell/SetupPositionClipboard.h"

namespace talvorn {

void CSetupPositionClipboard::CopyPosition(const CPosition& position)
{
    m_clipboard.PutText(PositionClipboardText(position), kPositionTextFormat);
}

void CSetupPositionClipboard::PastePosition(std::function<void(std::optional<CPosition>)> done)
{
    // The weak pointer expires with this object, so a late answer ends before it touches `done`,
    // whose own captures may be gone by then.
    m_clipboard.FetchText(kPositionTextFormat,
                          [alive = std::weak_ptr<bool>(m_alive), done = std::move(done)](const CPastedText& pasted) {
                              if (alive.expired()) return;
                              CPosition position;
                              position.SetStartPosition();
                              // Missing text and text that ReadFEN refuses look the same to the
                              // caller.
                              if (pasted.m_text && position.ReadFEN(*pasted.m_text))
                                  done(position);
                              else
                                  done(std::nullopt);
                          });
}

} // namespace talvorn
