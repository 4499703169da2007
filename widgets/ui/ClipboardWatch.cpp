/*
 * Keeps the clipboard snapshot in step with GTK through asynchronous requests. Each owner change
 * begins a new generation in the snapshot and asks for the target list, and the answer comes back
 * with that generation, so a late list can be told from the current one. Fetch asks for contents
 * in the same manner. Requests hold the shared state weakly and the destructor clears its watch
 * pointer, so an answer that comes too late finds no watch to touch.
 */
#include "widgets/ui/ClipboardWatch.h"

#include "platform/Utf8.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace talvorn {

namespace {

// The formats whose offer is noted after each owner change.
const wchar_t* const kWatchedFormats[] = {kPositionTextFormat, kGameTextFormat, kUtf8TextTarget, kAnsiTextTarget};

// Interning gives equal names the same atom, which lets OnTargets compare with ==.
GdkAtom AtomOf(const std::wstring& format) { return gdk_atom_intern(WideToUtf8(format).c_str(), FALSE); }

} // namespace

struct CClipboardWatch::CState {
    // Null once the watch has ended.
    CClipboardWatch* m_watch = nullptr;
    // Null without a display. GTK owns the clipboard object, so it is not released here.
    GtkClipboard* m_clipboard = nullptr;
    // Zero while no handler is connected.
    gulong m_ownerChangeHandler = 0;
    uint64_t m_generation = 0;
};

// The toolkit's callbacks reach the watch only through its shared state.
struct CClipboardWatchCallbacks {
    // What a toolkit request carries to its answer; it owns itself until then.
    struct CTargetsRequest {
        // Weak, so that a request never answered does not keep the state alive.
        std::weak_ptr<CClipboardWatch::CState> m_state;
        uint64_t m_generation;
    };
    struct CContentsRequest {
        std::weak_ptr<CClipboardWatch::CState> m_state;
        std::function<void(std::span<const uint8_t>)> m_answer;
    };

    // Needs a watch that is still alive. The generation begins first because its number travels
    // with the request.
    static void RequestTargets(const std::shared_ptr<CClipboardWatch::CState>& state)
    {
        state->m_generation = state->m_watch->m_snapshot.BeginOwnerChange();
        gtk_clipboard_request_targets(state->m_clipboard, &OnTargets, new CTargetsRequest{state, state->m_generation});
    }

    // The raw context stays valid because the destructor disconnects this handler before the state
    // can go. The watch's own m_state supplies the shared pointer the request needs.
    static void OnOwnerChange(GtkClipboard*, GdkEvent*, gpointer context)
    {
        const auto* state = static_cast<CClipboardWatch::CState*>(context);
        if (state->m_watch != nullptr) RequestTargets(state->m_watch->m_state);
    }

    // The owner lists what it offers; only what it lists is noted (a program
    // may answer any request with its text, whatever the format).
    static void OnTargets(GtkClipboard*, GdkAtom* targets, gint count, gpointer context)
    {
        // Taking ownership first frees the request on every return below.
        const std::unique_ptr<CTargetsRequest> request(static_cast<CTargetsRequest*>(context));
        const std::shared_ptr<CClipboardWatch::CState> state = request->m_state.lock();
        if (state == nullptr || state->m_watch == nullptr || targets == nullptr) return;
        std::vector<std::wstring> offered;
        for (const wchar_t* format : kWatchedFormats) {
            const GdkAtom atom = AtomOf(format);
            for (gint i = 0; i < count; ++i)
                if (targets[i] == atom) offered.emplace_back(format);
        }
        state->m_watch->m_snapshot.OfferFormats(request->m_generation, offered);
    }

    static void OnContents(GtkClipboard*, GtkSelectionData* data, gpointer context)
    {
        const std::unique_ptr<CContentsRequest> request(static_cast<CContentsRequest*>(context));
        const std::shared_ptr<CClipboardWatch::CState> state = request->m_state.lock();
        // Once the watch has ended, the answer function is destroyed without being called.
        if (state == nullptr || state->m_watch == nullptr) return;
        const gint length = data != nullptr ? gtk_selection_data_get_length(data) : -1;
        const guchar* bytes = data != nullptr ? gtk_selection_data_get_data(data) : nullptr;
        // GTK gives a failed retrieval the length -1. Failure and empty data both still answer,
        // with an empty span.
        if (length <= 0 || bytes == nullptr) return request->m_answer({});
        // The span points into GTK's own data and ends with this callback, so the receiver must
        // copy what it keeps.
        request->m_answer(std::span<const uint8_t>(bytes, static_cast<size_t>(length)));
    }
};

// The snapshot takes the address of m_writer, which is declared before it and so already
// constructed. Without a display m_watch stays null, and Fetch then answers at once with nothing.
CClipboardWatch::CClipboardWatch() : m_state(std::make_shared<CState>()), m_snapshot(&m_writer, this)
{
    if (gdk_display_get_default() == nullptr) return;
    m_state->m_clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (m_state->m_clipboard == nullptr) return;
    m_state->m_watch = this;
    m_state->m_ownerChangeHandler = g_signal_connect(
        m_state->m_clipboard, "owner-change", G_CALLBACK(&CClipboardWatchCallbacks::OnOwnerChange), m_state.get());
    // What is already on the clipboard raises no owner change, so its formats are asked for here.
    CClipboardWatchCallbacks::RequestTargets(m_state);
}

CClipboardWatch::~CClipboardWatch()
{
    if (m_state->m_ownerChangeHandler != 0)
        g_signal_handler_disconnect(m_state->m_clipboard, m_state->m_ownerChangeHandler);
    m_state->m_watch = nullptr;
}

void CClipboardWatch::Fetch(const std::wstring& format, std::function<void(std::span<const uint8_t>)> answer)
{
    if (m_state->m_watch == nullptr) return answer({});
    gtk_clipboard_request_contents(m_state->m_clipboard, AtomOf(format), &CClipboardWatchCallbacks::OnContents,
                                   new CClipboardWatchCallbacks::CContentsRequest{m_state, std::move(answer)});
}

// The window itself is tried before its parents. IClipboardHolder is no base of wxWindow, so only
// a dynamic_cast can find it.
CClipboardSnapshot* FindClipboard(const wxWindow* window)
{
    for (; window != nullptr; window = window->GetParent())
        if (auto* holder = dynamic_cast<IClipboardHolder*>(const_cast<wxWindow*>(window))) return &holder->Clipboard();
    return nullptr;
}

bool ClipboardMayHoldText(const wxWindow* window)
{
    const CClipboardSnapshot* clipboard = FindClipboard(window);
    return clipboard == nullptr || clipboard->OffersText();
}

} // namespace talvorn
