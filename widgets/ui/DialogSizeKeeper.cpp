/*
 * Saves a dialog's outer size under a settings name and applies it again later. Keep holds the
 * store by pointer, so the store must outlive the calls to Restore and Store, which do nothing
 * without one.
 */
#include "widgets/ui/DialogSizeKeeper.h"

#include "platform/ScreenMetrics.h"

#include <algorithm>

namespace talvorn {

void CDialogSizeKeeper::Keep(CSettingsStore& settings, std::wstring name)
{
    m_settings = &settings;
    m_name = std::move(name);
}

void CDialogSizeKeeper::Restore(wxTopLevelWindow& dialog) const
{
    if (m_settings == nullptr) return;
    int width = m_settings->GetInt(m_name + L":Width", 0);
    int height = m_settings->GetInt(m_name + L":Height", 0);
    if (width <= 0 || height <= 0) {
        // Never resized: as large as the window it covers, as the device's
        // full-screen dialogs were.
        const wxWindow* parent = dialog.GetParent() != nullptr ? wxGetTopLevelParent(dialog.GetParent()) : nullptr;
        if (parent == nullptr || !parent->IsShown()) return;
        width = parent->GetSize().x;
        height = parent->GetSize().y;
    }
    const CRect area = GetWorkArea();
    const wxSize made = dialog.GetSize();
    // The work area wins over the size the dialog was made with: stored 500, made 600 and area 480
    // give 480.
    const wxSize size(std::min(std::max(width, made.x), std::max(area.Width(), 1)),
                      std::min(std::max(height, made.y), std::max(area.Height(), 1)));
    if (size != made) dialog.SetSize(size);
}

void CDialogSizeKeeper::Store(const wxTopLevelWindow& dialog) const
{
    // A maximized or full-screen size is not stored, so the last normal size remains.
    if (m_settings == nullptr || dialog.IsMaximized() || dialog.IsFullScreen()) return;
    const wxSize size = dialog.GetSize();
    m_settings->SetInt(m_name + L":Width", size.x);
    m_settings->SetInt(m_name + L":Height", size.y);
}

} // namespace talvorn
