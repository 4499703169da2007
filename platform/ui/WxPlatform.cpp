#include "platform/ui/WxPlatform.h"

#include "platform/ScreenMetrics.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>

namespace talvorn {

namespace {

CScreenInfo QueryWxScreen()
{
    CScreenInfo info;
    if (wxDisplay::GetCount() == 0) return info;
    const wxDisplay display(0u);
    const wxRect geometry = display.GetGeometry();
    const wxRect client = display.GetClientArea();
    const wxSize ppi = display.GetPPI();
    info.m_width = geometry.width;
    info.m_height = geometry.height;
    info.m_workArea = CRect::FromSize(client.x, client.y, client.width, client.height);
    info.m_dpiX = ppi.x > 0 ? ppi.x : -1;
    info.m_dpiY = ppi.y > 0 ? ppi.y : -1;
    const int iconX = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    const int iconY = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    info.m_smallIcon = {iconX > 0 ? iconX : 16, iconY > 0 ? iconY : 16};
    const int border = wxSystemSettings::GetMetric(wxSYS_BORDER_X);
    info.m_borderWidth = border > 0 ? border : 1;
    return info;
}

} // namespace

void InstallWxScreenQuery() { SetScreenQuery(QueryWxScreen); }

void AttachMessageQueueToEventLoop(CMessageQueue& queue)
{
    queue.SetWakeHook([&queue] {
        if (wxTheApp != nullptr) wxTheApp->CallAfter([&queue] { queue.PumpPending(); });
    });
}

void DetachMessageQueueFromEventLoop(CMessageQueue& queue) { queue.SetWakeHook({}); }

} // namespace talvorn
