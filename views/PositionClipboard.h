#pragma once
// The clipboard as the position setup uses it: a position copied as a
// position, and one read back when the clipboard holds a position.

#include "core/chess/Position.h"

#include <optional>

namespace talvorn {

class IPositionClipboard {
public:
    virtual void CopyPosition(const CPosition& position) = 0;
    virtual bool HasPosition() const = 0;
    // Nothing when the clipboard holds no readable position.
    virtual std::optional<CPosition> PastePosition() = 0;

protected:
    ~IPositionClipboard() = default;
};

} // namespace talvorn
