#pragma once
// The menu commands whose dialogs the walks over every dialog open: every
// item of the frame's menus but those whose work is not a dialog of the
// program (leaving, the network, the help viewer, copying to the clipboard,
// which the display shares with the other suites running beside these).

#include "platform/CommandTable.h"
#include "platform/ui/CommandIds.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <vector>

namespace talvorn::testing {

inline bool IsSkippedCommand(unsigned command)
{
    switch (command) {
    case ID_EDIT_COPY:
    case ID_COPY_POSITION:
    case ID_APP_EXIT:
    case ID_UPDATE_PROGRAM:
    case ID_ONLINE_DATABASE:
    case ID_ONLINE_BOOK:
    case ID_HELP_CONTENTS: return true;
    default: return false;
    }
}

inline void CollectCommands(wxMenu& menu, std::vector<int>& ids)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu())
            CollectCommands(*item->GetSubMenu(), ids);
        else if (!item->IsSeparator())
            ids.push_back(item->GetId());
    }
}

// The wx ids of the frame's menu commands that open the program's dialogs.
inline std::vector<int> DialogMenuCommands(wxFrame& frame)
{
    std::vector<int> all;
    if (wxMenuBar* bar = frame.GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            CollectCommands(*bar->GetMenu(i), all);
    std::vector<int> ids;
    for (const int id : all)
        if (!IsSkippedCommand(CommandFromWxId(id))) ids.push_back(id);
    return ids;
}

} // namespace talvorn::testing
