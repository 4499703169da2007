/*
 * Decides which screen facts the program sees and scales 96-dpi design sizes by them.
 * GetScreenInfo takes a pinned screen first, then the environment's, then the installed query's,
 * then the defaults, with the state behind it under one mutex. The two resolutions are also cached
 * on first use, and SetScreenQuery does not reset them, so the query has to be installed before
 * the first scaling call.
 */
#include "platform/ScreenMetrics.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

namespace talvorn {

namespace {

struct ScreenState {
    std::mutex mutex;
    ScreenQuery query;
    std::optional<CScreenInfo> pinned;
    bool environmentRead = false;
    std::optional<CScreenInfo> fromEnvironment;
};

ScreenState& State()
{
    // Built on the first call, so static initialisers in other files can already use it.
    static ScreenState state;
    return state;
}

// 0 means "not read yet"; a resolution is never 0 once read.
std::atomic<int> g_dpiX{0};
std::atomic<int> g_dpiY{0};

bool ReadNumber(std::wstring_view& text, int& value)
{
    size_t used = 0;
    long long number = 0;
    // Six digits at most keep the number within an int; a seventh stays in the text and makes the
    // caller's next check fail.
    while (used < text.size() && text[used] >= L'0' && text[used] <= L'9' && used < 6)
        number = number * 10 + (text[used++] - L'0');
    if (used == 0 || number <= 0) return false;
    value = static_cast<int>(number);
    text.remove_prefix(used);
    return true;
}

bool Expect(std::wstring_view& text, wchar_t c)
{
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

int ValidDpi(int dpi) { return dpi > 0 ? dpi : kDesignDpi; }

int ReadDpi(std::atomic<int>& cache, int index)
{
    int dpi = cache.load(std::memory_order_relaxed);
    if (dpi == 0) {
        dpi = ValidDpi(GetScreenDeviceCaps(index));
        cache.store(dpi, std::memory_order_relaxed);
    }
    return dpi;
}

// Scales the magnitude so that both signs round alike: at 120 dpi, -5 gives -(648 / 96) = -6,
// where ScaleBy(-5, 120) would give -552 / 96 = -5.
int ScaleSigned(int v, int dpi) { return v < 0 ? -ScaleBy(-v, dpi) : ScaleBy(v, dpi); }

} // namespace

std::optional<CScreenInfo> ParseScreenSetting(std::wstring_view setting)
{
    CScreenInfo info;
    if (!ReadNumber(setting, info.m_width) || !(Expect(setting, L'x') || Expect(setting, L'X')) ||
        !ReadNumber(setting, info.m_height))
        return std::nullopt;
    if (Expect(setting, L'@')) {
        if (!ReadNumber(setting, info.m_dpiX)) return std::nullopt;
        info.m_dpiY = info.m_dpiX;
        // A second axis is optional, but an x with no number after it is malformed.
        if ((Expect(setting, L'x') || Expect(setting, L'X')) && !ReadNumber(setting, info.m_dpiY)) return std::nullopt;
    }
    if (!setting.empty()) return std::nullopt;
    info.m_workArea = {0, 0, info.m_width, info.m_height};
    // For 240x320@128x131 this gives 2096 / 96 = 21 by 2144 / 96 = 22.
    info.m_smallIcon = {ScaleBy(16, info.m_dpiX), ScaleBy(16, info.m_dpiY)};
    return info;
}

void SetScreenQuery(ScreenQuery query)
{
    ScreenState& state = State();
    std::lock_guard guard(state.mutex);
    state.query = std::move(query);
}

void SetScreenInfoForTests(std::optional<CScreenInfo> info)
{
    ScreenState& state = State();
    std::lock_guard guard(state.mutex);
    state.pinned = std::move(info);
    g_dpiX = 0;
    g_dpiY = 0;
}

CScreenInfo GetScreenInfo()
{
    ScreenState& state = State();
    std::unique_lock guard(state.mutex);
    if (state.pinned) return *state.pinned;
    if (!state.environmentRead) {
        // Set before parsing, so a missing or malformed value is not looked up again.
        state.environmentRead = true;
        if (const char* value = std::getenv("TALVORN_SCREEN")) {
            const std::string narrow(value);
            state.fromEnvironment = ParseScreenSetting(std::wstring(narrow.begin(), narrow.end()));
        }
    }
    if (state.fromEnvironment) return *state.fromEnvironment;
    ScreenQuery query = state.query;
    // The query runs on a copy without the lock, so a slow one does not hold up other callers and
    // one that calls SetScreenQuery does not deadlock.
    guard.unlock();
    return query ? query() : CScreenInfo{};
}

int GetScreenDeviceCaps(int index)
{
    if (index == LOGPIXELSX) return GetScreenInfo().m_dpiX;
    if (index == LOGPIXELSY) return GetScreenInfo().m_dpiY;
    return -1;
}

int ScreenDpiX() { return ReadDpi(g_dpiX, LOGPIXELSX); }

int ScreenDpiY() { return ReadDpi(g_dpiY, LOGPIXELSY); }

// Adding 48, half of 96, rounds sizes from 0 up to the nearest: 2 at 128 dpi is 304 / 96 = 3.
int ScaleBy(int n, int dpi) { return (n * dpi + 48) / 96; }

int ScaleX(int n) { return ScaleBy(n, ScreenDpiX()); }

int ScaleY(int n) { return ScaleBy(n, ScreenDpiY()); }

CRect ScaleRectToDpi(CRect rect, int dpiX, int dpiY)
{
    return {ScaleSigned(rect.left, dpiX), ScaleSigned(rect.top, dpiY), ScaleSigned(rect.right, dpiX),
            ScaleSigned(rect.bottom, dpiY)};
}

void ScaleRectToDpi(CRect& rect) { rect = ScaleRectToDpi(rect, ScreenDpiX(), ScreenDpiY()); }

int SmallGapX() { return ScaleX(2); }

int SmallGapY() { return ScaleY(1); }

int WideGapX() { return ScaleX(4); }

int GraphBarHeight() { return ScaleY(14); }

CRect GetScreenRect()
{
    const CScreenInfo info = GetScreenInfo();
    return {0, 0, info.m_width, info.m_height};
}

CRect GetWorkArea()
{
    const CScreenInfo info = GetScreenInfo();
    return info.m_workArea.IsEmpty() ? CRect{0, 0, info.m_width, info.m_height} : info.m_workArea;
}

bool IsSquareScreen()
{
    const CScreenInfo info = GetScreenInfo();
    return info.m_width == info.m_height;
}

// Exactly 4:3 does not count: 240 x 320 compares 320 with 320 and fails, 240 x 400 passes.
bool IsTallPortrait(int width, int height) { return width < height && (width / 3) * 4 < height; }

bool IsTallPortraitScreen()
{
    const CScreenInfo info = GetScreenInfo();
    return IsTallPortrait(info.m_width, info.m_height);
}

} // namespace talvorn
