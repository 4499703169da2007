#include "widgets/ui/CloseQuestionDialog.h"

#include "platform/ScreenMetrics.h"
#include "platform/ui/DialogTemplateWx.h"
#include "widgets/ui/DefaultButtonFocus.h"
#include "widgets/ui/ModalAnswer.h"
#include "widgets/ui/TextWrapWx.h"

#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace talvorn {

namespace {

// The width the dialog takes where the screen has room (at 96 dpi).
constexpr int kDesignWidth = 320;

} // namespace

CCloseQuestionDialog::CCloseQuestionDialog(wxWindow* parent, const std::wstring& title, const std::wstring& text,
                                           const std::wstring& safeAnswer, const std::wstring& otherAnswer)
    : CSmallDialog(parent, wxString(title), wxCAPTION | wxCLOSE_BOX)
{
    SetHelpTopic(L"CLOSE_QUESTION_DIALOG");
    const wxSize limit = DialogClientLimit(*this, wxSize(0, 0));
    const int margin = WideGapX();
    const int width = std::min(ScaleX(kDesignWidth), limit.x);

    // The safe answer carries wxID_CANCEL, so Escape and the close box end
    // the dialog as it does.
    m_safe = new wxButton(this, wxID_CANCEL, wxString(safeAnswer));
    m_other = new wxButton(this, wxID_ANY, wxString(otherAnswer));
    m_safe->SetDefault();
    MarkDefaultButtonWhenShown(*this);
    SetEscapeId(wxID_CANCEL);
    const int buttonsWidth = m_safe->GetBestSize().x + m_other->GetBestSize().x + 4 * margin;
    auto* buttons = new wxBoxSizer(buttonsWidth <= width ? wxHORIZONTAL : wxVERTICAL);
    buttons->Add(m_safe, 0, wxEXPAND | wxALL, margin);
    buttons->Add(m_other, 0, wxEXPAND | wxALL, margin);

    auto* scroller = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    m_textArea = scroller;
    auto* label = new wxStaticText(scroller, wxID_ANY, wxString());
    const int textWidth = width - 2 * margin;
    const int room = std::max(1, limit.y - buttons->CalcMin().y - 2 * margin);
    // Broken at blanks, and a path too long for a line after its slashes.
    label->SetLabelText(WrapTextToWidth(wxString(text), *label, textWidth));
    if (label->GetBestSize().y > room) {
        // Too tall for the screen: wrapped again beside the scroll bar it needs.
        label->SetLabelText(
            WrapTextToWidth(wxString(text), *label, textWidth - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this)));
    }
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(label);
    scroller->SetSizer(inner);
    const wxSize textSize = label->GetBestSize();
    scroller->SetScrollRate(0, std::max(1, label->GetCharHeight()));
    scroller->SetVirtualSize(textSize);
    scroller->SetMinSize(wxSize(textWidth, std::min(textSize.y, room)));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(scroller, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(column);

    m_other->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndDialog(wxID_OK); });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        CallAfter([this] { m_safe->SetFocus(); });
    });
}

std::optional<bool> CCloseQuestionDialog::Ask()
{
    return AskModal(*this, [] { return true; });
}

} // namespace talvorn
