/*
 * Checks how a dialog template becomes wx controls, using one small template of three items. Each
 * test builds the controls in a fresh dialog, finds them again by their ids and compares their
 * state and pixel rectangles with the template's dialog units. The later tests pass a size limit
 * as well and check what gives way when the template does not fit.
 */
#include "platform/ui/DialogTemplateWx.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

// The three items differ on purpose: a plain text, a read-only edit field, and a button that is
// disabled and also lacks WS_VISIBLE.
CDialogTemplate SmallTemplate()
{
    CDialogTemplate dialog;
    dialog.m_rect = CRect::FromSize(0, 0, 160, 100);
    dialog.m_pointSize = 9;
    dialog.m_items = {
        {WS_CHILD | WS_VISIBLE, CRect::FromSize(0, 0, 160, 15), 8000, L"STATIC", L"Title"},
        {WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, CRect::FromSize(8, 20, 80, 12), 1401, L"EDIT", L"12"},
        {WS_CHILD | WS_DISABLED | BS_DEFPUSHBUTTON, CRect::FromSize(100, 80, 50, 14), 1, L"BUTTON", L"OK"},
    };
    return dialog;
}

TEST(DialogTemplateWx, MakesPlainControlsInDialogUnitsOfTheTemplateFont)
{
    TALVORN_REQUIRE_GUI();
    wxDialog dialog(nullptr, wxID_ANY, "template");
    const auto controls = CreateDialogControls(dialog, SmallTemplate(), {});
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(dialog.GetFont().GetPointSize(), 9);
    auto* edit = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(1401));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->IsEditable());
    EXPECT_EQ(edit->GetValue(), "12");
    EXPECT_EQ(edit->GetPosition(), dialog.ConvertDialogToPixels(wxPoint(8, 20)));
    // The width is the distance between two converted edges, 8 and 8 + 80 = 88. Converting 80 by
    // itself could round to a different pixel count.
    EXPECT_EQ(edit->GetSize().x, dialog.ConvertDialogToPixels(wxPoint(88, 0)).x - edit->GetPosition().x);
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(1));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->IsShown()); // no WS_VISIBLE
    EXPECT_FALSE(ok->IsEnabled());
    EXPECT_NE(dynamic_cast<wxStaticText*>(dialog.FindWindow(8000)), nullptr);
}

TEST(DialogTemplateWx, ABindingMakesItsControlInPlaceOfThePlainOne)
{
    TALVORN_REQUIRE_GUI();
    wxDialog dialog(nullptr, wxID_ANY, "template");
    CControlBindings bindings;
    wxRect seen;
    bindings.Bind(1401, [&](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) -> wxWindow* {
        seen = rect;
        return new wxButton(&parent, item.m_id, "bound", rect.GetPosition(), rect.GetSize());
    });
    // A binding that returns null makes no control and no plain one takes its place, so three
    // items give two controls.
    bindings.Bind(8000, [](wxWindow&, const CDialogItemTemplate&, const wxRect&) -> wxWindow* { return nullptr; });
    const auto controls = CreateDialogControls(dialog, SmallTemplate(), bindings);
    EXPECT_EQ(controls.size(), 2u); // the strip was left out
    auto* bound = dynamic_cast<wxButton*>(dialog.FindWindow(1401));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetLabel(), "bound");
    EXPECT_EQ(seen, DialogUnitsToPixels(dialog, CRect::FromSize(8, 20, 80, 12)));
    EXPECT_EQ(dialog.FindWindow(8000), nullptr);
}

TEST(DialogTemplateWx, ControlsTooLargeEvenInTheSmallestFontShrinkIntoTheLimit)
{
    TALVORN_REQUIRE_GUI();
    wxDialog dialog(nullptr, wxID_ANY, "template");
    // So small that 160 by 100 units do not fit even at 5 points, which leaves shrinking the
    // rectangles as the only way.
    const wxSize limit(60, 40);
    CreateDialogControls(dialog, SmallTemplate(), {}, limit);
    EXPECT_DOUBLE_EQ(dialog.GetFont().GetFractionalPointSize(), 5.0);
    EXPECT_LE(dialog.GetClientSize().x, limit.x);
    EXPECT_LE(dialog.GetClientSize().y, limit.y);
    for (const int id : {8000, 1401, 1}) {
        const wxRect rect = dialog.FindWindow(id)->GetRect();
        EXPECT_LE(rect.GetRight(), limit.x) << id;
        EXPECT_LE(rect.GetBottom(), limit.y) << id;
    }
    // A later layout of the same template converts with the same factors.
    EXPECT_EQ(DialogUnitsToPixels(dialog, CRect::FromSize(8, 20, 80, 12)), dialog.FindWindow(1401)->GetRect());
}

TEST(DialogTemplateWx, OnlyTheControlsHaveToFitNotTheTemplatesEmptyRows)
{
    TALVORN_REQUIRE_GUI();
    wxDialog dialog(nullptr, wxID_ANY, "template");
    CDialogTemplate tall = SmallTemplate();
    tall.m_items.pop_back(); // the OK button at the bottom
    // With the button gone the lowest control ends at 20 + 12 = 32 of 400 units, so the rest of
    // the height is empty.
    tall.m_rect = CRect::FromSize(0, 0, 160, 400);
    // Wide enough in the smallest font, too low for the template's empty rows.
    const wxSize free = FittedTemplateSize(tall, dialog, wxSize(1000, 1000));
    // Half the free height still leaves far more than the 32 units in use, so the controls need
    // not be squeezed.
    CreateDialogControls(dialog, tall, {}, wxSize(1000, free.y / 2));
    EXPECT_EQ(dialog.GetClientSize().y, free.y / 2);
    const wxRect edit = dialog.FindWindow(1401)->GetRect();
    EXPECT_EQ(edit, DialogUnitsToPixels(dialog, CRect::FromSize(8, 20, 80, 12)));
    // A character is 8 vertical dialog units high, so 12 units are one and a half character
    // heights; the 1 allows for rounding.
    EXPECT_GE(edit.height, dialog.GetCharHeight() * 12 / 8 - 1) << "rows keep their height";
}

} // namespace
