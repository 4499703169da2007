#include "dialogs/ui/HotKeyEditorControls.h"

#include "platform/ui/ResourcesWx.h"

namespace talvorn {

CHotKeyEdit::CHotKeyEdit(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                         CHotKeyEditorModel& model)
    : wxTextCtrl(parent, id, wxString(), position, size, wxTE_READONLY), m_model(model)
{
    // The char hook comes before dialog navigation and the accelerators:
    // every key pressed here is a shortcut to capture.
    // Tab alone or with Shift still moves the focus: captured, it would keep
    // the keys in the edit, away from the list and OK.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown())
            event.Skip();
        else
            KeyDown(event);
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        m_heldKey = 0;
        event.Skip();
    });
    ShowCaptured();
}

void CHotKeyEdit::ShowCaptured() { ChangeValue(wxString(m_model.CapturedText())); }

void CHotKeyEdit::KeyDown(const wxKeyEvent& event)
{
    // A held key sends key downs without key ups between them. The event's
    // own repeat flag is not asked: wxGTK leaves it unset in the char hook.
    const unsigned key = VirtualKeyFromWxKey(event.GetKeyCode());
    const bool repeat = key != 0 && key == m_heldKey;
    m_heldKey = key;
    if (m_model.KeyDown(key, repeat, event.ShiftDown(), event.ControlDown(), event.AltDown())) ShowCaptured();
}

CHotKeyListBox::CHotKeyListBox(wxWindow* parent, int id, const wxPoint& position, const wxSize& size)
    : wxListBox(parent, id, position, size, 0, nullptr, wxLB_SINGLE)
{ }

void CHotKeyListBox::Refill(const std::vector<std::wstring>& texts, int selection)
{
    Freeze();
    Clear();
    for (const std::wstring& text : texts)
        Append(wxString(text));
    if (selection >= 0 && selection < static_cast<int>(texts.size())) SetSelection(selection);
    Thaw();
    Refresh();
}

} // namespace talvorn
