#include "app/shell/ChessApp.h"

#include "TalvornResources.h"
#include "app/FrameModel.h"
#include "app/ShellRegistration.h"
#include "app/shell/ChessFrame.h"
#include "core/util/SettingsFile.h"
#include "core/util/StringTable.h"
#include "databases/books/BookRandom.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/ProcessMemory.h"
#include "platform/ProgramFolder.h"
#include "platform/Registry.h"
#include "platform/ResourceReaders.h"
#include "platform/TickClock.h"
#include "platform/Utf8.h"
#include "platform/ui/GraphicsSupport.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/WxPlatform.h"

#include <wx/msgdlg.h>

#include <cstdio>

namespace talvorn {

namespace {

bool IsDatabaseFileName(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring extension = path.substr(dot);
    for (wchar_t& c : extension)
        c = static_cast<wchar_t>(std::towlower(c));
    return extension == L".pgn" || extension == L".krh";
}

} // namespace

CChessApp::CChessApp(CStartupState& startup) : m_startup(startup), m_settings(ProgramSettings()) { }

bool CChessApp::OnInit()
{
    EnsureImageHandlers();
    InstallWxScreenQuery();
    AttachMessageQueueToEventLoop();
    LoadProgramSettings(m_settings);
    LoadResourceLibraries();
    SetDrawingLibraryAvailable(true);
    LoadFigurineFont();
    if (!m_startup.m_commandLine.m_startupReport)
        RegisterShellFileTypes(XdgDataHome(), WideToUtf8(GetProgramFilePath()));
    for (const char* name : kClipboardFormatNames)
        m_clipboardFormats.emplace_back(wxString(name));
    SeedBookRandom(GetTickCount());
    CRegistry::Program();
    ChooseCurrentDatabase(m_settings, CRegistry::Program(), m_startup.m_commandLine.m_fileName, IsDatabaseFileName);

    m_frame = new CChessFrame(m_settings);
    SetTopWindow(m_frame);
    m_frame->ApplySettings();
    if (m_startup.m_commandLine.m_startupReport) m_frame->m_onFirstPaint = [this] { ReportStartup(); };
    m_frame->Show();
    // Keys reach the accelerators through a focused window.
    m_frame->GetPane(Pane::Board)->SetFocus();
    Bind(wxEVT_ACTIVATE_APP, [this](wxActivateEvent& event) {
        event.Skip();
        if (m_frame != nullptr) m_frame->OnProgramActivation(event.GetActive());
    });
    StartListeningForSecondInstances();

    if (m_startup.m_commandLine.m_update) {
        const std::wstring version =
            ReadVersionString(CResourceChain::Program().Find(RT_VERSION, 1), L"ProductVersion");
        std::wstring text = LoadResourceString(945);
        if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, version);
        wxMessageBox(wxString(text), wxString(LoadResourceString(0xE000)), wxOK | wxICON_INFORMATION, m_frame);
    } else if (!m_startup.m_commandLine.m_fileName.empty()) {
        m_frame->OpenFile(m_startup.m_commandLine.m_fileName);
    }
    return true;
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
    m_figurineFont = wxFont(wxFontInfo(9).FaceName("KRArialLink"));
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

void CChessApp::ReportStartup()
{
    m_firstPaint = std::chrono::steady_clock::now();
    // Resident memory is read once the start-up's work is done.
    CallAfter([this] {
        const double ms = std::chrono::duration<double, std::milli>(m_firstPaint - m_startup.m_start).count();
        std::printf("first-paint-ms %.1f\nvmrss-kb %ld\n", ms, ResidentKilobytes());
        std::fflush(stdout);
        if (m_frame != nullptr) m_frame->Close();
    });
}

bool CChessApp::SaveSettings()
{
    const std::wstring path = GetWritableDataFolder() + L"/" + kSettingsFileName;
    try {
        ReplaceFileAtomically(path, [&](CFile& file) { m_settings.Save(file); });
        return true;
    } catch (const CException& error) {
        std::fprintf(stderr, "talvorn: settings not saved to %s: %s\n", WideToUtf8(path).c_str(),
                     WideToUtf8(error.GetMessageText()).c_str());
        return false;
    }
}

int CChessApp::OnExit()
{
    SaveSettings();
    m_startup.m_instance.reset();
    DetachMessageQueueFromEventLoop();
    return wxApp::OnExit();
}

} // namespace talvorn
