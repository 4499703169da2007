#pragma once
// The notation pane: the moves of the frame's game as flowing text items
// (CNotationModel), with the pictures drawn here, the "Comment..." command
// and the comment context menu (owned by the pane, so its commands reach the
// pane's own before the frame's, with or without the focus).

#include "platform/Resource.h"
#include "platform/ResourceReaders.h"
#include "views/NotationModel.h"
#include "views/ui/TextItemCtrl.h"

#include <wx/bitmap.h>

#include <functional>
#include <vector>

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
    void FollowGame(CGameNotifier* notifier) override;
    void SetSheetPrompt(INotationSheetPrompt* prompt) { m_notation->SetSheetPrompt(prompt); }
    void SetDiagramMaker(DiagramMaker maker) { m_diagramMaker = std::move(maker); }
    // Where the context menu's commands go after this pane's own (the
    // frame's command route).
    void SetContextMenuTarget(CCmdTarget* target) { m_menuRoute.m_next = target; }

    CCmdTarget* CommandTarget() override { return &m_commands; }

    // The context menu's items: the comment menu with its symbol submenus
    // filled from the symbol table.
    static std::vector<CMenuItemData> CommentMenuItems(const CResourceChain& chain = CResourceChain::Program());

private:
    std::shared_ptr<const CTextItemImage> MarksPicture() override;
    std::shared_ptr<const CTextItemImage> MedalStrip(uint32_t medals) override;
    std::shared_ptr<const CTextItemImage> Diagram(const CPosition& position) override;
    void OnContextMenu(wxContextMenuEvent& event);

    CNotationModel* m_notation = nullptr;
    // The pane's commands first, then the frame's.
    class CMenuRoute : public CCmdTarget {
    public:
        bool OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe = false) override
        {
            return m_own->OnCmdMsg(id, code, ui, probe) || (m_next && m_next->OnCmdMsg(id, code, ui, probe));
        }
        CCmdTarget* m_own = nullptr;
        CCmdTarget* m_next = nullptr;
    };

    CCmdTarget m_commands;
    CMenuRoute m_menuRoute;
    DiagramMaker m_diagramMaker;
};

// The plain diagram: light and dark squares with the pieces' letters.
wxBitmap DrawLetterDiagram(const CPosition& position, int squareSize);

} // namespace talvorn
