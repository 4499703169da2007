#pragma once
// The menu commands whose dialogs the walk over every dialog opens: every
// item of the frame's menus but those whose work is not a dialog of the
// program (leaving, the network, the help viewer, copying to the clipboard,
// which the display shares with the other suites running beside it).

#include "platform/CommandTable.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/testing/GuiTest.h"
#include "widgets/ui/MessageBox.h"
#include "widgets/ui/PropertySheetEx.h"

#include <wx/bookctrl.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <chrono>
#include <functional>
#include <string>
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

// Every item of the menu and its submenus through wx's own update route (the
// one a menu takes when it opens), with the opening event the frame sees.
inline void OpenEveryMenu(wxFrame& frame, wxMenu& menu)
{
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, &menu);
    open.SetEventObject(&frame);
    frame.GetEventHandler()->ProcessEvent(open);
    menu.UpdateUI(&frame);
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->IsSubMenu()) OpenEveryMenu(frame, *item->GetSubMenu());
}

// The toolkit's own dialogs (files, colours, folders, its message boxes),
// which the walks only answer: the program's message box stands in for the
// toolkit's where that would not fit.
inline bool IsToolkitDialog(wxDialog& dialog)
{
    return (dynamic_cast<wxMessageDialogBase*>(&dialog) != nullptr &&
            dynamic_cast<CMessageBoxDialog*>(&dialog) == nullptr) ||
        dynamic_cast<wxFileDialogBase*>(&dialog) != nullptr || dynamic_cast<wxColourDialog*>(&dialog) != nullptr ||
        dynamic_cast<wxDirDialogBase*>(&dialog) != nullptr;
}

// Shows the dialog until the toolkit has placed and sized it on the screen,
// then checks it: each page of a sheet in turn (named "page N"), else the
// dialog itself (named "").
inline void CheckEachPage(wxDialog& dialog, const std::function<void(const std::string& page)>& check)
{
    dialog.Show();
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    auto* sheet = dynamic_cast<CPropertySheetEx*>(&dialog);
    if (sheet == nullptr) {
        check("");
        return;
    }
    for (int page = 0; page < static_cast<int>(sheet->GetBookCtrl()->GetPageCount()); ++page) {
        sheet->SetActivePage(page);
        PumpPending();
        check("page " + std::to_string(page));
    }
}

} // namespace talvorn::testing
