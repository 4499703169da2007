#pragma once
// What the frame's book commands need of the book pane: which of its two
// sources (the local opening book or the online book) is current, and
// making one of them current. The pane's own steps do the switch: the old
// source is suspended, the new one queries the current position at once.

namespace talvorn {

class IBookSourceSwitch {
public:
    virtual ~IBookSourceSwitch() = default;
    virtual bool IsOnlineBookCurrent() const = 0;
    // Nothing when that source is current already.
    virtual void MakeOnlineBookCurrent(bool online) = 0;
};

} // namespace talvorn
