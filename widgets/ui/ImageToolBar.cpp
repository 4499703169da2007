/*
 * Builds a toolbar from resources and keeps its pictures in step with the system colours.
 * LoadToolBarImages reads the commands and tooltips, has BuildImages fill m_normal and m_disabled,
 * and adds the buttons. Commands, tooltips and both image lists share one index that counts
 * buttons and not separators. The lists keep the images at their designed size, and scaling
 * happens as they are handed to the toolbar. On a colour change the images are composed again and
 * swapped into the existing buttons by command id.
 */
#include "widgets/ui/ImageToolBar.h"

#include "core/util/StringTable.h"
#include "platform/ResourceReaders.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/ResourcesWx.h"
#include "widgets/ColourContrast.h"
#include "widgets/ui/ToolBarFocus.h"

#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/settings.h>

namespace talvorn {

namespace {

// Stands in for a button whose image is missing from the strip, so the button still gets a valid
// bitmap, filled with the face colour.
wxBitmap PlaceholderImage(wxSize size)
{
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    return bitmap;
}

// The toolbar's pictures are drawn for 96 dpi: scaled to the screen's.
wxSize ShownSize(wxSize designed) { return wxSize(ScaleX(designed.GetWidth()), ScaleY(designed.GetHeight())); }

wxBitmap Shown(const wxBitmap& bitmap, wxSize size)
{
    // An invalid bitmap passes through unchanged, which lets a missing disabled image stay
    // wxNullBitmap. One of the right size is not resampled.
    if (!bitmap.IsOk() || bitmap.GetSize() == size) return bitmap;
    return wxBitmap(bitmap.ConvertToImage().Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH));
}

} // namespace

wxBitmap LoadImageOverColour(const CResourceChain& chain, uint32_t id, COLORREF colour, bool readable)
{
    // The invalid bitmap tells BuildImages to fall back to the plain bitmap resource.
    if (!IsAlphaBlendingAvailable()) return wxBitmap();
    const wxImage image = LoadImageResource(chain, nullptr, id);
    if (!image.IsOk()) return wxBitmap();
    wxImage composed(image.GetWidth(), image.GetHeight());
    const unsigned r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            // A picture without an alpha channel counts as opaque, so the colour below does not
            // show through.
            const unsigned a = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            const auto blend = [a](unsigned over, unsigned under) {
                // Adding 127 rounds to the nearest value. For 200 over 100 with alpha 128 this is
                // (25600 + 12700 + 127) / 255 = 150; alpha 255 gives exactly the upper value and
                // alpha 0 the lower.
                return static_cast<unsigned char>((over * a + under * (255 - a) + 127) / 255);
            };
            // The picture's colour is adjusted before blending, so half-transparent edges still
            // fade into the background.
            COLORREF pixel = MakeRGB(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            // Drawn for a light face, a black outline would vanish on a dark
            // theme's face and a yellow folder fade on a light one.
            if (readable) pixel = ReadableTextColour(pixel, colour);
            composed.SetRGB(x, y, blend(GetRValue(pixel), r), blend(GetGValue(pixel), g), blend(GetBValue(pixel), b));
        }
    }
    return wxBitmap(composed);
}

std::vector<wxBitmap> SliceImageStrip(const wxImage& strip, wxSize imageSize, const wxColour* maskColour)
{
    std::vector<wxBitmap> images;
    // A width of 0 would keep the loop below from ever advancing.
    if (!strip.IsOk() || imageSize.GetWidth() <= 0 || imageSize.GetHeight() <= 0) return images;
    const int height = std::min(imageSize.GetHeight(), strip.GetHeight());
    // Only whole images are cut: a strip 50 wide with images of 16 gives those at 0, 16 and 32,
    // and the last 2 pixels are dropped.
    for (int x = 0; x + imageSize.GetWidth() <= strip.GetWidth(); x += imageSize.GetWidth()) {
        wxImage part = strip.GetSubImage(wxRect(x, 0, imageSize.GetWidth(), height));
        if (maskColour != nullptr) {
            // With the alpha channel gone, the mask colour alone decides which pixels are
            // transparent.
            if (part.HasAlpha()) part.ClearAlpha();
            part.SetMaskColour(maskColour->Red(), maskColour->Green(), maskColour->Blue());
        }
        images.emplace_back(part);
    }
    return images;
}

// The chain is held by reference and read again whenever the images are rebuilt, so it has to
// outlive the toolbar.
CImageToolBar::CImageToolBar(wxWindow* parent, wxWindowID id, const CResourceChain& chain, long style)
    : wxToolBar(parent, id, wxDefaultPosition, wxDefaultSize, style), m_chain(chain)
{
    Bind(wxEVT_SYS_COLOUR_CHANGED, &CImageToolBar::OnSysColourChanged, this);
    // A dialog's bar is reached by Tab as any control is, a button a stop;
    // the frame's panes choose for their own bars.
    if (dynamic_cast<wxDialog*>(wxGetTopLevelParent(parent)) != nullptr) {
        // m_takesKeys stays false here, so the buttons are stops while SetFocus on the bar keeps
        // its wxToolBar behaviour.
        m_buttonsAreTabStops = true;
        LetToolBarButtonsTakeFocus(*this);
    }
}

void CImageToolBar::TakeKeys()
{
    m_takesKeys = true;
    m_buttonsAreTabStops = true;
    // Covers the buttons already present; Realize repeats the call for those added later.
    LetToolBarButtonsTakeFocus(*this);
}

bool CImageToolBar::Realize()
{
    const bool realized = wxToolBar::Realize();
    if (m_buttonsAreTabStops) LetToolBarButtonsTakeFocus(*this);
    return realized;
}

void CImageToolBar::SetFocus()
{
    if (m_takesKeys)
        FocusFirstToolButton(*this);
    else
        wxToolBar::SetFocus();
}

bool CImageToolBar::LoadToolBarImages(uint32_t toolbarId, uint32_t disabledId, uint32_t tooltipListId)
{
    // Cleared before the resource is read, so after a failed load RebuildImages does nothing.
    m_fromPictures = false;
    m_toolbarId = toolbarId;
    m_disabledId = disabledId;
    CToolBarResource resource;
    if (!ReadToolBarResource(m_chain, toolbarId, resource) || resource.m_commands.empty()) return false;
    m_commands = resource.m_commands;
    m_imageSize = wxSize(resource.m_imageSize.cx, resource.m_imageSize.cy);
    // Missing tooltips do not fail the load; the buttons then have none, and CommandMenuItems
    // takes the command's string instead.
    if (!LoadStringListResource(m_chain, tooltipListId != 0 ? tooltipListId : toolbarId, m_tooltips, 0))
        m_tooltips.clear();
    BuildImages();

    ClearTools();
    const wxSize shown = ShownSize(m_imageSize);
    SetToolBitmapSize(shown);
    // The raw bytes are read again because the positions of the separators are needed here.
    const std::span<const unsigned char> bytes = m_chain.Find(RT_TOOLBAR, toolbarId);
    size_t button = 0;
    // Separators stand where the resource has a 0.
    for (size_t i = 0; i < resource.m_itemCount; ++i) {
        // The item ids are 16-bit values, low byte first, after a header of four such values. Item
        // 2 lies in bytes 12 and 13, and the bytes 0x34 0x12 give 0x1234.
        const unsigned command = static_cast<unsigned>(bytes[8 + 2 * i] | bytes[9 + 2 * i] << 8);
        if (command == 0) {
            AddSeparator();
            continue;
        }
        const wxBitmap normal = button < m_normal.size() ? m_normal[button] : PlaceholderImage(m_imageSize);
        // Given wxNullBitmap, the toolbar makes a greyed version of the normal image itself.
        const wxBitmap disabled = button < m_disabled.size() ? m_disabled[button] : wxNullBitmap;
        const wxString tip = button < m_tooltips.size() ? wxString(m_tooltips[button]) : wxString();
        AddTool(WxIdFromCommand(command), tip, Shown(normal, shown), Shown(disabled, shown), wxITEM_CHECK, tip);
        // Separators skip this step, so the images and tooltips stay aligned with the buttons.
        ++button;
    }
    Realize();
    return true;
}

void CImageToolBar::BuildImages()
{
    m_normal.clear();
    m_disabled.clear();
    const COLORREF face = FromWxColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxBitmap composed = LoadImageOverColour(m_chain, m_toolbarId, face, true);
    if (composed.IsOk()) {
        // No mask is needed, as the face colour is already blended into the composed strip.
        m_normal = SliceImageStrip(composed.ConvertToImage(), m_imageSize, nullptr);
        m_fromPictures = true;
    } else {
        // Without pictures (or alpha blending) the toolbar shows its plain bitmap.
        m_normal = SliceImageStrip(LoadBitmapResource(m_chain, m_toolbarId), m_imageSize, nullptr);
    }
    if (m_disabledId == 0) return;
    // Colours are not shifted for readability here, so the disabled pictures keep their own
    // contrast with the face.
    const wxBitmap disabledComposed = LoadImageOverColour(m_chain, m_disabledId, face);
    if (disabledComposed.IsOk()) {
        m_disabled = SliceImageStrip(disabledComposed.ConvertToImage(), m_imageSize, nullptr);
        m_fromPictures = true;
    } else {
        const wxColour silver = ToWxColour(kSilver);
        m_disabled = SliceImageStrip(LoadBitmapResource(m_chain, m_disabledId), m_imageSize, &silver);
    }
}

void CImageToolBar::ApplyImages()
{
    const wxSize shown = ShownSize(m_imageSize);
    // An image list may be shorter than the commands; buttons beyond its end keep the bitmap they
    // have.
    for (size_t i = 0; i < m_commands.size(); ++i) {
        const int id = WxIdFromCommand(m_commands[i]);
        if (i < m_normal.size()) SetToolNormalBitmap(id, Shown(m_normal[i], shown));
        if (i < m_disabled.size()) SetToolDisabledBitmap(id, Shown(m_disabled[i], shown));
    }
    Refresh();
}

bool CImageToolBar::RebuildImages()
{
    // Plain bitmaps are not composed over the face colour, so a new one leaves them as they are.
    if (!m_fromPictures) return false;
    BuildImages();
    ApplyImages();
    return true;
}

std::vector<CMenuItemData> CImageToolBar::CommandMenuItems() const
{
    std::vector<CMenuItemData> items;
    CMenuItemData separator;
    separator.m_flags = MF_SEPARATOR;
    for (size_t i = 0; i < GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = GetToolByPos(static_cast<int>(i));
        if (tool == nullptr || tool->IsControl()) continue;
        if (tool->IsSeparator()) {
            // Leading and repeated separators are dropped here and a trailing one after the loop:
            // separator, A, separator, separator, B, separator becomes A, separator, B.
            if (!items.empty() && !items.back().IsSeparator()) items.push_back(separator);
            continue;
        }
        const unsigned command = CommandFromWxId(tool->GetId());
        // The tooltip, else the command's string ("prompt\ntip"): its tip.
        std::wstring text = tool->GetShortHelp().ToStdWstring();
        if (text.empty()) {
            text = LoadResourceString(command);
            // "Open a file\nOpen" becomes "Open"; a string without a line break is used whole.
            if (const size_t tip = text.rfind(L'\n'); tip != std::wstring::npos) text.erase(0, tip + 1);
        }
        // A button without any text gets no menu item, and the separators around it merge into
        // one.
        if (text.empty()) continue;
        CMenuItemData item;
        item.m_text = std::move(text);
        item.m_id = command;
        items.push_back(std::move(item));
    }
    if (!items.empty() && items.back().IsSeparator()) items.pop_back();
    return items;
}

bool CImageToolBar::OnLeftClick(int toolId, bool toggleDown)
{
    // The buttons are check tools, so the click itself toggles one. The base call runs the command
    // while it is down, and the toggle is taken back afterwards.
    const bool handled = wxToolBar::OnLeftClick(toolId, toggleDown);
    // The command may have destroyed the toolbar's tools (a new layout).
    const wxToolBarToolBase* tool = FindById(toolId);
    if (tool != nullptr && tool->IsToggled()) ToggleTool(toolId, false);
    // The command's update puts its checked state back at once.
    UpdateWindowUI(wxUPDATE_UI_NONE);
    return handled;
}

void CImageToolBar::OnSysColourChanged(wxSysColourChangedEvent& event)
{
    RebuildImages();
    event.Skip();
}

} // namespace talvorn
