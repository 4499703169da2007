#pragma once
// The notation pane: the moves of the frame's game as flowing text items
// (CNotationModel), with the pictures drawn here, the "Comment..." command
// and the comment context menu.

#include "views/NotationModel.h"
#include "views/ui/TextItemCtrl.h"

#include <wx/bitmap.h>

#include <functional>

namespace talvorn {

class CGameNotifier;
class CPosition;

class CNotationWindow : public CTextItemCtrl, public INotationPictures {
public:
    // Draws a position for the big notation's diagrams, White at the bottom.
    using DiagramMaker = std::function<wxBitmap(const CPosition& position, int squareSize)>;

    CNotationWindow(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);
    ~CNotationWindow() override;

    CNotationModel& Notation() { return *m_notation; }
    // Follows the notifier's game; null detaches.
    void SetGame(CGameNotifier* notifier);
    void SetSheetPrompt(INotationSheetPrompt* prompt) { m_notation->SetSheetPrompt(prompt); }
    void SetDiagramMaker(DiagramMaker maker) { m_diagramMaker = std::move(maker); }
    // Where the context menu's commands go (the frame's game command target).
    void SetContextMenuTarget(CCmdTarget* target) { m_menuTarget = target; }

    CCmdTarget* CommandTarget() override { return &m_commands; }

private:
    std::shared_ptr<const CTextItemImage> MarksPicture() override;
    std::shared_ptr<const CTextItemImage> MedalStrip(uint32_t medals) override;
    std::shared_ptr<const CTextItemImage> Diagram(const CPosition& position) override;
    void OnContextMenu(wxContextMenuEvent& event);

    CNotationModel* m_notation = nullptr;
    CCmdTarget m_commands;
    CCmdTarget* m_menuTarget = nullptr;
    DiagramMaker m_diagramMaker;
};

// The plain diagram: light and dark squares with the pieces' letters.
wxBitmap DrawLetterDiagram(const CPosition& position, int squareSize);

} // namespace talvorn
