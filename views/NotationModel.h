#pragma once
// The notation of a game as text items: it builds the items of the game,
// keeps them in step with the game's changes (replacing only the items that
// differ from a full build), turns taps into navigation, and exchanges a
// move's annotations with the annotation sheet.

#include "core/chess/AnnotationList.h"
#include "core/chess/GameListeners.h"
#include "core/chess/MoveTextFormatter.h"
#include "platform/Subscription.h"
#include "views/NotationItems.h"
#include "views/TextItemModel.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace talvorn {

class CGameNotifier;

class CNotationAnswerListener {
public:
    virtual void OnAnswerClicked(CGame* game, CMoveLine* line, int ply, int answer) = 0;

protected:
    ~CNotationAnswerListener() = default;
};

enum class NotationSheetPage { Default, TextBefore, TextAfter, Medals };

// What the annotation sheet is opened with.
struct CNotationSheetRequest {
    CAnnotationList m_annotations; // a copy of the move's list
    bool m_blackMove = false;
    std::wstring m_textBefore;
    std::wstring m_textAfter;
    std::array<int, 3> m_symbols{}; // prefix (with the text before), move and position (with the text after)
    uint32_t m_medals = 0;
    NotationSheetPage m_page = NotationSheetPage::Default;
    bool m_symbolsDisabled = false; // at a line's start
};

// The annotation sheet: the move's new annotation list when confirmed.
class INotationSheetPrompt {
public:
    virtual std::optional<CAnnotationList> ShowSheet(const CNotationSheetRequest& request) = 0;

protected:
    ~INotationSheetPrompt() = default;
};

class CNotationModel : public CTextItemModel,
                       public CGamePathListener,
                       public CGameTreeListener,
                       public CGameChangeListener,
                       public CGameAnnotationListener,
                       public CGameResultListener {
public:
    CNotationModel(ITextMeasurer& measurer, ITextItemHost& host, INotationPictures* pictures);
    ~CNotationModel() override;

    // Follows the notifier's game (null: none) and builds its items.
    void SetGame(CGameNotifier* notifier);
    CGame* GetGame() const { return m_game; }

    void SetVariationIndent(int pixels) { m_options.m_variationIndent = pixels; }
    void SetAnnotationItemsNavigate(bool on) { m_annotationItemsNavigate = on; }
    bool GetAnnotationItemsNavigate() const { return m_annotationItemsNavigate; }
    // Diagrams as pictures (the big notation); rebuilds when it changes.
    void SetDiagramsAsPictures(bool on);
    bool GetDiagramsAsPictures() const { return m_options.m_diagramsAsPictures; }
    void SetSheetPrompt(INotationSheetPrompt* prompt) { m_sheetPrompt = prompt; }
    void AddAnswerListener(CNotationAnswerListener* listener);
    void RemoveAnswerListener(CNotationAnswerListener* listener);
    CMoveTextFormatter& Formatter() { return m_formatter; }

    // Deletes every item and builds them all again.
    void Rebuild();
    // Brings the items to what a full build gives, replacing only the run
    // that differs.
    void Update();
    // Selects the current move's item (none at a line's start).
    void SelectCurrentMove();
    // Opens the annotation sheet on the current move ("Comment...").
    void EditAnnotations(NotationSheetPage page = NotationSheetPage::Default);

    // Game listeners.
    void OnPathChanged(CGame& game) override;
    void OnTreeChanged(CGame& game, CMoveNode& currentMove, int kind, int variation, bool unchanged) override;
    void OnGameChanged(CGame& game) override;
    void OnAnnotationChanged(CGame& game, CMoveNode& currentMove) override;
    void OnResultChanged(CGame& game) override;

protected:
    bool CanSelectItem(uintptr_t line, uintptr_t kindPly) override;
    void OnSelChanged() override;
    void OnItemDblClk(int index, const CTextItem& item) override;

private:
    class CPictureCache;

    std::vector<CNotationItem> BuildItems();
    void InsertItems(int at, const std::vector<CNotationItem>& items, size_t first, size_t count);
    int FindMoveItem(const CMoveLine* line, int ply) const;
    bool IsCurrentMoveItem(const CTextItem& item) const;
    bool HoldsLine(const CMoveLine* line) const;

    CGame* m_game = nullptr;
    CSubscription m_subscription;
    CMoveTextFormatter m_formatter;
    std::unique_ptr<CPictureCache> m_pictures;
    CNotationBuildOptions m_options;
    bool m_annotationItemsNavigate = true;
    INotationSheetPrompt* m_sheetPrompt = nullptr;
    std::vector<CNotationAnswerListener*> m_answerListeners;
};

} // namespace talvorn
