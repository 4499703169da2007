/*
 * Edits the symbols, comments and medals of one move in a sheet of three pages. The two comment
 * pages hold a reference to the sheet's one form: DoDataExchange moves values between it and their
 * controls, while the medals stay in their own page until BuildAnnotations collects them. A page's
 * controls may not be made yet, so code that needs the present values asks IsMade first and falls
 * back on the form. The form is loaded in the sheet's constructor, before a page is shown.
 */
#include "dialogs/ui/CommentsSheet.h"

#include "dialogs/SheetActivePage.h"
#include "dialogs/ui/DataDialogControls.h"
#include "views/ui/FigurineRichEdit.h"
#include "widgets/ui/FigurineText.h"
#include "widgets/ui/GlyphCombo.h"
#include "widgets/ui/LayoutHelpers.h"
#include "widgets/ui/ModalAnswer.h"
#include "core/util/StringTable.h"
#include "platform/CommandTable.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CommandIds.h"

namespace talvorn {

namespace {

constexpr unsigned kStringSheetCaption = 118;
constexpr unsigned kStringCommentTitle = 548;
constexpr uint32_t kCommentToolBar = 137;
constexpr uint32_t kCommentToolBarImage = 446;
// The figurine font the program loads at start-up.

} // namespace

// The page keeps a reference to the sheet's form, not a copy, so it must not outlive the sheet.
// The order of symbolIds counts: an id's index is the list number given to GlyphCodes and Symbol.
CCommentPage::CCommentPage(CCommentsSheet& sheet, uint32_t templateId, uint16_t commentId,
                           std::vector<uint16_t> symbolIds, const CResourceChain& chain)
    : CSheetPropertyPage(sheet, templateId, L"COMMENT_PAGE", chain), m_form(sheet.Form()), m_commentId(commentId),
      m_symbolIds(std::move(symbolIds))
{
    // A command from a window that is gone is dropped before the page's own
    // handling (bound last, so asked first).
    const auto dropInvalid = [](wxCommandEvent& event) {
        if (IsInvalidCommandWindow(CommandFromWxId(event.GetId()), dynamic_cast<wxWindow*>(event.GetEventObject())))
            return;
        // Without Skip a command from a living window would end here and not reach the page's own
        // handlers.
        event.Skip();
    };
    Bind(wxEVT_TOOL, dropInvalid);
    Bind(wxEVT_MENU, dropInvalid);
}

void CCommentPage::BindControls(CControlBindings& bindings)
{
    CSheetPropertyPage::BindControls(bindings);
    bindings.Bind(m_commentId, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
        return new CFigurineRichEdit(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
    });
    // The symbol fields of the template become glyph lists; DoDataExchange and CurrentState find
    // them again by id and cast to this class.
    for (uint16_t id : m_symbolIds)
        bindings.Bind(id, [](wxWindow& parent, const CDialogItemTemplate& item, const wxRect& rect) {
            return new CGlyphCombo(&parent, item.m_id, rect.GetPosition(), rect.GetSize());
        });
}

bool CCommentPage::OnInitDialog()
{
    CSheetPropertyPage::OnInitDialog();
    for (uint16_t id : m_symbolIds)
        if (wxWindow* list = FindWindow(id)) SetLargeFont(*list);
    if (auto* comment = dynamic_cast<CFigurineRichEdit*>(FindWindow(m_commentId))) {
        SetLargeFont(*comment);
        // Figurines in the comment show in the figurine font at the field's size.
        wxFont figurine = comment->GetFont();
        // If the face cannot be set, the comment keeps the figurine font it had.
        if (figurine.SetFaceName(kFigurineFaceName)) comment->SetFigurineFont(figurine);
    }
    SnapChildWindowsToGrid(ControlArea());
    CreateToolBar(kCommentToolBar, kCommentToolBarImage);
    LayOut();
    return true;
}

bool CCommentPage::DoDataExchange(bool save)
{
    auto* comment = dynamic_cast<CFigurineRichEdit*>(FindWindow(m_commentId));
    if (save) {
        for (size_t i = 0; i < m_symbolIds.size(); ++i)
            if (auto* list = dynamic_cast<CGlyphCombo*>(FindWindow(m_symbolIds[i]))) {
                const int chosen = list->GetSelectedGlyph();
                // No selection gives a negative index or code, which is stored as 0, no symbol.
                // GlyphStored also takes the form's side, so the stored code may differ from the
                // one shown; GlyphShown turns it back when the lists are filled.
                Symbol(i) = GlyphStored(chosen > 0 ? chosen : 0, m_form.m_side);
            }
        if (comment != nullptr) Comment() = comment->GetCommentText();
        return true;
    }
    // The lists get their codes once, at the first load. ShowValues loads again later, and without
    // the flag it would add the same glyphs a second time.
    if (!m_listsFilled) {
        m_listsFilled = true;
        for (size_t i = 0; i < m_symbolIds.size(); ++i)
            if (auto* list = dynamic_cast<CGlyphCombo*>(FindWindow(m_symbolIds[i]))) {
                for (int code : GlyphCodes(i))
                    list->AddGlyph(code);
                // At a line's start there is no move to give symbols.
                if (m_form.m_symbolsDisabled) list->Disable();
            }
    }
    for (size_t i = 0; i < m_symbolIds.size(); ++i)
        if (auto* list = dynamic_cast<CGlyphCombo*>(FindWindow(m_symbolIds[i])))
            // A stored code the list lacks is added, so it survives the sheet.
            if (list->SelectOrAddGlyph(GlyphShown(Symbol(i))) == 0 && !list->SelectGlyph(GlyphShown(Symbol(i))))
                list->SetSelection(wxNOT_FOUND);
    if (comment != nullptr) comment->SetCommentText(Comment());
    return true;
}

CCommentPageState CCommentPage::CurrentState() const
{
    CCommentPageState state;
    // A page that was not opened has no controls to ask, and the form still holds what was loaded
    // or cleared.
    if (!IsMade()) {
        state.m_comment = Comment();
        for (size_t i = 0; i < m_symbolIds.size() && i < 2; ++i)
            state.m_symbols[i] = Symbol(i);
        return state;
    }
    if (auto* comment = dynamic_cast<CFigurineRichEdit*>(FindWindow(m_commentId)))
        state.m_comment = comment->GetCommentText();
    // The state has room for two symbols, hence the bound of 2. A page with one list leaves the
    // second at its initial value.
    for (size_t i = 0; i < m_symbolIds.size() && i < 2; ++i)
        if (auto* list = dynamic_cast<CGlyphCombo*>(FindWindow(m_symbolIds[i])))
            state.m_symbols[i] = std::max(0, list->GetSelectedGlyph());
    return state;
}

void CCommentPage::OnFirstActivate()
{
    if (wxWindow* comment = FindWindow(m_commentId)) comment->SetFocus();
}

void CCommentPage::LayOut()
{
    if (!IsMade() || !IsLaidOutOnScreen(*this)) return;
    if (CDialogHeader* header = GetHeader()) StretchToParentRight(*header, 0);
    for (uint16_t id : m_symbolIds)
        if (wxWindow* list = FindWindow(id)) StretchToParentRightWithMargin(*list);
    if (wxWindow* comment = FindWindow(m_commentId)) {
        StretchToParentRightBottom(*comment, ScaleX(8), ScaleY(8));
        // In a low sheet the field keeps a usable height instead of shrinking to nothing; this
        // must come after the stretch, which sets the height from the parent.
        KeepAtLeastHigh(*comment, ScaleY(64));
    }
}

CPreCommentPage::CPreCommentPage(CCommentsSheet& sheet, const CResourceChain& chain)
    : CCommentPage(sheet, kTemplateId, 1122, {1112}, chain)
{ }

// Two lists: 1113 is list 0 and edits the move symbol, 1114 is list 1 and edits the position
// symbol.
CPostCommentPage::CPostCommentPage(CCommentsSheet& sheet, const CResourceChain& chain)
    : CCommentPage(sheet, kTemplateId, 1111, {1113, 1114}, chain)
{ }

void CCommentMedalsPage::SetSearchHeaderTitle(CDialogHeader& search)
{
    // The comment pages' title; the filter's "Search Criteria" strip has no
    // place here.
    if (CDialogHeader* title = GetHeader()) title->SetLabel(wxString(LoadResourceString(kStringCommentTitle)));
    search.Hide();
}

void CCommentMedalsPage::CreatePageToolBar() { CreateToolBar(kCommentToolBar, kCommentToolBarImage); }

CCommentsSheet::CCommentsSheet(wxWindow* parent, CSettingsStore& settings, const CNotationSheetRequest& request,
                               const CResourceChain& chain)
    : CPropertySheetEx(parent, wxString(LoadResourceString(kStringSheetCaption))), m_settings(settings)
{
    // The pages take their reference to m_form here, before Load fills it; that works because they
    // read its values later, when their controls are loaded.
    m_pagePre = new CPreCommentPage(*this, chain);
    m_pagePost = new CPostCommentPage(*this, chain);
    m_pageMedals = new CCommentMedalsPage(*this, chain);
    AddPage(*m_pagePre, "Before Move");
    AddPage(*m_pagePost, "After Move");
    AddPage(*m_pageMedals, "Medals");
    m_rememberedPage = ReadActivePage(m_settings, kCommentsSheetPageKey, kCommentsPageCount);
    m_form.Load(request);
    m_pageMedals->SetMedals(request.m_medals);
    // The start page is chosen from the page the request asks for, the remembered one and whether
    // symbols are disabled, so the remembered page must be read first.
    SetStartPage(CommentsStartPage(request.m_page, m_rememberedPage, request.m_symbolsDisabled));
    OnCommand(ID_REMOVE_MOVE_ANNOTATION, [this](unsigned) { RemoveMoveAnnotation(); });
    OnUpdate(ID_REMOVE_MOVE_ANNOTATION, [this](CCmdUI& ui) { ui.Enable(HasMoveAnnotation()); });
}

// The page is remembered however the sheet was closed, Cancel included. The settings must
// therefore outlive the sheet.
CCommentsSheet::~CCommentsSheet() { WriteActivePage(m_settings, kCommentsSheetPageKey, GetActiveIndex()); }

std::optional<CAnnotationList> CCommentsSheet::Ask()
{
    return AskModal(*this, [this] { return BuildAnnotations(); });
}

CAnnotationList CCommentsSheet::BuildAnnotations()
{
    // The medals page does not write to the form itself, so its medals are fetched just before the
    // list is built.
    m_form.m_medals = m_pageMedals->GetMedals();
    return m_form.BuildAnnotations();
}

bool CCommentsSheet::HasMoveAnnotation() const
{
    return HasMoveAnnotationToRemove(m_pagePre->CurrentState(), m_pagePost->CurrentState(), m_pageMedals->GetMedals());
}

void CCommentsSheet::RemoveMoveAnnotation()
{
    m_form.Clear();
    // The form is cleared first, then shown in the pages already made; otherwise their controls
    // would write the old values back at the next save. A page not yet made reads the cleared form
    // when it opens.
    for (CCommentPage* page : {static_cast<CCommentPage*>(m_pagePre), static_cast<CCommentPage*>(m_pagePost)})
        if (page->IsMade()) page->ShowValues();
    m_pageMedals->SetMedals(0);
}

std::optional<CAnnotationList> CCommentsSheetPrompt::ShowSheet(const CNotationSheetRequest& request)
{
    // The temporary sheet lives until Ask has returned, and its destructor then stores the active
    // page.
    return CCommentsSheet(m_parent, m_settings, request, m_chain).Ask();
}

} // namespace talvorn
