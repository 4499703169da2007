#include "app/shell/ChessFrame.h"
#include "app/shell/SetupPositionClipboard.h"

#include "dialogs/AccelSet.h"
#include "app/FrameSettings.h"
#include "app/HelpTopic.h"
#include "app/OpenedFileKind.h"
#include "app/shell/FrameCommandHost.h"
#include "app/shell/FrameDatabaseHost.h"
#include "app/shell/FramePaste.h"
#include "app/shell/FrameTextLinks.h"
#include "app/shell/MenuKeyboard.h"
#include "app/shell/ShownPaneFocus.h"
#include "dialogs/ui/HotKeyCustomizeDialog.h"
#include "widgets/ui/ContextMenu.h"
#include "widgets/ui/ImageButton.h"
#include "widgets/ui/ImageToolBar.h"
#include "widgets/ui/PaneWindow.h"
#include "widgets/ui/SimpleStatusBar.h"
#include "databases/books/BookNotifier.h"
#include "databases/online/OnlineSettings.h"
#include "databases/eco/EcoNames.h"
#include "engineplay/AIKernel.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"
#include "platform/ProgramFolder.h"
#include "platform/ResourceReaders.h"
#include "platform/ScreenMetrics.h"
#include "platform/ui/CmdRoutingWx.h"
#include "platform/ui/CommandIds.h"
#include "platform/ui/DcDraw.h"
#include "platform/ui/ResourcesWx.h"
#include "views/ui/BoardWnd.h"
#include "views/EngineNotifier.h"
#include "views/ui/EngineWnd.h"
#include "views/ui/GameHeaderStatic.h"
#include "views/ui/MediaWnd.h"
#include "views/ui/NotationWindow.h"
#include "dialogs/ui/PosEditorDialog.h"
#include "views/ui/SmartInfoPanel.h"
#include "views/ui/WinClock.h"
#include "dialogs/ui/ChessTextDialog.h"

#include <wx/accel.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/slider.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/textentry.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>

namespace talvorn {

namespace {

// The status bar's "Open: %s" of a file the frame was asked to open.
constexpr unsigned kStringOpeningFile = 1332;
// The command bar (0xE800) and status bar (0xE801) take ids of wx's own, which
// keeps window ids below 32767.

bool HasTopPopupNamed(const std::vector<CMenuItemData>& items, const wchar_t* name)
{
    return items.size() == 1 && items[0].IsPopup() && items[0].m_text == name;
}

} // namespace

bool CFrameCommandTarget::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool probe)
{
    if (!probe && IsCommandLockedByLesson(m_lessonState, id)) {
        if (code == CN_UPDATE_COMMAND_UI && ui != nullptr) ui->Enable(false);
        return true;
    }
    // The focused pane first, so one command (Copy) can mean what it means there.
    CCmdTarget* focused = m_focusedTarget ? m_focusedTarget() : nullptr;
    if (focused != nullptr && focused->OnCmdMsg(id, code, ui, probe)) return true;
    for (CCmdTarget* target : m_route)
        if (target != nullptr && target != focused && target->OnCmdMsg(id, code, ui, probe)) return true;
    return HandleOwn(id, code, ui, probe);
}

CChessFrame::CChessFrame(CSettingsStore& settings, const CResourceChain& chain, const CRegistry& registry,
                         const std::vector<CPaneRow>& panes, com::CComRuntime* runtime, CClipboardSnapshot* clipboard)
    : wxFrame(nullptr, wxID_ANY, wxString(ProgramTitle()), wxDefaultPosition, wxSize(ScaleX(480), ScaleY(640))),
      m_settings(settings), m_chain(chain),
      m_ownClipboard(clipboard == nullptr ? std::make_unique<CClipboardWatch>() : nullptr),
      m_clipboard(clipboard != nullptr ? clipboard : &m_ownClipboard->Snapshot()), m_registry(registry),
      m_runtime(runtime), m_messages(CMessageQueue::Main(), [this](CMessage& m) { OnMessage(m); }),
      m_timer(this, CActivationTimer::kTimerId),
      m_training(m_messages.GetHandle(), m_dialogs, GetWritableDataFolder() + L"/trn.stat"),
      m_announcer(m_messages.GetHandle())
{
    m_dataFolder = GetWritableDataFolder();
#ifdef __WXGTK__
    // Under a window manager the toolkit would first realise the window at a
    // two-pixel width while it waits for the decorations' size, and lay out
    // the toolbar and the lists in that width, each time with a toolkit
    // warning. The frame shows at once; its size is set again by the layout.
    m_deferShow = false;
#endif
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_gameCommands.SetGame(&m_game);
    m_gameCommands.SetMoveActionPrompt(&m_moveActionQuestion);
    m_gameCommands.SetSelectLinePrompt(&m_selectLineQuestion);
    m_gameCommands.SetBusyHook([](bool busy) {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    });
    m_bmpManager = std::make_unique<CBmpManager>();
    m_programDialogs = std::make_unique<CWxFrameDialogs>(this, m_settings, m_registry, m_chain);
    // The game controller and the book pane's sources exist before the views
    // they serve.
    m_controller = std::make_unique<CAIGameController>(m_messages.GetHandle(), m_dialogs, m_registry);
    m_bookNotifier = std::make_unique<CBookNotifier>(COnlineSettings::FromStore(m_settings));
    CreatePanes(panes);
    m_focusMark = MarkFocusedPane(*this);
    // The coach's boxes leave the board they speak of in view.
    m_dialogs.SetKeepVisible([this] {
        const wxWindow* board = GetPane(Pane::Board);
        return board != nullptr && board->IsShownOnScreen() ? board->GetScreenRect() : wxRect();
    });
    m_commands.m_focusedTarget = [this] { return FocusedPaneTarget(); };
    // The board is the default pane: its commands (flip, input options) work
    // from the menu and the keys wherever the focus is, after the game's own,
    // as they always did; focused, it is asked first like any pane.
    auto* board = PaneAs<CPaneWindow>(Pane::Board);
    auto* media = PaneAs<CMediaWnd>(Pane::Media);
    auto* book = PaneAs<CPaneWindow>(Pane::Book);
    m_commands.m_route = {&m_training,
                          m_controller.get(),
                          &m_gameCommands,
                          board != nullptr ? board->CommandTarget() : nullptr,
                          book != nullptr ? book->CommandTarget() : nullptr,
                          media != nullptr ? media->CommandTarget() : nullptr};
    m_sounds.m_findUserSide = [this](const CGame& game, int& side) { return m_controller->FindUserSide(game, side); };
    m_sounds.LoadSounds(GetProgramFolder() + L"/Sounds");
    // The engine pane's commands (its keys among them) work wherever the focus is.
    if (auto* engine = PaneAs<CEngineWnd>(Pane::Engine)) m_commands.m_route.push_back(engine->CommandTarget());
    AttachViews();
    // The new game the frame starts with.
    m_changes.MarkUnchanged(m_game);
    CreateCommandBars();
    SetFirstSize();
    BindCommands();
    BindFileCommands();
    BindUpdateCommand();
    BindStateKeeping();
    // The game, engine and training commands come after the panes.
    m_commandHost = std::make_unique<CFrameCommandHost>(*this);
    m_frameCommands = std::make_unique<CFrameCommands>(*m_commandHost, *m_controller, m_training, m_registry);
    m_commands.m_route.push_back(m_frameCommands.get());
    m_bookSourceSwitch = MakeBookSourceSwitch();
    m_frameCommands->SetBookSourceSwitch(m_bookSourceSwitch.get());
    m_navigationKeys = ParseAcceleratorResource(m_chain.Find(RT_ACCELERATOR, 400));
    ApplyAccelerators();
    Bind(wxEVT_CHAR_HOOK, &CChessFrame::OnCharHook, this);
    m_activation.m_startTimer = [this](unsigned, unsigned ms) { m_timer.StartOnce(static_cast<int>(ms)); };
    m_activation.m_killTimer = [this](unsigned) { m_timer.Stop(); };
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) {
        if (m_activation.OnTimer(static_cast<unsigned>(event.GetId()))) PauseActivity();
    });
    Bind(wxEVT_CLOSE_WINDOW, &CChessFrame::OnClose, this);
    Bind(wxEVT_SIZE, &CChessFrame::OnSize, this);
    Bind(wxEVT_MENU_OPEN, &CChessFrame::OnMenuOpen, this);
    FollowMenuBarKeys(*this);
    // The panes cover the frame, so the first paint may come to any of them.
    const auto notePaint = [this](wxPaintEvent& event) {
        event.Skip();
        if (!m_painted) {
            m_painted = true;
            if (m_onFirstPaint) m_onFirstPaint();
        }
    };
    Bind(wxEVT_PAINT, notePaint);
    for (wxWindow* pane : m_panes)
        if (pane != nullptr) pane->Bind(wxEVT_PAINT, notePaint);
    // A host pane's client area changes after the layout placed it (a scroll
    // bar shown, hidden or laid over the text): the button follows.
    for (wxWindow* pane : m_panes) {
        if (pane == nullptr || pane == GetPane(Pane::HeaderButton)) continue;
        pane->Bind(wxEVT_SIZE, [this, pane](wxSizeEvent& event) {
            event.Skip();
            if (m_headerButtonHost && GetPane(*m_headerButtonHost) == pane) PlaceHeaderButton();
        });
    }
    SetLayout(6);
}

void CChessFrame::SetFirstSize()
{
    // The layouts' design area of 480 x 640 inside the bars, or the area the
    // user left the window with; the window with its bars shrunk to the
    // screen's work area. The inner size is what is set and stored: the
    // decorations a window manager adds are not known yet, and are not the
    // window's to keep.
    const wxSize bars = GetSize() - GetClientSize();
    CSize stored{m_settings.GetInt(kFrameClientWidthKey, 0), m_settings.GetInt(kFrameClientHeightKey, 0)};
    if (stored.cx > 0 && stored.cy > 0)
        stored = {stored.cx + bars.x, stored.cy + bars.y};
    else
        stored = {m_settings.GetInt(kFrameWidthKey, 0), m_settings.GetInt(kFrameHeightKey, 0)};
    const CRect area = GetScreenInfo().m_workArea;
    const CSize size = FirstFrameSize({ScaleX(480) + bars.x, ScaleY(640) + bars.y}, stored, area);
    SetClientSize(std::max(1, size.cx - bars.x), std::max(1, size.cy - bars.y));
    // A window as large as the work area is handed to the window manager as
    // maximised, its least size leaving room for a title bar: only the
    // manager knows that bar's height, which would otherwise push the
    // window's foot (the status bar) off a small screen.
    const bool wholeArea = size.cx >= area.Width() && size.cy >= area.Height();
    const int titleRoom = wholeArea ? ScaleY(32) : 0;
    if (wholeArea) Maximize();
    // The layouts hold their panes down to the handheld's 240 x 320 pixels.
    SetMinClientSize(wxSize(std::max(1, std::min(240, area.Width() - bars.x)),
                            std::max(1, std::min(320, area.Height() - bars.y - titleRoom))));
}

CChessFrame::~CChessFrame()
{
    m_timer.Stop();
    m_keepTimer.Stop();
    m_keepSoonTimer.Stop();
    m_sessionEndTimer.Stop();
    m_keptFiles.Stop();
    // The views hold the game and the pictures of the members below.
    m_commands.m_route.clear();
    m_commands.m_focusedTarget = nullptr;
    // The followers leave the engine and the game while both exist; the
    // controller stops the engine while the board and the clock it drives
    // still exist.
    for (IDocumentFollower* follower : m_followers)
        follower->FollowEngine(nullptr);
    DetachGameViews();
    m_engineNotifier.reset();
    m_controller.reset();
    // The mark follows the focus no more while the panes go.
    m_focusMark.reset();
    DestroyChildren();
}

CCmdTarget* CChessFrame::FocusedPaneTarget() const
{
    // Up from the focused window to the pane holding it; the focus in
    // another top-level window (a dialog a pane opened) is no pane's.
    for (wxWindow* window = wxWindow::FindFocus(); window != nullptr && !window->IsTopLevel();
         window = window->GetParent()) {
        if (std::find(m_panes.begin(), m_panes.end(), window) == m_panes.end()) continue;
        auto* pane = dynamic_cast<CPaneWindow*>(window);
        return pane != nullptr ? pane->CommandTarget() : nullptr;
    }
    return nullptr;
}

void CChessFrame::AttachViews()
{
    m_controller->SetBoard(PaneAs<CBoardWnd>(Pane::Board));
    m_controller->SetClock(PaneAs<CWinClock>(Pane::Clock));
    m_controller->GetKernel().SetBookSource(&m_bookSource);
    // Until an engine is selected the user moves both colours.
    m_controller->GetKernel().SetEngineOn(false);
    // The views follow the game through its notifier, registered after the
    // game controller, in the frame's attach order.
    m_gameNotifier = std::make_unique<CGameNotifier>(m_game);
    m_engineNotifier = std::make_unique<CEngineNotifier>(m_controller->GetKernel());
    for (IDocumentFollower* follower : m_followers)
        follower->FollowEngine(m_engineNotifier.get());
    {
        // A missing or damaged table leaves the games' ECO texts as they are.
        wxBusyCursor wait;
        OpenInstalledEcoClassifier(m_ecoClassifier, GetProgramFolder());
    }
    AttachGameViews();
}

void CChessFrame::CreatePanes(const std::vector<CPaneRow>& rows)
{
    std::vector<std::pair<int, IDocumentFollower*>> followers = {{kControllerAttachOrder, &m_controllerFollower},
                                                                 {kFrameListenersAttachOrder, &m_listenersFollower}};
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        const auto replaced = [&](const CPaneRow& later) { return later.m_pane == row->m_pane; };
        if (std::any_of(std::next(row), rows.end(), replaced)) continue;
        wxWindow* window = row->m_make(*this, row->m_id);
        window->Hide();
        m_panes[static_cast<size_t>(row->m_pane)] = window;
        if (auto* follower = dynamic_cast<IDocumentFollower*>(window))
            followers.emplace_back(row->m_attachOrder, follower);
    }
    std::stable_sort(followers.begin(), followers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, follower] : followers)
        m_followers.push_back(follower);
}

void CChessFrame::CreateCommandBars()
{
    if (auto items = ParseMenuResource(m_chain.Find(RT_MENU, 128))) {
        // The menu is one popup "Menu" holding the menus; the menu bar shows them.
        const bool oneMenu = HasTopPopupNamed(*items, L"Menu");
        std::vector<CMenuItemData> top = oneMenu ? (*items)[0].m_items : *items;
        // A screen narrower than the menus side by side shows them as the
        // handheld did: under one "Menu".
        int barWidth = 0;
        for (const CMenuItemData& item : top) {
            wxString title(item.m_text);
            title.Replace("&", "");
            barWidth += GetTextExtent(title).x + ScaleX(20);
        }
        if (oneMenu && barWidth > GetScreenInfo().m_workArea.Width()) top = *items;
        auto* bar = new wxMenuBar;
        for (const CMenuItemData& item : top)
            if (item.IsPopup()) bar->Append(MakeWxMenu(item.m_items).release(), wxString(item.m_text));
        SetMenuBar(bar);
    } else {
        std::fprintf(stderr, "talvorn: menu resource 128 is missing; the frame has no menu\n");
    }
    CToolBarResource toolbar;
    if (ReadToolBarResource(m_chain, 128, toolbar)) {
        m_toolbar = new CImageToolBar(this, wxID_ANY, m_chain);
        // The main toolbar's tooltips are string list 132.
        if (m_toolbar->LoadToolBarImages(128, 440, 132)) {
            SetToolBar(m_toolbar);
        } else {
            m_toolbar->Destroy();
            m_toolbar = nullptr;
        }
    }
    // Without the resource extension library the start-up has said so once;
    // the frame then simply has no toolbar.
    if (m_toolbar == nullptr && m_chain.ModuleCount() > 1)
        std::fprintf(stderr, "talvorn: toolbar 128 is missing from the resource libraries; the frame has no toolbar\n");
}

void CChessFrame::SetupPosition()
{
    if (!CanReplaceGame()) return;
    CSetupPositionClipboard clipboard(*m_clipboard);
    const std::optional<PositionSetup> setup =
        CPosEditorDialog(this, *m_bmpManager, m_game.GetCurrentPosition().GetSetup(), &clipboard, m_chain).Ask();
    if (!setup) return;
    CGame game{CPosition(*setup)};
    m_controller->UpdateGameHeader(game);
    SetGame(game, true, true);
}

void CChessFrame::BindCommands()
{
    for (unsigned command : {ID_BIG_BOARD, ID_BIG_NOTATION, ID_NOTATION_ENGINE, ID_ENGINE_NOTATION, ID_MEDIA_LAYOUT,
                             ID_SWAP_WINDOW, ID_HEADER_BUTTON})
        m_commands.OnCommand(command, [this](unsigned id) { RunLayoutCommand(id); });
    m_commands.OnUpdate(ID_SWAP_WINDOW, [this](CCmdUI& ui) { ui.SetCheck(IsSwapWindowPressed(m_layout) ? 1 : 0); });
    m_commands.OnCommand(ID_APP_EXIT, [this](unsigned) { Close(); });
    m_commands.OnCommand(ID_TEXT_DOCUMENT, [this](unsigned) { ShowTextDocument(std::wstring()); });
    m_commands.OnCommand(ID_SETUP_POSITION, [this](unsigned) { SetupPosition(); });
    m_commands.OnCommand(ID_OPTIONS, [this](unsigned) { ShowOptions(); });
    // Tools > Customize...: the key assignments; their OK stores the set,
    // which then becomes the frame's accelerators.
    m_commands.OnCommand(ID_CUSTOMIZE, [this](unsigned) {
        if (CHotKeyCustomizeDialog(this, m_settings, m_chain).Ask()) ApplyAccelerators();
    });
    // Also the header line's double click.
    m_commands.OnCommand(ID_GAME_DATA, [this](unsigned) { EditGameData(); });
    BindCommandRange(*this, m_commands, 1, kLastMappedWxId);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_commands.ExecuteCommand(ID_HEADER_BUTTON); }, ID_HEADER_BUTTON);
    Bind(wxEVT_HELP, [this](wxHelpEvent&) { ShowHelp(HelpTopicForLayout(m_layout, IsOnlineBookCurrent())); });
}

void CChessFrame::EditGameData()
{
    if (const std::optional<CGameHeader> header = FrameDialogs().EditGameData(m_game.GetHeader()))
        m_game.SetHeader(*header);
}

void CChessFrame::ApplyAccelerators()
{
    // "ChessFrame:AllKeys" stays in the settings: the desktop hands every key
    // to the program anyway. The user's set ("ChessFrame:AccelSet"), else the
    // default set 128, becomes the frame's table; no shortcut, no table.
    AccelList set;
    LoadAccelSet(m_settings, m_chain, set);
    m_shortcuts = set;
    if (wxMenuBar* bar = GetMenuBar())
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            ShowShortcutsInMenu(*bar->GetMenu(i), set);
    // Character keys are matched in OnCharHook by the character typed (a
    // "+" needs Shift on most keyboards, the keypad has its own): a wx
    // accelerator compares the key and Shift instead.
    std::erase_if(set, [](const CAcceleratorRecord& record) { return !(record.m_flags & FVIRTKEY); });
    const std::vector<wxAcceleratorEntry> entries = MakeAcceleratorEntries(set);
    SetAcceleratorTable(entries.empty() ? wxNullAcceleratorTable
                                        : wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}

namespace {

// The character a key types; the keypad's plus and minus are "+" and "-".
// A key-down event names its key unshifted ("=" for the "+" typed with
// Shift); the raw key code is GTK's key symbol, which for a Latin-1
// character is that character.
wchar_t TypedCharacter(const wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_NUMPAD_ADD: return L'+';
    case WXK_NUMPAD_SUBTRACT: return L'-';
    default: break;
    }
    const wxUint32 raw = event.GetRawKeyCode();
    if (raw >= 0x20 && raw <= 0xFF) return static_cast<wchar_t>(raw);
    const wxChar typed = event.GetUnicodeKey();
    return typed == WXK_NONE ? 0 : static_cast<wchar_t>(typed);
}

// Typing into an editable text keeps its characters.
bool IsFocusInTextEntry()
{
    const auto* entry = dynamic_cast<wxTextEntry*>(wxWindow::FindFocus());
    return entry != nullptr && entry->IsEditable();
}

} // namespace

void CChessFrame::OnCharHook(wxKeyEvent& event)
{
    if (TakeMenuBarKey(*this, event)) return;
    // Space and Return press the picture button that has the focus, before
    // the frame's shortcuts (Move!) would take them.
    if (auto* button = dynamic_cast<CImageButton*>(wxWindow::FindFocus());
        button != nullptr && CImageButton::PressesButton(event)) {
        button->SendClick();
        return;
    }
    // The navigation keys of table 400 go before the user's shortcuts, except
    // in the book pane, whose list moves with them, and on a slider (the
    // media pane's), which moves with the arrow and page keys.
    if (!IsFocusInBookPane() && dynamic_cast<wxSlider*>(wxWindow::FindFocus()) == nullptr) {
        const unsigned key =
            VirtualKeyFromWxKey(event.GetKeyCode() == WXK_NUMPAD_ENTER ? WXK_RETURN : event.GetKeyCode());
        uint8_t modifiers = 0;
        if (event.ShiftDown()) modifiers |= FSHIFT;
        if (event.ControlDown()) modifiers |= FCONTROL;
        if (event.AltDown()) modifiers |= FALT;
        for (const CAcceleratorRecord& record : m_navigationKeys) {
            if (!(record.m_flags & FVIRTKEY) || record.m_key != key || key == 0 ||
                (record.m_flags & (FSHIFT | FCONTROL | FALT)) != modifiers)
                continue;
            m_commands.ExecuteCommand(record.m_command);
            return;
        }
    }
    if (!IsFocusInTextEntry()) {
        if (const unsigned command =
                FindCharacterCommand(m_shortcuts, TypedCharacter(event), event.ControlDown(), event.AltDown())) {
            m_commands.ExecuteCommand(command);
            return;
        }
    }
    event.Skip();
}

ScreenShape CChessFrame::CurrentShape() const
{
    const wxSize area = GetClientSize();
    return ClassifyScreen(IsSquareScreen(), area.x, area.y);
}

int CChessFrame::NotationColumnWidth() const
{
    const auto* notation = PaneAs<CNotationWindow>(Pane::Notation);
    if (notation == nullptr) return 0;
    // A move with its number on a line, beside the margin, the border and
    // the header button the notation may carry on its first line. A long
    // word of a lesson's text may break: held whole, it took a handheld's
    // board down to 95 pixels.
    return notation->GetTextExtent(L"12...Qxd5+").x + notation->GetWindowBorderSize().x + ScaleX(2) + ScaleX(8);
}

int CChessFrame::MediaColumnWidth() const
{
    const auto* media = PaneAs<CMediaWnd>(Pane::Media);
    return media != nullptr ? media->MinimumWidth() : 0;
}

void CChessFrame::SetLayout(int layout)
{
    if (layout != m_layout) m_previousLayout = m_layout;
    m_layout = layout;
    ApplyLayout();
}

void CChessFrame::ApplyLayout()
{
    const wxSize area = GetClientSize();
    if (area.x <= 0 || area.y <= 0) return;
    CLayoutInput input;
    input.m_layout = m_layout;
    input.m_shape = CurrentShape();
    input.m_areaWidth = area.x;
    input.m_areaHeight = area.y;
    input.m_dpiX = ScreenDpiX();
    input.m_dpiY = ScreenDpiY();
    input.m_screen = talvorn::GetScreenRect();
    input.m_notationColumnWidth = NotationColumnWidth();
    input.m_mediaColumnWidth = MediaColumnWidth();
    if (const CGameHeaderStatic* header = PaneAs<CGameHeaderStatic>(Pane::HeaderLine))
        input.m_headerLineHeight = header->CalcTextHeight(area.x);
    // The square sizes the board can have: those of the chosen piece set.
    input.m_boardSizes = input.m_pieceSizes = {20, 23, 25, 30, 40, 47, 60};
    const CBmpManager& pictures = *m_bmpManager;
    if (pictures.m_pieceSet >= 0 && pictures.m_pieceSet < static_cast<int>(pictures.m_pieces.size())) {
        input.m_pieceSizes.clear();
        for (const CTextureSize& size : pictures.m_pieces[static_cast<size_t>(pictures.m_pieceSet)].m_sizes)
            input.m_pieceSizes.push_back(size.m_size);
        input.m_boardSizes = input.m_pieceSizes;
    }
    const CLayoutResult result = ComputeLayout(input);
    if (!result.m_placesWindows) return;
    if (result.m_fullScreen != IsFullScreen()) ShowFullScreen(result.m_fullScreen, wxFULLSCREEN_ALL);
    std::array<bool, kPaneCount> placed{};
    for (auto it = result.m_placed.rbegin(); it != result.m_placed.rend(); ++it) {
        wxWindow* window = GetPane(it->m_pane);
        if (window == nullptr) continue;
        placed[static_cast<size_t>(it->m_pane)] = true;
        window->SetSize(ToWxRect(it->m_rect));
        window->Show();
        window->Raise();
    }
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i] != nullptr && !placed[i] && i != static_cast<size_t>(Pane::HeaderButton)) m_panes[i]->Hide();
    if (CMediaWnd* media = PaneAs<CMediaWnd>(Pane::Media); media != nullptr && result.m_mediaNarrow)
        media->SetCompact(*result.m_mediaNarrow);
    // The panel stands in for the notation or the engine output when one is missing.
    if (CSmartInfoPanel* panel = PaneAs<CSmartInfoPanel>(Pane::Panel))
        panel->FollowLayout(placed[static_cast<size_t>(Pane::Notation)], placed[static_cast<size_t>(Pane::Engine)]);
    // With the board hidden the notation is the big one: diagrams as pictures.
    if (CNotationWindow* notation = PaneAs<CNotationWindow>(Pane::Notation))
        notation->Notation().SetDiagramsAsPictures(placed[static_cast<size_t>(Pane::Notation)] &&
                                                   !placed[static_cast<size_t>(Pane::Board)]);
    m_headerButtonHost = result.m_headerButtonHost;
    m_headerButtonBitmap = result.m_headerButtonBitmap;
    PlaceHeaderButton();
    m_focusMark->Follow();
}

void CChessFrame::PlaceHeaderButton()
{
    wxWindow* button = GetPane(Pane::HeaderButton);
    if (button == nullptr) return;
    // The text of the pane under the button keeps clear of it.
    const auto insetUnder = [&](Pane pane) { return m_headerButtonHost == pane ? button->GetSize().x + ScaleX(2) : 0; };
    if (CNotationWindow* notation = PaneAs<CNotationWindow>(Pane::Notation))
        notation->Notation().SetRightInset(insetUnder(Pane::Notation));
    if (CGameHeaderStatic* line = PaneAs<CGameHeaderStatic>(Pane::HeaderLine))
        line->SetRightInset(insetUnder(Pane::HeaderLine));
    if (CSmartInfoPanel* panel = PaneAs<CSmartInfoPanel>(Pane::Panel)) panel->SetRightInset(insetUnder(Pane::Panel));
    const wxWindow* hostPane = m_headerButtonHost ? GetPane(*m_headerButtonHost) : nullptr;
    if (hostPane == nullptr) {
        button->Hide();
        return;
    }
    const wxRect host = hostPane->GetRect();
    const wxSize size = button->GetSize();
    // The host's scroll bar stays free: the button sits in its client area.
    // Overlay scroll bars take no room, so the client area may be as wide as
    // the pane; the text's inset is measured from the client area's edge.
    const int scrollBar = std::max(host.width - hostPane->GetClientSize().x, 0);
    button->SetLabel(m_headerButtonBitmap == 327 ? L"\u25A3" : L"\u25A4");
    button->Move(host.GetRight() + 1 - scrollBar - ScaleX(1) - size.x, host.y + ScaleY(1));
    button->Show();
    button->Raise();
}

void CChessFrame::RunLayoutCommand(unsigned command)
{
    if (const auto next = LayoutAfterCommand(command, m_layout, m_previousLayout, CurrentShape())) SetLayout(*next);
}

void CChessFrame::ShowOptions()
{
    StoreSettings();
    CBmpManager& pictures = *m_bmpManager;
    const COLORREF dark = pictures.m_darkColour;
    const COLORREF light = pictures.m_lightColour;
    if (FrameDialogs().RunOptions(m_settings, pictures)) {
        ApplySettings();
        return;
    }
    if (pictures.m_darkColour != dark || pictures.m_lightColour != light) {
        pictures.m_darkColour = dark;
        pictures.m_lightColour = light;
        pictures.RedrawPlainBoards();
    }
    if (CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board)) board->UpdateBoard();
}

void CChessFrame::ApplySettings()
{
    ApplyViewSettings();
    LoadEngineSettings();
}

void CChessFrame::ApplyViewSettings()
{
    // The frame's keys in their order; the kernel's come after the first
    // paint (LoadEngineSettings), the database's with the documents.
    ApplyAccelerators();
    LoadGameCommandSettings(m_settings, m_gameCommands);
    const CBmpManager& pictures = *m_bmpManager;
    const auto chosen = [&] {
        return std::tuple(pictures.m_board, pictures.m_pieceSet, pictures.m_darkColour, pictures.m_lightColour);
    };
    const auto before = chosen();
    m_bmpManager->LoadSettings(m_settings);
    for (wxWindow* window : m_panes)
        if (auto* pane = dynamic_cast<CPaneWindow*>(window)) pane->LoadSettings(m_settings);
    if (CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board)) {
        // Other pictures need new buffers; the same ones stay.
        if (chosen() != before) {
            board->FreeBuffers();
            const wxSize size = board->GetClientSize();
            board->CreateBuffers(size.x, size.y);
        }
        board->UpdateBoard();
    }
    m_sounds.LoadSettings(m_settings);
    m_keptSettings.Load(m_settings);
    const int layout = m_settings.GetInt(kLayoutKey, 0);
    if (layout != 0) SetLayout(layout);
    const int previous = m_settings.GetInt(kLayoutPreviousKey, 0);
    if (previous != 0 && previous != m_layout) m_previousLayout = previous;
}

void CChessFrame::LoadEngineSettings()
{
    CAIKernel& kernel = m_controller->GetKernel();
    // The first reading switches on the engine it loads; a later one (the
    // options' OK) keeps an engine the user switched off off.
    const bool keepOff = m_engineSettingsLoaded && !kernel.IsEngineOn();
    m_engineSettingsLoaded = true;
    m_frameCommands->LoadEngineSettings(m_settings);
    // The names in the header are the new engine's.
    WriteAsProgram([this] { m_controller->AttachGame(&m_gameHolder, m_gameKeepsHeader); });
    m_controller->SetEngineOn(!keepOff && kernel.GetEngine().IsLoaded());
}

void CChessFrame::StoreSettings()
{
    StoreGameCommandSettings(m_settings, m_gameCommands);
    m_bmpManager->SaveSettings(m_settings);
    const IBookSourceSwitch* books = m_frameCommands->GetBookSourceSwitch();
    const bool onlineBook = books != nullptr && books->IsOnlineBookCurrent();
    m_keptSettings.Store(m_settings, books != nullptr ? &onlineBook : nullptr);
    for (const wxWindow* window : m_panes)
        if (const auto* pane = dynamic_cast<const CPaneWindow*>(window)) pane->SaveSettings(m_settings);
    // Keys of an engine that was never loaded stay as they were read.
    if (m_engineSettingsLoaded) m_controller->GetKernel().SaveSettings(m_settings);
    m_sounds.StoreSettings(m_settings);
    m_settings.SetInt(kLayoutKey, m_layout);
    m_settings.SetInt(kLayoutPreviousKey, m_previousLayout);
    // Full screen and maximised are states, not the size to come back to.
    if (!IsFullScreen() && !IsMaximized() && !IsIconized()) {
        const wxSize size = GetClientSize();
        m_settings.SetInt(kFrameClientWidthKey, size.x);
        m_settings.SetInt(kFrameClientHeightKey, size.y);
        m_settings.RemoveKey(kFrameWidthKey);
        m_settings.RemoveKey(kFrameHeightKey);
    }
}

CDatabaseOpenContext& CChessFrame::OpenContext() { return m_databaseHost->OpenContext(); }

IFrameDialogs& CChessFrame::FrameDialogs() { return m_frameDialogs ? *m_frameDialogs : *m_programDialogs; }

void CChessFrame::ShowTextDocument(const std::wstring& path, wxWindow* over, bool asHelp)
{
    if (m_textDialog != nullptr) return;
    // "txt:" links read the current database when they name it.
    CFrameTextLinks links(m_messages.GetHandle(), [this] { return m_database->GetCurrentDatabase(); });
    CChessTextOptions options;
    options.openContext = m_databaseHost->OpenContext();
    options.rememberDocuments = !asHelp;
    CChessTextDialog dialog(over != nullptr ? over : this, links, *m_bmpManager, m_settings, path, std::move(options),
                            m_chain);
    m_textDialog = &dialog;
    dialog.ShowModal();
    m_textDialog = nullptr;
    if (!m_fileAfterTextDialog.empty()) {
        const std::wstring passed = std::exchange(m_fileAfterTextDialog, std::wstring());
        Raise();
        OpenFile(passed);
    }
}

void CChessFrame::OpenFile(const std::wstring& path)
{
    m_openedFiles.push_back(path);
    // A lesson plays in the media pane, as Chess Media... plays it.
    if (GetOpenedFileKind(path) == OpenedFileKind::Lesson) {
        PlayMediaFile(path);
        return;
    }
    std::wstring text = FindResourceString(m_chain, kStringOpeningFile).value_or(std::wstring());
    if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, path);
    if (!text.empty()) ShowStatusWord(text);
    m_database->OpenFile(path);
}

void CChessFrame::ShowStatusWord(const std::wstring& text)
{
    auto* bar = PaneAs<CSimpleStatusBar>(Pane::StatusBar);
    m_statusWord.Show(text, bar != nullptr && bar->IsShown() ? bar : nullptr);
}

bool CChessFrame::CanReplaceGame()
{
    CCmdUIProbe probe(ID_LOAD_GAME);
    probe.DoUpdate(m_commands, false);
    return probe.m_enabled;
}

void CChessFrame::SetLessonState(LessonState state)
{
    m_commands.m_lessonState = state;
    const bool playing = state == LessonState::Playing;
    m_gameCommands.SetReadOnly(playing);
    m_gameCommands.SetNavigation(!playing);
}

void CChessFrame::PauseActivity()
{
    // The engine and the clocks pause here once they do.
    if (CMediaWnd* media = PaneAs<CMediaWnd>(Pane::Media);
        media != nullptr && media->Model().GetMediaMode() == media::kMediaPlaying)
        media->OnPause();
}

bool CChessFrame::IsMediaPlayerInstalled() const
{
    const CMediaWnd* media = PaneAs<CMediaWnd>(Pane::Media);
    return media != nullptr && media->IsPlayerInstalled();
}

void CChessFrame::PlayMediaFile(const std::wstring& path) { m_frameCommands->PlayMediaFile(path); }

void CChessFrame::OnMediaStateChanged(int state)
{
    SetLessonState(static_cast<LessonState>(state));
    if (state == media::kMediaPlaying) {
        // The lesson moves the pieces: nobody else does, and its results
        // are the lesson's to tell.
        m_announcer.SetEnabled(false);
        if (CNotationWindow* notation = PaneAs<CNotationWindow>(Pane::Notation))
            notation->Notation().SetAnnotationItemsNavigate(false);
        if (CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board)) board->SetMayMove(false, false);
        m_controller->GetKernel().SetAnalysis(false);
        return;
    }
    // Paused or stopped: the frame's own game again, as the lesson left it.
    SetGame(m_game, true, false, GameSetCause::LessonHalted);
}

void CChessFrame::OnProgramActivation(bool active)
{
    if (active) {
        m_activation.OnActivate(true);
        ApplyLayout();
    } else {
        m_activation.OnDeactivate(true);
    }
}

void CChessFrame::OnMessage(CMessage& message)
{
    switch (message.m_id) {
    case WM_FRAME_OPEN_PASSED_FILE:
        // A file handed over by a second instance closes the viewer first;
        // it opens once the viewer has gone.
        if (const std::wstring* name = message.PayloadValue<std::wstring>(); name && m_textDialog != nullptr) {
            m_fileAfterTextDialog = *name;
            m_textDialog->CloseViewer(wxID_CANCEL);
            break;
        }
        Show();
        Iconize(false);
        Raise();
        if (const std::wstring* name = message.PayloadValue<std::wstring>(); name && !name->empty()) {
            // One games dialog at a time: a running one takes the file.
            if (m_databaseHost->GetRunningGamesDialog() != nullptr) {
                if (m_databaseHost->OpenPassedFileInGamesDialog(*name)) m_openedFiles.push_back(*name);
                break;
            }
            OpenFile(*name);
        }
        break;
    case WM_FRAME_NEW_GAME_FROM_FEN:
        if (const std::wstring* fen = message.PayloadValue<std::wstring>()) m_frameCommands->NewGameFromFen(*fen);
        break;
    case WM_FRAME_OPEN_FILE:
        if (const std::wstring* path = message.PayloadValue<std::wstring>(); path && !path->empty() && CanReplaceGame())
            m_database->OpenDatabaseFile(*path);
        break;
    case WM_FRAME_PLAY_MEDIA:
        if (const std::wstring* path = message.PayloadValue<std::wstring>(); path && !path->empty())
            PlayMediaFile(*path);
        break;
    case WM_FRAME_LOAD_DB_GAME:
        if (const std::wstring* path = message.PayloadValue<std::wstring>())
            m_database->LoadDatabaseGame(*path, static_cast<int>(message.m_wParam), 0);
        break;
    case WM_FRAME_LOAD_DB_GAME_EX:
        if (const auto* request = message.PayloadValue<CLoadDbGameRequest>())
            m_database->LoadDatabaseGame(request->m_path, request->m_gameNumber, request->m_moveOrdinal);
        break;
    case WM_FRAME_LOOKUP_POSITION:
        if (const auto* position = message.PayloadValue<CPosition>())
            m_database->OnLookupPosition(static_cast<int>(message.m_wParam), *position);
        break;
    case WM_FRAME_ANNOUNCE_GAME_END: AnnounceGameEnd(static_cast<unsigned>(message.m_wParam)); break;
    case kCoachAlertMessage: m_controller->OnCoachAlert(message); break;
    case kFrameCommandMessage: m_commands.ExecuteCommand(static_cast<unsigned>(message.m_wParam)); break;
    case kMarkMoveGreenMessage: ShowMoveMark(message.m_wParam, 0x00FF00); break;
    case kMarkMoveRedMessage: ShowMoveMark(message.m_wParam, 0x0000FF); break;
    case kMarkMovesMessage:
        if (const auto* moves = message.PayloadValue<std::vector<ChessMove>>()) {
            const std::vector<COLORREF> colours(moves->size(), 0x00FF00);
            if (CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board))
                board->SetArrows(moves->data(), colours.data(), static_cast<int>(moves->size()));
        }
        break;
    case WM_FRAME_ACTIVATE:
        Show();
        Raise();
        break;
    case WM_FRAME_END_SESSION: EndSession(); break;
    case WM_FRAME_FILE_NOT_KEPT:
        if (const auto* file = message.PayloadValue<CUnwrittenFile>()) OnFileNotKept(*file);
        break;
    default: break;
    }
}

void CChessFrame::ShowMoveMark(uintptr_t packedMove, COLORREF colour)
{
    const ChessMove move = CAIKernel::Unpack(static_cast<uint32_t>(packedMove));
    if (CBoardWnd* board = PaneAs<CBoardWnd>(Pane::Board)) board->SetArrows(&move, &colour, 1);
}

void CChessFrame::OnClose(wxCloseEvent& event)
{
    // The files are written here, whole: no write of the worker goes between.
    m_keepTimer.Stop();
    m_keepSoonTimer.Stop();
    m_sessionEndTimer.Stop();
    m_keptFiles.Stop();
    StoreSettings();
    std::vector<CUnwrittenFile> unwritten = SaveDocuments();
    if (std::wstring failure = m_training.SaveUnsavedStatistics(); !failure.empty())
        unwritten.push_back({L"The training statistics", m_training.GetStatisticsPath(), std::move(failure)});
    if (m_saveSettingsFile)
        if (std::optional<CUnwrittenFile> failed = m_saveSettingsFile()) unwritten.push_back(std::move(*failed));
    if (m_controller && !m_controller->SaveEngineLearning())
        unwritten.push_back({L"The engine's learning file", L"", L""});
    // Nothing is lost unasked: going back keeps the game on the board, to be
    // saved elsewhere, and the engine goes on; the next close writes
    // everything again.
    if (!unwritten.empty() && event.CanVeto() && !FrameDialogs().CloseDespiteUnwrittenFiles(unwritten)) {
        if (m_controller) m_controller->ResumeAfterLearningSave();
        if (m_documentsLoaded) m_keepTimer.Start(kKeepStateMs);
        event.Veto();
        return;
    }
    PauseActivity();
    event.Skip();
}

void CChessFrame::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (IsIconized())
        PauseActivity();
    else
        ApplyLayout();
}

void CChessFrame::OnMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    wxMenu* menu = event.GetMenu();
    if (menu == nullptr) return;
    if (IsSquareScreen()) RemoveMenuCommand(*menu, static_cast<int>(ID_BIG_BOARD));
}

} // namespace talvorn
