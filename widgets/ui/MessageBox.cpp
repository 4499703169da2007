/*
 * Picks a message box to suit the screen's width, runs it modally and turns the button pressed
 * into a wx style flag. ShowMessageBox takes a dialog from MakeMessageDialog, which compares the
 * work area with a scaled limit. The program's own dialog is built in two steps: its constructor
 * makes an empty window and handles the answers, and the first ShowModal adds buttons, icon and
 * text. Its layout is worked out from the outside in: the button row and icon are measured first,
 * and the text gets the room they leave.
 */
#include "widgets/ui/MessageBox.h"

#include "widgets/ui/DefaultButtonFocus.h"
#include "widgets/ui/TextWrapWx.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/DialogTemplateWx.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

namespace talvorn {

namespace {

// The widest text line at 96 dpi where the screen has room for it.
constexpr int kLongestLine = 360;

// An empty id, for a box without an icon, makes MakeControls leave out the bitmap and give its
// width to the text.
wxArtID IconArt(long icon)
{
    switch (icon) {
    case wxICON_ERROR: return wxART_ERROR;
    case wxICON_WARNING: return wxART_WARNING;
    case wxICON_QUESTION: return wxART_QUESTION;
    case wxICON_INFORMATION: return wxART_INFORMATION;
    default: return wxArtID();
    }
}

// The toolkit's box, its default button marked from its first paint.
class CToolkitMessageDialog : public wxMessageDialog {
public:
    using wxMessageDialog::wxMessageDialog;

    int ShowModal() override
    {
        // A named local, so that it lives until the modal loop has returned.
        const CToolkitBoxFocus focus;
        return wxMessageDialog::ShowModal();
    }
};

} // namespace

CMessageBoxDialog::CMessageBoxDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style)
    : wxMessageDialogBase(parent, message, caption, style)
{
    wxDialog::Create(m_parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX);
    MarkDefaultButtonWhenShown(*this);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        const int id = event.GetId();
        if (id != wxID_OK && id != wxID_YES && id != wxID_NO && id != wxID_CANCEL) {
            event.Skip();
            return;
        }
        if (IsModal()) {
            EndModal(id);
        } else {
            // EndModal is only valid inside a modal loop; a box shown with Show() keeps its answer
            // as the return code instead.
            SetReturnCode(id);
            Hide();
        }
    });
}

int CMessageBoxDialog::ShowModal()
{
    // m_text doubles as the mark that the controls exist, so a second run reuses them.
    if (m_text == nullptr) MakeControls();
    return wxDialog::ShowModal();
}

void CMessageBoxDialog::MakeControls()
{
    const long style = GetMessageDialogStyle();
    const int margin = ScaleX(8);
    const wxSize limit = DialogClientLimit(*this, wxSize(0, 0));

    // The buttons: the answer that withdraws first, the one that goes ahead
    // last, in one row where the screen is wide enough for it.
    std::vector<wxButton*> buttons;
    if (style & wxCANCEL) buttons.push_back(new wxButton(this, wxID_CANCEL, GetCancelLabel()));
    if (style & wxNO) buttons.push_back(new wxButton(this, wxID_NO, GetNoLabel()));
    if (style & wxYES)
        buttons.push_back(new wxButton(this, wxID_YES, GetYesLabel()));
    else
        buttons.push_back(new wxButton(this, wxID_OK, GetOKLabel()));
    // Matches the borders added below: with a margin of 8, two buttons 80 wide need 8 + 88 + 88 =
    // 184, and a limit of 180 stacks them.
    int rowWidth = margin;
    for (const wxButton* button : buttons)
        rowWidth += button->GetBestSize().x + margin;
    auto* buttonRow = new wxBoxSizer(rowWidth <= limit.x ? wxHORIZONTAL : wxVERTICAL);
    if (buttonRow->GetOrientation() == wxHORIZONTAL) buttonRow->AddStretchSpacer();
    for (wxButton* button : buttons)
        buttonRow->Add(button, 0, wxEXPAND | wxRIGHT | wxBOTTOM | wxLEFT, margin / 2);
    // The list is never empty: Yes or OK is always added, and added last. Where both other
    // defaults are asked for, Cancel wins over No.
    wxButton* byDefault = buttons.back();
    if ((style & wxNO_DEFAULT) && (style & wxNO)) byDefault = static_cast<wxButton*>(FindWindow(wxID_NO));
    if ((style & wxCANCEL_DEFAULT) && (style & wxCANCEL)) byDefault = static_cast<wxButton*>(FindWindow(wxID_CANCEL));
    byDefault->SetDefault();
    SetAffirmativeId(style & wxYES ? wxID_YES : wxID_OK);
    SetEscapeId(style & wxCANCEL ? wxID_CANCEL : (style & wxNO ? wxID_NO : wxID_OK));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    int iconWidth = 0;
    if (const wxArtID art = IconArt(GetEffectiveIcon()); !art.empty()) {
        const wxBitmap icon = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(ScaleX(32), ScaleY(32)));
        if (icon.IsOk()) {
            row->Add(new wxStaticBitmap(this, wxID_ANY, icon), 0, wxLEFT | wxTOP, margin);
            iconWidth = icon.GetWidth() + margin;
        }
    }
    // The text, broken to the width the screen leaves beside the icon; a
    // text taller than the screen scrolls, broken again beside its scroll bar.
    auto* scroller = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    m_textArea = scroller;
    m_text = new wxStaticText(scroller, wxID_ANY, wxString());
    // At scale 1, a limit of 320 and a 32 wide icon leave 320 - 40 - 16 = 264 for the text; the
    // floor of 60 keeps the width usable when little is left.
    const int textWidth = std::max(ScaleX(60), std::min(ScaleX(kLongestLine), limit.x - iconWidth - 2 * margin));
    const int room = std::max(ScaleY(40), limit.y - buttonRow->CalcMin().y - 2 * margin);
    // SetLabelText shows an ampersand in the message as it is, where SetLabel would take it for a
    // mnemonic.
    m_text->SetLabelText(WrapTextToWidth(GetFullMessage(), *m_text, textWidth));
    if (m_text->GetBestSize().y > room)
        m_text->SetLabelText(
            WrapTextToWidth(GetFullMessage(), *m_text, textWidth - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this)));
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_text);
    scroller->SetSizer(inner);
    // Measured afresh, as the second wrapping may have changed both width and height.
    const wxSize textSize = m_text->GetBestSize();
    const bool scrolls = textSize.y > room;
    // One step scrolls a line of text; a rate of 0 would turn vertical scrolling off, hence at
    // least 1.
    scroller->SetScrollRate(0, std::max(1, m_text->GetCharHeight()));
    scroller->SetVirtualSize(textSize);
    const int bar = scrolls ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) : 0;
    scroller->SetMinSize(wxSize(std::min(textWidth, textSize.x + bar), std::min(textSize.y, room)));
    row->Add(scroller, 1, wxEXPAND | wxALL, margin);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 1, wxEXPAND);
    column->Add(buttonRow, 0, wxEXPAND | wxLEFT | wxRIGHT, margin / 2);
    // Fits the dialog to the minimum sizes set above, so it must come after them and before
    // centring.
    SetSizerAndFit(column);
    CentreOnParent();
    byDefault->SetFocus();
}

std::unique_ptr<wxMessageDialogBase> MakeMessageDialog(wxWindow* parent, const wxString& message,
                                                       const wxString& caption, long style)
{
    const CScreenInfo screen = GetScreenInfo();
    // An empty work area falls back to the full screen width. The comparison is strict: at scale
    // 1, 639 gets the program's box and 640 the toolkit's.
    const int width = screen.m_workArea.IsEmpty() ? screen.m_width : screen.m_workArea.Width();
    if (width < ScaleX(kNarrowScreenWidth)) return std::make_unique<CMessageBoxDialog>(parent, message, caption, style);
    return std::make_unique<CToolkitMessageDialog>(parent, message, caption, style);
}

int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    // The dialog is a temporary, destroyed once ShowModal has given its id; any id not listed
    // counts as Cancel.
    switch (MakeMessageDialog(parent, message, caption, style)->ShowModal()) {
    case wxID_OK: return wxOK;
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    default: return wxCANCEL;
    }
}

} // namespace talvorn
