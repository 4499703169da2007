#pragma once
// The one source of the screen's facts: resolution, size, work area, input
// panel, small-icon size. Sizes in the interface are designed for 96 dots per
// inch and converted with ScaleX/ScaleY.
//
// The facts come from a query the GUI layer installs at start-up; before that
// (and in programs without a display) a 96-dpi 1024 x 768 screen is assumed.
// TALVORN_SCREEN=WxH@DXxDY (e.g. 240x320@128x131, or 240x320@96 for equal
// axes) pins them in every binary; tests pin them with SetScreenInfoForTests.
// The resolutions are read once and kept; a query that gives no resolution
// counts as 96 dpi, so no scaled size comes out as 0.

#include "platform/Geometry.h"

#include <functional>
#include <optional>
#include <string_view>

namespace talvorn {

inline constexpr int kDesignDpi = 96;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

struct CScreenInfo {
    int m_dpiX = kDesignDpi;
    int m_dpiY = kDesignDpi;
    int m_width = 1024;
    int m_height = 768;
    CRect m_workArea{0, 0, 1024, 768};
    // The on-screen input panel: never shown on Linux, kept for the layouts
    // that make room for it.
    bool m_inputPanelOn = false;
    bool m_inputPanelDocked = false;
    CRect m_inputPanel{};
    CSize m_smallIcon{16, 16};
    int m_borderWidth = 1;
};

using ScreenQuery = std::function<CScreenInfo()>;

// Installs the query of the real screen (the GUI layer does this once).
void SetScreenQuery(ScreenQuery query);
// Pins the screen for tests and resets the cached resolutions; nothing
// restores the query (or the environment's value).
void SetScreenInfoForTests(std::optional<CScreenInfo> info);
// Parses a TALVORN_SCREEN value; nothing when it is malformed.
std::optional<CScreenInfo> ParseScreenSetting(std::wstring_view setting);

// The current facts (pinned, from the environment, or queried anew).
CScreenInfo GetScreenInfo();

// The device capability for LOGPIXELSX or LOGPIXELSY, -1 for other indices.
int GetScreenDeviceCaps(int index);
// Cached resolutions, read on first use.
int ScreenDpiX();
int ScreenDpiY();

// (n * dpi + 48) / 96, truncating toward zero.
int ScaleBy(int n, int dpi);
int ScaleX(int n);
int ScaleY(int n);
// Each coordinate v becomes sign(v) * ((|v| * dpi + 48) / 96), x with the
// horizontal and y with the vertical resolution.
void ScaleRectToDpi(CRect& rect);
CRect ScaleRectToDpi(CRect rect, int dpiX, int dpiY);

// Interface metrics used program-wide.
int SmallGapX();      // ScaleX(2)
int SmallGapY();      // ScaleY(1)
int WideGapX();       // ScaleX(4)
int GraphBarHeight(); // ScaleY(14)

CRect GetScreenRect();
// The work area, or the whole screen where the query knows none.
CRect GetWorkArea();
bool IsSquareScreen();
// A portrait screen taller than 4:3: width < height and (width / 3) * 4 < height.
bool IsTallPortraitScreen();
bool IsTallPortrait(int width, int height);

} // namespace talvorn
