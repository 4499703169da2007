#pragma once
// Drives the fake engine library of the tests through its test exports.

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <thread>

namespace talvorn::enginetest {

// Drives the fake engine library through its test exports. The handle keeps
// the library (and its script and log) loaded across the host's unloads.
class FakeEngine {
public:
    FakeEngine()
    {
        m_handle = dlopen(FAKE_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
        m_command = reinterpret_cast<void (*)(const char*)>(dlsym(m_handle, "FakeEngine_Command"));
        m_log = reinterpret_cast<int (*)(char*, int)>(dlsym(m_handle, "FakeEngine_Log"));
        Command("reset");
    }
    ~FakeEngine() { dlclose(m_handle); }

    void Command(const std::string& text) { m_command(text.c_str()); }
    std::string Log() const
    {
        std::string text(static_cast<size_t>(m_log(nullptr, 0)) + 1, '\0');
        text.resize(static_cast<size_t>(m_log(text.data(), static_cast<int>(text.size()))));
        return text;
    }
    // How often `text` stands in the log.
    int Count(const std::string& text) const
    {
        const std::string log = Log();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    bool WaitForLog(const std::string& line) const
    {
        for (int i = 0; i < 5000; ++i) {
            if (Log().find(line) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    void* m_handle;
    void (*m_command)(const char*);
    int (*m_log)(char*, int);
};

} // namespace talvorn::enginetest
