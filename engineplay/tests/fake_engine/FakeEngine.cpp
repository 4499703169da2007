// A scriptable engine library for the host's tests. It exports the twelve
// engine functions, records every call it gets in a log, and answers as the
// test's script tells it. Two extra exports drive it:
//   FakeEngine_Command("go started|pv 3 1 25 e2e4 e7e5|best e2e4 e7e5")
//   FakeEngine_Log(buffer, length)  -> the log, one call a line
// Commands: reset, name TEXT, author TEXT, option LINE, ready N, setoption N,
// readyalloc N, release, go STEPS. Steps of a search, separated by "|":
// started, depth D S NODES, current MOVE N, pv D INDEX CP MOVES, mate D INDEX N
// MOVES, best MOVE [PONDER], bestnull, waitstop, hang (until release), sleep MS.
// GoA logs the parameters that are set: "GoA movetime 5000 ponder".

#include "engines/common/EngineInterface.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The host lets a stuck engine's thread go on running, possibly past the end
// of the test program: the engine's state is never destroyed, so that thread
// never meets freed memory while the program exits.
std::mutex& g_mutex = *new std::mutex;
std::string& g_log = *new std::string;
std::string& g_name = *new std::string("Fake Engine");
std::string& g_author = *new std::string("Talvorn tests");
std::vector<std::string>& g_options = *new std::vector<std::string>;
std::string& g_script = *new std::string;
int g_ready = 1;
int g_setOptionResult = 1;
size_t g_readyAllocation = 0;
EngineCallbacks* g_callbacks = nullptr;
std::atomic<bool> g_stop{false};
std::atomic<bool> g_release{false};

void Log(const std::string& line)
{
    std::lock_guard lock(g_mutex);
    g_log += line;
    g_log += '\n';
}

std::string Narrow(const char16_t* text)
{
    std::string result;
    for (; text != nullptr && *text != 0; ++text)
        result += *text < 128 ? static_cast<char>(*text) : '?';
    return result;
}

void CopyWide(const std::string& text, char16_t* buffer, int length)
{
    if (buffer == nullptr || length <= 0) return;
    for (int i = 0; i < length; ++i)
        buffer[i] = i < static_cast<int>(text.size()) ? static_cast<char16_t>(text[i]) : u'\0';
}

std::string RestOf(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : rest.substr(start);
}

void RunStep(const std::string& step)
{
    std::istringstream in(step);
    std::string word;
    in >> word;
    void* context = g_callbacks->context;
    if (word == "started") {
        g_callbacks->searchStartedCallback(context);
    } else if (word == "depth") {
        int depth = 0, selective = 0;
        long long nodes = 0;
        in >> depth >> selective >> nodes;
        g_callbacks->depthCallback(context, depth, selective, nodes);
    } else if (word == "current") {
        std::string move;
        int number = 0;
        in >> move >> number;
        g_callbacks->currentMoveCallback(context, move.c_str(), number);
    } else if (word == "pv" || word == "mate") {
        int depth = 0, index = 0, score = 0;
        in >> depth >> index >> score;
        const std::string moves = RestOf(in);
        if (word == "pv")
            g_callbacks->pvScoreCallback(context, depth, index, score, moves.c_str());
        else
            g_callbacks->pvMateCallback(context, depth, index, score, moves.c_str());
    } else if (word == "best") {
        std::string best, ponder;
        in >> best >> ponder;
        g_callbacks->bestMoveCallback(context, best.c_str(), ponder.empty() ? nullptr : ponder.c_str());
    } else if (word == "bestnull") {
        g_callbacks->bestMoveCallback(context, nullptr, nullptr);
    } else if (word == "waitstop") {
        while (!g_stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (word == "hang") {
        while (!g_release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else if (word == "sleep") {
        int ms = 0;
        in >> ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

} // namespace

extern "C" {

ENGINE_EXPORT void FakeEngine_Command(const char* command)
{
    std::istringstream in(command);
    std::string word;
    in >> word;
    const std::string rest = RestOf(in);
    std::lock_guard lock(g_mutex);
    if (word == "reset") {
        g_log.clear();
        g_name = "Fake Engine";
        g_author = "Talvorn tests";
        g_options.clear();
        g_script.clear();
        g_ready = 1;
        g_setOptionResult = 1;
        g_readyAllocation = 0;
        g_stop = false;
        g_release = false;
    } else if (word == "name") {
        g_name = rest;
    } else if (word == "author") {
        g_author = rest;
    } else if (word == "option") {
        g_options.push_back(rest);
    } else if (word == "ready") {
        g_ready = std::stoi(rest);
    } else if (word == "setoption") {
        g_setOptionResult = std::stoi(rest);
    } else if (word == "readyalloc") {
        g_readyAllocation = std::stoul(rest);
    } else if (word == "release") {
        g_release = true;
    } else if (word == "go") {
        g_script = rest;
    }
}

ENGINE_EXPORT int FakeEngine_Log(char* buffer, int length)
{
    std::lock_guard lock(g_mutex);
    if (buffer != nullptr && length > 0) {
        const size_t count = std::min(g_log.size(), static_cast<size_t>(length - 1));
        std::memcpy(buffer, g_log.data(), count);
        buffer[count] = '\0';
    }
    return static_cast<int>(g_log.size());
}

void GetEngineDataW(char16_t* name, int nameLength, char16_t* author, int authorLength)
{
    Log("GetEngineDataW");
    std::lock_guard lock(g_mutex);
    CopyWide(g_name, name, nameLength);
    CopyWide(g_author, author, authorLength);
}

void SetEngineStateA(EngineCallbacks* callbacks)
{
    Log("SetEngineStateA " + std::to_string(callbacks != nullptr ? callbacks->size : 0));
    g_callbacks = callbacks;
}

int IsReady(void)
{
    Log("IsReady");
    size_t allocation;
    int ready;
    {
        std::lock_guard lock(g_mutex);
        allocation = g_readyAllocation;
        ready = g_ready;
    }
    // Memory the engine never gives back: the host must free it at unload.
    if (allocation != 0 && g_callbacks->allocateCallback(g_callbacks->context, allocation) == nullptr) return 0;
    return ready;
}

void NewGame(void) { Log("NewGame"); }

void SetStartPositionA(const char* moves) { Log(std::string("SetStartPositionA [") + moves + "]"); }

void SetPositionA(const char* position, const char* moves)
{
    Log(std::string("SetPositionA [") + position + "] [" + moves + "]");
}

int GoA(const EngineGoParams* params)
{
    // Only the words that are set, so a search with zeroed parameters logs "GoA".
    std::string line = "GoA";
    const std::pair<const char*, intptr_t> words[] = {
        {"movetime", params->moveTime},   {"wtime", params->whiteTime},     {"btime", params->blackTime},
        {"winc", params->whiteIncrement}, {"binc", params->blackIncrement}, {"movestogo", params->movesToGo},
        {"depth", params->depth},         {"nodes", params->nodes}};
    for (const auto& [word, value] : words)
        if (value != 0) line += std::string(" ") + word + " " + std::to_string(value);
    if (params->ponder != 0) line += " ponder";
    if (params->infinite != 0) line += " infinite";
    if (params->searchMoves != nullptr) line += std::string(" searchmoves ") + params->searchMoves;
    Log(line);
    g_stop = false;
    std::string script;
    {
        std::lock_guard lock(g_mutex);
        script = g_script;
    }
    size_t start = 0;
    while (start <= script.size()) {
        size_t end = script.find('|', start);
        if (end == std::string::npos) end = script.size();
        RunStep(script.substr(start, end - start));
        start = end + 1;
    }
    Log("GoA returns");
    return 0;
}

void StopEngine(void)
{
    g_stop = true;
    Log("StopEngine");
}

#ifndef FAKE_ENGINE_WITHOUT_PONDERHIT
void PonderHit(void) { Log("PonderHit"); }
#endif

void QuitEngine(void) { Log("QuitEngine"); }

int DescribeOptionW(int index, char16_t* buffer, int bufferLength, int* neededLength)
{
    std::lock_guard lock(g_mutex);
    if (index < 0 || index >= static_cast<int>(g_options.size())) return 0;
    const std::string& line = g_options[static_cast<size_t>(index)];
    *neededLength = static_cast<int>(line.size()) + 1;
    if (buffer != nullptr && bufferLength >= *neededLength) CopyWide(line, buffer, bufferLength);
    return 1;
}

int SetOptionW(const char16_t* name, const char16_t* value)
{
    Log("SetOptionW " + Narrow(name) + "=" + Narrow(value));
    std::lock_guard lock(g_mutex);
    return g_setOptionResult;
}

} // extern "C"
