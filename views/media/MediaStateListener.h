#pragma once
// The media window's listeners of its mode: 0 a lesson plays, 1 it is
// paused, 2 it is stopped (idle).

namespace talvorn {

class IMediaStateListener {
public:
    virtual void OnMediaStateChanged(int state) = 0;

protected:
    ~IMediaStateListener() = default;
};

} // namespace talvorn
