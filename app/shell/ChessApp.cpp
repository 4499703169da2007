#include "app/shell/ChessApp.h"

#include "widgets/ui/MessageBox.h"
#include "TalvornResources.h"
#include "app/FrameModel.h"
#include "app/HelpTopic.h"
#include "app/OpenedFileKind.h"
#include "app/ShellRegistration.h"
#include "app/shell/ChessFrame.h"
#include "app/shell/ShownPaneFocus.h"
#include "dialogs/ui/AboutDialog.h"
#include "dialogs/ui/HotKeyEditorControls.h"
#include "core/chess/NagText.h"
#include "core/util/SettingsFile.h"
#include "core/util/StringTable.h"
#include "databases/FileFormats.h"
#include "databases/books/BookRandom.h"
#include "widgets/ui/FigurineText.h"
#include "widgets/ui/HelpTopicEvent.h"
#include "widgets/ui/WorkAreaFit.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/ProcessMemory.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/com/ComRuntime.h"
#include "platform/ResourceReaders.h"
#include "platform/TickClock.h"
#include "platform/Utf8.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/WxPlatform.h"

#include <wx/artprov.h>
#include <wx/cshelp.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/taskbar.h>
#include <wx/toplevel.h>

#include <cstdio>

namespace talvorn {

namespace {

bool IsDatabaseFileName(const std::wstring& path) { return GetOpenedFileKind(path) == OpenedFileKind::Database; }

// The program's icon as the desktop entry shows it: 48 pixels, PNG.
std::string ProgramIconPng()
{
    const wxImage icon = LoadIconOrGroupResource(CResourceChain::Program(), CAboutDialog::kProgramIconId, 48);
    if (!icon.IsOk()) return {};
    wxMemoryOutputStream stream;
    if (!icon.SaveFile(stream, wxBITMAP_TYPE_PNG)) return {};
    std::string bytes(stream.GetSize(), '\0');
    stream.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

std::string ProgramVersionLine()
{
    const auto version = resources::Talvorn().Find(NumberedType(RT_VERSION), 1, kNeutralLanguage);
    return WideToUtf8(ReadVersionString(version, L"ProductName")) + " " +
        WideToUtf8(ReadVersionString(version, L"ProductVersion"));
}

CChessApp::CChessApp(CStartupState& startup) : m_startup(startup), m_settings(ProgramSettings()) { }

CChessApp::~CChessApp() = default;

int CChessApp::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() != wxEVT_CHAR_HOOK) return Event_Skip;
    const auto& key = static_cast<wxKeyEvent&>(event);
    if (key.GetKeyCode() != WXK_F1 || key.HasAnyModifiers()) return Event_Skip;
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr) focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (focus == nullptr || dynamic_cast<CHotKeyEdit*>(focus) != nullptr) return Event_Skip;
    wxHelpEvent help(wxEVT_HELP, focus->GetId(), wxGetMousePosition(), wxHelpEvent::Origin_Keyboard);
    help.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(help);
    return Event_Processed;
}

bool CChessApp::OnInit()
{
    // Only what the first paint shows is made before it: settings, the
    // resource chain, the frame and its panes. The engine, the figurine font
    // and the desktop's file types follow once the window is on screen.
    EnsureImageHandlers();
    CompactToolkitWidgets();
    InstallWxScreenQuery();
    // A screen that changes size under the program (a laptop undocked) takes
    // the windows along; window managers do not all do it.
    WatchScreenChanges(FitShownWindowsToWorkArea);
    AttachMessageQueueToEventLoop();
    m_startup.MarkStep("wx-started");
    LoadProgramSettings(m_settings, &m_settingsNotice);
    LoadResourceLibraries();
    SetDrawingLibraryAvailable(true);
    RegisterFileFormats();
    // The symbols' descriptions: texts of the symbol menus and lists.
    RegisterNagStrings();
    for (const char* name : kClipboardFormatNames)
        m_clipboardFormats.emplace_back(wxString(name));
    SeedBookRandom(GetTickCount());
    CRegistry::Program();
    ChooseCurrentDatabase(m_settings, CRegistry::Program(), m_startup.m_commandLine.m_fileName, IsDatabaseFileName);
    m_startup.MarkStep("settings");

    m_comRuntime = std::make_unique<com::CComRuntime>(CRegistry::Program());
    m_clipboard = std::make_unique<CClipboardWatch>();
    m_frame = new CChessFrame(m_settings, CResourceChain::Program(), CRegistry::Program(), ProgramPaneRows(),
                              m_comRuntime.get(), &m_clipboard->Snapshot());
    m_startup.MarkStep("frame-made");
    SetTopWindow(m_frame);
    m_frame->ApplyViewSettings();
    m_frame->m_onFirstPaint = [this] { OnFirstPaint(); };
    m_frame->m_saveSettingsFile = [this] { return SaveSettings(); };
    m_frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != m_frame) return;
        m_finishTimer.Stop();
        if (m_taskBarIcon) m_taskBarIcon->RemoveIcon();
        m_taskBarIcon.reset();
        m_frame = nullptr;
    });
    m_frame->Show();
    m_startup.MarkStep("shown");
    // A window that does not paint (started minimised) still finishes the start.
    m_finishTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FinishStartup(); });
    m_finishTimer.StartOnce(kFinishStartupDelayMs);
    // Keys reach the accelerators through a focused window.
    FocusFirstShownPane(*m_frame);
    Bind(wxEVT_ACTIVATE_APP, [this](wxActivateEvent& event) {
        event.Skip();
        if (m_frame != nullptr) m_frame->OnProgramActivation(event.GetActive());
    });
    // Dialogs and pages ask for their help topics through an event that ends
    // here; the viewer opens over the window that asked.
    Bind(EVT_SHOW_HELP_TOPIC, [this](wxCommandEvent& event) {
        const std::wstring topic = event.GetString().ToStdWstring();
        auto* from = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* over = from != nullptr ? wxGetTopLevelParent(from) : nullptr;
        if (m_frame != nullptr)
            m_frame->ShowHelp(topic.empty() ? nullptr : topic.c_str(), over);
        else
            ShowHelpTopic(topic.empty() ? nullptr : topic.c_str());
    });
    StartListeningForSecondInstances();
    HandleTerminationSignals();

    if (m_startup.m_commandLine.m_update) {
        const std::wstring version =
            ReadVersionString(CResourceChain::Program().Find(RT_VERSION, 1), L"ProductVersion");
        std::wstring text = LoadResourceString(945);
        if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, version);
        ShowMessageBox(wxString(text), wxString(ProgramTitle()), wxOK | wxICON_INFORMATION, m_frame);
    }
    return true;
}

void CChessApp::OnFirstPaint()
{
    m_firstPaint = std::chrono::steady_clock::now();
    // Once the first drawing is done and the program is idle.
    CallAfter([this] {
        m_startup.MarkStep("first-idle");
        FinishStartup();
    });
}

void CChessApp::FinishStartup()
{
    if (m_startupFinished || m_frame == nullptr) return;
    m_startupFinished = true;
    m_finishTimer.Stop();
    LoadFigurineFont();
    if (!m_startup.m_commandLine.m_startupReport)
        RegisterShellFileTypes(XdgDataHome(), WideToUtf8(GetProgramFilePath()), ProgramIconPng());
    // The last database and game, then a file named on the command line.
    m_frame->LoadDocuments();
    if (!m_settingsNotice.empty()) m_frame->ShowNotice(m_settingsNotice);
    const bool fileNamed = !m_startup.m_commandLine.m_update && !m_startup.m_commandLine.m_fileName.empty();
    if (fileNamed) {
        if (m_startup.m_handOverUnanswered)
            m_frame->ShowNotice(L"The program that was already running did not answer, so " +
                                m_startup.m_commandLine.m_fileName + L" is opened in this window.");
        m_frame->OpenFile(m_startup.m_commandLine.m_fileName);
    }
    m_frame->LoadEngineSettings();
    // The backup game goes on where it was cut short, once the engine is
    // loaded; a file named on the command line is only shown.
    if (!fileNamed) m_frame->GetGameController().ResumeGame();
    ShowTaskBarIcon();
    m_startup.MarkStep("finished");
    if (m_startup.m_commandLine.m_startupReport) CallAfter([this] { ReportStartup(); });
}

void CChessApp::ShowTaskBarIcon()
{
    if (m_taskBarIcon || !wxTaskBarIcon::IsAvailable()) return;
    m_taskBarIcon = std::make_unique<wxTaskBarIcon>();
    m_taskBarIcon->SetIcon(wxArtProvider::GetIcon(wxART_INFORMATION), wxString(ProgramTitle()).Left(63));
    m_taskBarIcon->Bind(wxEVT_TASKBAR_LEFT_DOWN, [this](wxTaskBarIconEvent&) {
        if (m_frame == nullptr) return;
        m_frame->Show();
        m_frame->Raise();
    });
}

void CChessApp::LoadResourceLibraries()
{
    CResourceChain& chain = CResourceChain::Program();
    chain.Add(&resources::Talvorn());
    const std::wstring path = GetProgramFolder() + L"/libParvelle.so";
    std::wstring error;
    if (auto library = CResourceLibrary::Load(path, error))
        chain.Add(std::move(library));
    else
        std::fprintf(stderr, "talvorn: resource library %s not loaded (%s); its toolbars and pictures are missing\n",
                     WideToUtf8(path).c_str(), WideToUtf8(error).c_str());
}

void CChessApp::LoadFigurineFont()
{
    const std::wstring path = GetProgramFolder() + L"/Fonts/KRArialLink.ttf";
    if (!wxFont::AddPrivateFont(wxString(path)))
        std::fprintf(stderr, "talvorn: figurine font %s not loaded\n", WideToUtf8(path).c_str());
    m_figurineFont = wxFont(wxFontInfo(9).FaceName(kFigurineFaceName));
}

void CChessApp::StartListeningForSecondInstances()
{
    CSingleInstance* instance = m_startup.m_instance.get();
    if (instance == nullptr || !instance->IsFirst()) return;
    const CMessageTargetHandle frame = m_frame->GetMessageTarget();
    std::wstring error;
    if (!instance->StartListening(
            [frame](std::wstring name) {
                frame.PostMessage(WM_FRAME_OPEN_PASSED_FILE, 0, 0, MakePayload(std::move(name)));
            },
            error))
        std::fprintf(stderr, "talvorn: files from later starts cannot be received: %s\n", WideToUtf8(error).c_str());
}

void CChessApp::HandleTerminationSignals()
{
    std::wstring error;
    m_signals = CTerminationSignals::Install(
        [frame = m_frame->GetMessageTarget()](int) { frame.PostMessage(WM_FRAME_END_SESSION); }, error);
    if (!m_signals)
        std::fprintf(stderr, "talvorn: a logout or shutdown will end the program unasked: %s\n",
                     WideToUtf8(error).c_str());
}

void CChessApp::ReportStartup()
{
    // Resident memory is read once the start-up's work is done and the
    // program went idle.
    const auto sinceStart = [this](std::chrono::steady_clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - m_startup.m_start).count();
    };
    for (const auto& [step, at] : m_startup.m_steps)
        std::printf("step-ms %s %.1f\n", step, sinceStart(at));
    // A window that never painted has no first-paint time.
    if (m_firstPaint != std::chrono::steady_clock::time_point())
        std::printf("first-paint-ms %.1f\n", sinceStart(m_firstPaint));
    std::printf("vmrss-kb %ld\n", ResidentKilobytes());
    std::fflush(stdout);
    if (m_frame != nullptr) m_frame->Close();
}

std::optional<CUnwrittenFile> CChessApp::SaveSettings()
{
    m_settingsSaved = true;
    return SaveSettingsInto(GetWritableDataFolder(), m_settings);
}

int CChessApp::OnExit()
{
    m_finishTimer.Stop();
    m_signals.reset();
    // The frame writes the settings as it closes, where the user can be told.
    if (!m_settingsSaved) SaveSettings();
    m_startup.m_instance.reset();
    m_clipboard.reset();
    DetachMessageQueueFromEventLoop();
    return wxApp::OnExit();
}

} // namespace talvorn
