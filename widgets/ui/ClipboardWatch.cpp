#include "widgets/ui/ClipboardWatch.h"

#include "platform/Utf8.h"
#include "widgets/ui/WxClipboard.h"

#include <algorithm>
#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace talvorn {
namespace {

// The few toolkit calls used, found in the running program (wx has already
// loaded the toolkit; the program has no headers of its own for it).
using Atom = void*;
using ReceivedFunc = void (*)(void* clipboard, void* selectionData, void* context);
using TargetsFunc = void (*)(void* clipboard, Atom* targets, int count, void* context);
using OwnerChangeFunc = void (*)(void* clipboard, void* event, void* context);

struct CToolkitClipboard {
    void* (*m_defaultDisplay)() = nullptr;
    Atom (*m_internAtom)(const char* name, int onlyIfExists) = nullptr;
    void* (*m_clipboardGet)(Atom selection) = nullptr;
    void (*m_requestTargets)(void* clipboard, TargetsFunc received, void* context) = nullptr;
    void (*m_requestContents)(void* clipboard, Atom target, ReceivedFunc received, void* context) = nullptr;
    const unsigned char* (*m_selectionData)(const void* selectionData) = nullptr;
    int (*m_selectionLength)(const void* selectionData) = nullptr;
    unsigned long (*m_signalConnect)(void* instance, const char* signal, void (*handler)(), void* context,
                                     void* destroyContext, int flags) = nullptr;

    bool Load()
    {
        const auto find = [](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(RTLD_DEFAULT, name));
            return function != nullptr;
        };
        return find(m_defaultDisplay, "gdk_display_get_default") && find(m_internAtom, "gdk_atom_intern") &&
            find(m_clipboardGet, "gtk_clipboard_get") && find(m_requestTargets, "gtk_clipboard_request_targets") &&
            find(m_requestContents, "gtk_clipboard_request_contents") &&
            find(m_selectionData, "gtk_selection_data_get_data") &&
            find(m_selectionLength, "gtk_selection_data_get_length") && find(m_signalConnect, "g_signal_connect_data");
    }
};

// The formats asked for after each owner change.
const wchar_t* const kWatchedFormats[] = {kPositionTextFormat, kGameTextFormat, kUtf8TextTarget, kAnsiTextTarget};

class CClipboardWatch {
public:
    CClipboardWatch() : m_snapshot(&m_writer)
    {
        if (!m_toolkit.Load() || m_toolkit.m_defaultDisplay() == nullptr) return;
        m_clipboard = m_toolkit.m_clipboardGet(m_toolkit.m_internAtom("CLIPBOARD", 0));
        if (m_clipboard == nullptr) return;
        m_toolkit.m_signalConnect(m_clipboard, "owner-change", reinterpret_cast<void (*)()>(&OnOwnerChange), this,
                                  nullptr, 0);
        RequestAll();
    }

    CClipboardSnapshot& Snapshot() { return m_snapshot; }

private:
    struct CRequest {
        CClipboardWatch* m_watch;
        uint64_t m_generation;
        std::wstring m_format;
    };

    static void OnOwnerChange(void*, void*, void* context) { static_cast<CClipboardWatch*>(context)->RequestAll(); }

    // The owner lists what it offers; only what it lists is asked for (a
    // program may answer any request with its text, whatever the format).
    static void OnTargets(void*, Atom* targets, int count, void* context)
    {
        const std::unique_ptr<CRequest> request(static_cast<CRequest*>(context));
        CClipboardWatch& watch = *request->m_watch;
        if (targets == nullptr || request->m_generation != watch.m_generation) return;
        for (const wchar_t* format : kWatchedFormats) {
            const Atom target = watch.m_toolkit.m_internAtom(WideToUtf8(format).c_str(), 0);
            if (std::find(targets, targets + count, target) == targets + count) continue;
            // The request owns its context until its answer.
            watch.m_toolkit.m_requestContents(watch.m_clipboard, target, &OnReceived,
                                              new CRequest{&watch, request->m_generation, format});
        }
    }

    static void OnReceived(void*, void* selectionData, void* context)
    {
        const std::unique_ptr<CRequest> request(static_cast<CRequest*>(context));
        CClipboardWatch& watch = *request->m_watch;
        if (selectionData == nullptr) return;
        const int length = watch.m_toolkit.m_selectionLength(selectionData);
        const unsigned char* data = watch.m_toolkit.m_selectionData(selectionData);
        if (length <= 0 || data == nullptr) return;
        watch.m_snapshot.Offer(request->m_generation, request->m_format, std::vector<uint8_t>(data, data + length));
    }

    // The answers may come at once (this program owns the clipboard) or
    // later from the event loop.
    void RequestAll()
    {
        m_generation = m_snapshot.BeginOwnerChange();
        m_toolkit.m_requestTargets(m_clipboard, &OnTargets, new CRequest{this, m_generation, {}});
    }

    CToolkitClipboard m_toolkit;
    void* m_clipboard = nullptr;
    uint64_t m_generation = 0;
    CWxClipboard m_writer;
    CClipboardSnapshot m_snapshot;
};

} // namespace

CClipboardSnapshot& ProgramClipboard()
{
    // Lives as long as the process: answers to requests may come until its end.
    static CClipboardWatch* const watch = new CClipboardWatch;
    return watch->Snapshot();
}

} // namespace talvorn
