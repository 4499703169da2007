#pragma once
// Child processes started from an argument vector (never through a shell),
// waited for by a process descriptor so a wait can have a time-out.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace talvorn {

struct CSpawnOptions {
    // The child's standard output goes into a pipe that RunProcess reads.
    bool m_captureOutput = false;
    // The child starts a session of its own, so it outlives its starter's
    // terminal and process group.
    bool m_newSession = false;
};

// Starts path with argv (argv[0] included); the child's pid, or nothing with
// `error` set to the errno of the failure.
std::optional<pid_t> SpawnProcess(const std::string& path, const std::vector<std::string>& argv,
                                  const CSpawnOptions& options, int& error, int* outputFd = nullptr);

struct CProcessResult {
    bool m_started = false;
    int m_startError = 0;
    bool m_timedOut = false;
    // Set when the child exited normally (not killed by a signal).
    std::optional<int> m_exitCode;
    std::string m_output;
};

// Runs the program and waits for it; a child still running after `timeout`
// is killed and reported as timed out. Nothing waits when timeout is null.
CProcessResult RunProcess(const std::string& path, const std::vector<std::string>& argv,
                          std::optional<std::chrono::milliseconds> timeout, bool captureOutput = false);

// Waits for a process that need not be our child to end. False when the
// process cannot be watched (it has ended or never existed).
bool WaitForProcessEnd(pid_t pid);

// The executable of a running process (/proc/PID/exe); empty when it cannot
// be read.
std::string ProcessExecutable(pid_t pid);

} // namespace talvorn
