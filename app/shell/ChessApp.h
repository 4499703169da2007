#pragma once
// The application: the start-up in its order (settings, resource chain,
// clipboard formats, random generator, current database, main frame, the file
// of the command line or the update report; after the first paint the
// figurine font, the desktop's file types and the engine), the single
// instance's hand-over into the frame, and the settings written at exit.

#include "app/CommandLine.h"
#include "app/UnwrittenFiles.h"
#include "core/util/SettingsStore.h"
#include "platform/MessageTarget.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "widgets/ui/ClipboardWatch.h"

#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/font.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxTaskBarIcon;

namespace talvorn {

class CChessFrame;

namespace com {
class CComRuntime;
}

// What main learned before wx started.
struct CStartupState {
    CChessCommandLineInfo m_commandLine;
    std::unique_ptr<CSingleInstance> m_instance;
    // The running instance did not take the file named on the command line
    // in time, so this one opens it (and the window says why).
    bool m_handOverUnanswered = false;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    // When the start-up's steps ended, for --startup-report.
    std::vector<std::pair<const char*, std::chrono::steady_clock::time_point>> m_steps;
    void MarkStep(const char* step) { m_steps.emplace_back(step, std::chrono::steady_clock::now()); }
};

// "Talvorn 4 4.0": the product's name and version from the program's version
// resource, as --version prints them.
std::string ProgramVersionLine();

inline constexpr const char* kClipboardFormatNames[] = {
    "Corvane:CF_DESCR_TEXT",       "Corvane:CF_DESCR_BIN",       "Corvane:CF_POS_TEXT",  "Corvane:CF_POS_BIN",
    "Corvane:CF_DESCR_ARRAY_TEXT", "Corvane:CF_DESCR_ARRAY_BIN", "Corvane:CF_DB_INDEXES"};

class CChessApp : public wxApp {
public:
    explicit CChessApp(CStartupState& startup);
    ~CChessApp() override;

    bool OnInit() override;
    int OnExit() override;
    // F1 asks the focused window for help (its dialog, page or pane names the
    // topic), as the help key does on the device; a key-assignment field
    // takes F1 as a key.
    int FilterEvent(wxEvent& event) override;

    CChessFrame* GetFrame() const { return m_frame; }
    const wxFont& GetFigurineFont() const { return m_figurineFont; }
    // Writes the settings; on failure says where and why on standard error
    // and answers the file for the message before closing.
    std::optional<CUnwrittenFile> SaveSettings();

private:
    void LoadResourceLibraries();
    void LoadFigurineFont();
    void StartListeningForSecondInstances();
    // SIGTERM and SIGHUP close the window as Exit does.
    void HandleTerminationSignals();
    void OnFirstPaint();
    // The notification area's icon, where the desktop has one: a click on
    // it shows the window again.
    void ShowTaskBarIcon();
    // The start-up's work that the first paint does not need; runs once.
    void FinishStartup();
    void ReportStartup();

    CStartupState& m_startup;
    CSettingsStore& m_settings;
    // Why kr.cfg was not read whole, for the window once it is there.
    std::wstring m_settingsNotice;
    // Creates the media player for the frame and outlives it.
    std::unique_ptr<com::CComRuntime> m_comRuntime;
    std::unique_ptr<CTerminationSignals> m_signals;
    // The program's clipboard, followed from the frame's start to the end.
    std::unique_ptr<CClipboardWatch> m_clipboard;
    CChessFrame* m_frame = nullptr;
    std::unique_ptr<wxTaskBarIcon> m_taskBarIcon;
    wxFont m_figurineFont;
    std::vector<wxDataFormat> m_clipboardFormats;
    std::chrono::steady_clock::time_point m_firstPaint;
    static constexpr int kFinishStartupDelayMs = 2000;
    wxTimer m_finishTimer;
    bool m_startupFinished = false;
    // The settings were written (or tried) as the frame closed.
    bool m_settingsSaved = false;
};

} // namespace talvorn
