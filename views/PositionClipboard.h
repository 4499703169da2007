#pragma once
// The clipboard as the position setup uses it: a position copied as a
// position, and one read back when the clipboard holds a position. Reading
// waits for the clipboard's owner, so its answer comes later.

#include "core/chess/Position.h"

#include <functional>
#include <optional>

namespace talvorn {

class IPositionClipboard {
public:
    virtual void CopyPosition(const CPosition& position) = 0;
    // The clipboard offers a position or text that may be one.
    virtual bool HasPosition() const = 0;
    // `done` gets the position once the clipboard answered; nothing when it
    // holds no readable position. Never called once the clipboard has ended.
    virtual void PastePosition(std::function<void(std::optional<CPosition>)> done) = 0;

protected:
    ~IPositionClipboard() = default;
};

} // namespace talvorn
