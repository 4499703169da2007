#pragma once
// A UCI engine run as a child process: lines in through its standard input,
// lines out of its standard output, read with a time limit.

#include <string>
#include <vector>

namespace talvorn {

class CEngineProcess {
public:
    CEngineProcess() = default;
    ~CEngineProcess();
    CEngineProcess(const CEngineProcess&) = delete;
    CEngineProcess& operator=(const CEngineProcess&) = delete;

    bool Start(const std::vector<std::string>& command);
    bool Send(const std::string& line);
    // 1: a line was read; 0: nothing within the time; -1: the engine closed
    // its output or ended.
    int ReadLine(std::string& line, int timeoutMs);
    // Asks the engine to quit, then ends it when it does not.
    void Stop();
    void Kill();

private:
    int m_pid = -1;
    int m_toEngine = -1;
    int m_fromEngine = -1;
    std::string m_buffer;
};

} // namespace talvorn
