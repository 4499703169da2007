#pragma once
// The annotation sheet of one move: "Before Move" (prefix symbol and the
// comment before the move; template 196), "After Move" (move and position
// symbols and the comment after it; template 197) and the medals page in its
// comment variant. It edits a CCommentsForm loaded from the request the
// notation opens it with; Ask() gives the move's new annotation list after
// OK. The page shown last is remembered under "CommentsSheet:ActivePage".

#include "dialogs/CommentsForm.h"
#include "core/util/SettingsStore.h"
#include "views/NotationModel.h"
#include "views/ui/MedalsPage.h"
#include "widgets/ui/PropertySheetEx.h"
#include "widgets/ui/SheetPropertyPage.h"

#include <optional>

namespace talvorn {

class CCommentsSheet;

// What both comment pages share: the symbol lists, the comment field and the
// toolbar with "Remove Move Annotation".
class CCommentPage : public CSheetPropertyPage {
public:
    // The page's state as its controls show it, else as the form holds it.
    CCommentPageState CurrentState() const;
    // Shows the form's values in the controls.
    void ShowValues() { DoDataExchange(false); }

protected:
    CCommentPage(CCommentsSheet& sheet, uint32_t templateId, uint16_t commentId, std::vector<uint16_t> symbolIds,
                 const CResourceChain& chain);

    void BindControls(CControlBindings& bindings) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    void OnFirstActivate() override;

    // The codes of each list and the form's fields they edit.
    virtual std::span<const int> GlyphCodes(size_t list) const = 0;
    virtual int& Symbol(size_t list) const = 0;
    virtual std::wstring& Comment() const = 0;

    CCommentsForm& m_form;

private:
    void LayOut() override;

    uint16_t m_commentId;
    std::vector<uint16_t> m_symbolIds;
    bool m_listsFilled = false;
};

class CPreCommentPage : public CCommentPage {
public:
    static constexpr uint32_t kTemplateId = 196;
    CPreCommentPage(CCommentsSheet& sheet, const CResourceChain& chain);

protected:
    std::span<const int> GlyphCodes(size_t) const override { return PrefixGlyphCodes(); }
    int& Symbol(size_t) const override { return m_form.m_prefix; }
    std::wstring& Comment() const override { return m_form.m_preComment; }
};

class CPostCommentPage : public CCommentPage {
public:
    static constexpr uint32_t kTemplateId = 197;
    CPostCommentPage(CCommentsSheet& sheet, const CResourceChain& chain);

protected:
    std::span<const int> GlyphCodes(size_t list) const override
    {
        return list == 0 ? MoveGlyphCodes() : PositionGlyphCodes();
    }
    int& Symbol(size_t list) const override { return list == 0 ? m_form.m_moveSymbol : m_form.m_positionSymbol; }
    std::wstring& Comment() const override { return m_form.m_postComment; }
};

// The medals page with the comment pages' title and toolbar.
class CCommentMedalsPage : public CMedalsPage {
public:
    CCommentMedalsPage(CPropertySheetEx& sheet, const CResourceChain& chain) : CMedalsPage(sheet, chain) { }

protected:
    void SetSearchHeaderTitle(CDialogHeader& header) override;
    void CreatePageToolBar() override;
};

class CCommentsSheet : public CPropertySheetEx {
public:
    // The request's annotations choose the page shown first.
    CCommentsSheet(wxWindow* parent, CSettingsStore& settings, const CNotationSheetRequest& request,
                   const CResourceChain& chain = CResourceChain::Program());
    ~CCommentsSheet() override;

    // Runs the sheet; the move's new annotation list after OK, none after
    // Cancel.
    std::optional<CAnnotationList> Ask();

    CCommentsForm& Form() { return m_form; }
    CPreCommentPage& PrePage() { return *m_pagePre; }
    CPostCommentPage& PostPage() { return *m_pagePost; }
    CCommentMedalsPage& MedalsPage() { return *m_pageMedals; }

private:
    CAnnotationList BuildAnnotations();
    void RemoveMoveAnnotation();
    bool HasMoveAnnotation() const;

    CSettingsStore& m_settings;
    CCommentsForm m_form;
    int m_rememberedPage = 0;
    // The sheet's book owns the pages' windows.
    CPreCommentPage* m_pagePre = nullptr;
    CPostCommentPage* m_pagePost = nullptr;
    CCommentMedalsPage* m_pageMedals = nullptr;
};

// The notation's annotation sheet, run modally on the move it asks for.
class CCommentsSheetPrompt : public INotationSheetPrompt {
public:
    CCommentsSheetPrompt(wxWindow* parent, CSettingsStore& settings,
                         const CResourceChain& chain = CResourceChain::Program())
        : m_parent(parent), m_settings(settings), m_chain(chain)
    { }
    std::optional<CAnnotationList> ShowSheet(const CNotationSheetRequest& request) override;

private:
    wxWindow* m_parent;
    CSettingsStore& m_settings;
    const CResourceChain& m_chain;
};

} // namespace talvorn
