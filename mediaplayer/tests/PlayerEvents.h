/*
 * Stores each player event as a line of text together with the thread that delivered it. Every
 * handler formats its arguments and passes them to one recording step, which appends under the
 * mutex and wakes waiting tests. Events may therefore come from several threads while a test reads
 * copies or waits for a given text.
 */
#pragma once
// An event sink for the player's tests: records every event with the thread
// it came on.

#include "core/util/CodePage.h"
#include "mediaplayer/client/PlayerEventSink.h"
#include "platform/Utf8.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace talvorn::media::testing {

struct RecordedEvent {
    std::string m_text; // "Error", "State 8 2", "Script move e2e4", "Position 0.5 1"
    std::thread::id m_thread;
};

class CRecordingSink final : public CPlayerEventSink {
public:
    HRESULT Error() override { return Record("Error"); }
    HRESULT PlayStateChange(int32_t oldState, int32_t newState) override
    {
        return Record("State " + std::to_string(oldState) + " " + std::to_string(newState));
    }
    HRESULT ScriptCommand(BSTR type, BSTR command) override
    {
        return Record("Script " + Text(type) + " " + Text(command));
    }
    HRESULT PositionChange(double oldPosition, double newPosition) override
    {
        char text[64];
        // Three fixed decimals make the text predictable: a move from 0.5 to 1 is recorded as
        // "Position 0.500 1.000".
        std::snprintf(text, sizeof text, "Position %.3f %.3f", oldPosition, newPosition);
        return Record(text);
    }

    std::vector<RecordedEvent> Events()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::vector<std::string> Texts(const std::string& prefix = "")
    {
        std::vector<std::string> texts;
        for (const RecordedEvent& event : Events()) {
            // rfind with position 0 can only match at the start, so this is a prefix test, and the
            // empty default prefix keeps every event.
            if (event.m_text.rfind(prefix, 0) == 0) texts.push_back(event.m_text);
        }
        return texts;
    }
    // Compares the whole text and also finds events recorded before the call. It pumps no message
    // queue, so events delivered by pumping on the waiting thread cannot arrive during the wait. A
    // time-out of 0 makes it a plain check.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeOut = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeOut, [&] {
            for (const RecordedEvent& event : m_events) {
                if (event.m_text == text) return true;
            }
            return false;
        });
    }

private:
    static std::string Text(BSTR text) { return WideToUtf8(Utf16UnitsToWide(com::BstrView(text))); }
    HRESULT Record(std::string text)
    {
        std::lock_guard lock(m_mutex);
        // The handler runs on the delivering thread, so its id is the one to store.
        m_events.push_back({std::move(text), std::this_thread::get_id()});
        m_changed.notify_all();
        return com::S_OK;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RecordedEvent> m_events;
};

} // namespace talvorn::media::testing
