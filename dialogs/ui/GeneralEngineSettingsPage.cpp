/*
 * Moves the general engine settings (engine, hash size, coach, ponder, book and book mode) between
 * the page's controls and the context's working store. DoDataExchange does both directions through
 * a local CGeneralEngineSettings. The book's path is the exception: it lives in m_bookPath, which
 * loading, choosing a recent book and browsing set and saving reads. Choosing an engine stores the
 * page first and then tells the context, while a browsed book waits in m_bookPath for the next
 * save.
 */
#include "dialogs/ui/GeneralEngineSettingsPage.h"

#include "dialogs/ui/BookFileDialog.h"
#include "dialogs/ui/SettingsPageHelpers.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/RecentList.h"
#include "widgets/ui/AutoBoldButton.h"
#include "widgets/ui/ComboHelpers.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/RecentsComboBox.h"
#include "engineplay/InstalledEngines.h"
#include "platform/ScreenMetrics.h"

#include <algorithm>

namespace talvorn {

namespace {

enum : int {
    kEngineCombo = 1150,
    kHashCombo = 1151,
    kCoachBox = 1159,
    kPonderBox = 1160,
    kBookModeCombo = 1162,
    kBookCombo = 365,
    kBrowseButton = 366
};

} // namespace

CGeneralEngineSettingsPage::CGeneralEngineSettingsPage(CPropertySheetEx& sheet, CSettingsPageContext& context)
    : CSheetPropertyPage(sheet, kTemplateId, L"GENERAL_ENGINE_SETTINGS_PAGE", context.m_chain), m_context(context)
{
    Bind(
        wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnEngineChosen(); }, kEngineCombo);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseBook(); }, kBrowseButton);
    Bind(
        EVT_RECENT_CHOSEN,
        [this](wxCommandEvent&) {
            // Saving takes the path from m_bookPath and not from the combo, so a new way of
            // choosing a book must set it too.
            if (CRecentsComboBox* book = BookCombo()) m_bookPath = book->GetCurrentEntry();
        },
        kBookCombo);
}

wxComboBox* CGeneralEngineSettingsPage::EngineCombo() const
{
    return dynamic_cast<wxComboBox*>(FindWindow(kEngineCombo));
}

CRecentsComboBox* CGeneralEngineSettingsPage::BookCombo() const
{
    return dynamic_cast<CRecentsComboBox*>(FindWindow(kBookCombo));
}

void CGeneralEngineSettingsPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    bindings.Bind(kBookCombo, [this](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        // The recent books are the program's: the combo writes them there
        // when it goes, whatever the sheet's answer.
        return new CRecentsComboBox(&parent, item.m_id, *m_context.m_program, kBookRecentsKey, kBookRecentsCount,
                                    rect.GetPosition(), rect.GetSize());
    });
    bindings.Bind(kBrowseButton, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        // wxBU_EXACTFIT keeps the best size close to the label; OnInitDialog may widen the button
        // to that size.
        return new CAutoBoldButton(&parent, item.m_id, wxString(item.m_text), rect.GetPosition(), rect.GetSize(),
                                   wxBU_EXACTFIT);
    });
}

bool CGeneralEngineSettingsPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (int id : {kEngineCombo, kBookModeCombo, kHashCombo, kBookCombo})
        if (auto* combo = FindControl<wxComboBox>(*this, id)) SetLargeFont(*combo);
    SnapChildWindowsToGrid(ControlArea());
    // The toolkit draws a combo's arrow and a button's padding wider than the
    // template's narrow hash combo and ".." button leave room for.
    for (int id : {kHashCombo, kBrowseButton})
        if (wxWindow* control = FindWindow(id)) {
            // The width can grow but not shrink, and the height is kept: a control 40 wide with a
            // best width of 52 becomes 52, one 60 wide stays 60.
            const wxSize best = control->GetBestSize();
            control->SetSize(std::max(control->GetSize().x, best.x), control->GetSize().y);
        }
    CreateToolBar(221, 0);
    // Comes after the widening, because the book combo is stretched up to the button and needs its
    // final size.
    LayOut();
    return true;
}

bool CGeneralEngineSettingsPage::DoDataExchange(bool save)
{
    wxComboBox* engine = EngineCombo();
    auto* hash = FindControl<wxComboBox>(*this, kHashCombo);
    auto* bookMode = FindControl<wxComboBox>(*this, kBookModeCombo);
    CRecentsComboBox* book = BookCombo();
    // Without one of these three combos nothing is loaded or saved, and the exchange still counts
    // as done. The book combo may be missing; it is checked where it is used.
    if (engine == nullptr || hash == nullptr || bookMode == nullptr) return true;
    CSettingsStore& working = m_context.m_working;
    CGeneralEngineSettings settings;
    if (save) {
        settings.m_coach = IsChecked(*this, kCoachBox);
        settings.m_ponder = IsChecked(*this, kPonderBox);
        // With nothing selected the name stays at its initial value, and the path below is looked
        // up for that.
        if (engine->GetSelection() != wxNOT_FOUND) settings.m_engineName = engine->GetStringSelection().ToStdWstring();
        settings.m_bookMode = static_cast<int>(GetComboSelectedData(*bookMode));
        settings.m_hash = GetComboTextAsInt(*hash);
        settings.m_bookPath = m_bookPath;
        settings.Save(working, GetEnginePath(settings.m_engineName, m_context.m_registry));
        if (book != nullptr) {
            // The recent books also go into the working store, under the key the combo itself uses
            // in the program's store.
            const auto blob = SaveStringListToBlob(book->List().Entries());
            working.SetBlob(kBookRecentsKey, blob.data(), blob.size());
        }
        return true;
    }
    // The installed engines are read at the first load; later loads reuse the list and change the
    // selection alone.
    if (!m_listsFilled) {
        m_listsFilled = true;
        GetInstalledEngineNames(m_engineNames, m_context.m_registry);
        engine->Clear();
        FillComboFromStringArray(*engine, m_engineNames);
        m_bookModeItems = BookModeItems();
        FillCombo(*bookMode, m_bookModeItems);
        hash->Clear();
        FillComboFromStringArray(*hash, HashSizeTexts());
    }
    settings.Load(working);
    SetChecked(*this, kCoachBox, settings.m_coach);
    SetChecked(*this, kPonderBox, settings.m_ponder);
    SelectComboExactString(*engine, settings.m_engineName);
    // Loading selects by position while saving reads the number from the text, so HashSizeIndex
    // must follow the order of HashSizeTexts.
    hash->SetSelection(HashSizeIndex(settings.m_hash));
    m_bookPath = settings.m_bookPath;
    // An empty path isn't passed on, so the combo keeps the text it has while m_bookPath is empty.
    if (book != nullptr && !m_bookPath.empty()) book->SetText(m_bookPath);
    SelectComboData(*bookMode, m_bookModeItems, settings.m_bookMode);
    return true;
}

void CGeneralEngineSettingsPage::OnEngineChosen()
{
    // Stored first, so that the working store holds the new engine's name and path by the time the
    // context is told.
    DoDataExchange(true);
    if (wxComboBox* engine = EngineCombo()) m_context.EngineChosen(engine->GetStringSelection().ToStdWstring());
}

void CGeneralEngineSettingsPage::BrowseBook()
{
    std::wstring path;
    // When no file is chosen, both the path and the combo stay as they were.
    if (!ChooseOpeningBookFile(this, path, *m_context.m_program, m_context.m_chain)) return;
    m_bookPath = path;
    if (CRecentsComboBox* book = BookCombo()) book->SetText(path);
}

void CGeneralEngineSettingsPage::LayOut()
{
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (int id : {kEngineCombo, kBookModeCombo})
        if (auto* combo = FindControl<wxComboBox>(*this, id)) StretchToParentRightWithMargin(*combo);
    wxWindow* browse = FindWindow(kBrowseButton);
    if (browse == nullptr) return;
    // The gaps grow with the screen's resolution, multiplied before the whole-number division so
    // little is lost. At 96 dpi this one is 102 * 8 / 96 = 8 and the gap to the combo 108 * 4 / 96
    // = 4; at 144 dpi they are 12 and 6. The button is placed before the combo is stretched to it.
    AttachToParentEdges(*browse, false, true, false, (ScreenDpiX() + 6) * 8 / 96);
    if (wxWindow* book = FindWindow(kBookCombo)) StretchRightToWindowLeft(*book, *browse, (ScreenDpiX() + 12) * 4 / 96);
}

} // namespace talvorn
