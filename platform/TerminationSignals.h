#pragma once
// SIGTERM and SIGHUP (a logout, a shutdown, a closed terminal) as requests
// to close. The signal handler only writes the signal's number into a pipe
// (the one thing it may do safely); a watcher thread reads the pipe and hands
// each request to the receiver on that thread, which posts it on to the
// user-interface thread. One object at a time; the handlers it replaced come
// back when it ends.

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace talvorn {

class CTerminationSignals {
public:
    using Receiver = std::function<void(int signal)>;

    // Installs the handlers; null with `error` set when the pipe or a
    // handler could not be had (the signals then end the program as before).
    static std::unique_ptr<CTerminationSignals> Install(Receiver receiver, std::wstring& error);
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    CTerminationSignals(Receiver receiver, int readFd, int writeFd);
    void Watch();

    Receiver m_receiver;
    int m_readFd;
    int m_writeFd;
    std::thread m_watcher;
};

} // namespace talvorn
