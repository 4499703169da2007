#include "tools/engine-uci/UciSession.h"

#include "core/chess/CoordinateMove.h"
#include "core/util/SettingsStore.h"
#include "core/util/ExceptionEx.h"
#include "engineplay/EngineChess.h"
#include "engineplay/GoLimitWords.h"
#include "platform/Utf8.h"
#include "tools/engine-uci/BenchPositions.h"

#include <algorithm>
#include <chrono>

namespace talvorn {

namespace {

constexpr int kMateThreshold = 30000;
constexpr int kBenchHashMegabytes = 16;
constexpr int kDefaultBenchDepth = 7;
constexpr int kMateDepthMargin = 10;

// The moves to a mate the side to move gives, from a host score; 0 when the
// score is no such mate.
int64_t MatingMoves(int score) { return score > kMateThreshold ? (32767 - score + 1) / 2 : 0; }

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string MoveText(ChessMove move)
{
    if (move.IsNull()) return "0000";
    std::wstring text;
    FormatCoordinateMove(text, move);
    std::string out = WideToUtf8(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Options with a meaning the protocol fixes go out under the protocol's
// spelling, whatever case the engine gives them; UCI_SearchMoves, which
// tells the program's host that the engine honours its moves to search,
// has the protocol's own "searchmoves" instead.
constexpr const char* kStandardOptionNames[] = {"Hash",   "Clear Hash",        "MultiPV", "OwnBook",
                                                "Ponder", "UCI_LimitStrength", "UCI_Elo"};
constexpr const char* kPonderOptionLine = "option name Ponder type check default false";

std::string UciOptionName(const std::string& name)
{
    for (const char* standard : kStandardOptionNames)
        if (EqualsNoCase(name, standard)) return standard;
    return name;
}

bool IsAnnounced(const CEngineOption& option) { return !EqualsNoCase(WideToUtf8(option.m_name), "UCI_SearchMoves"); }

std::string OptionLine(const CEngineOption& option)
{
    std::string line = "option name " + UciOptionName(WideToUtf8(option.m_name)) + " type ";
    switch (option.m_type) {
    case kOptionSpin:
        line += "spin default " + std::to_string(option.m_defaultValue);
        if (option.m_rangeGiven)
            line += " min " + std::to_string(option.m_min) + " max " + std::to_string(option.m_max);
        break;
    case kOptionCheck: line += std::string("check default ") + (option.m_defaultValue ? "true" : "false"); break;
    case kOptionCombo:
        line += "combo default " + WideToUtf8(option.m_defaultText);
        for (const std::wstring& value : option.m_values)
            line += " var " + WideToUtf8(value);
        break;
    case kOptionButton: line += "button"; break;
    default:
        line += "string default " +
            (option.m_defaultText.empty() ? std::string("<empty>") : WideToUtf8(option.m_defaultText));
        break;
    }
    return line;
}

} // namespace

CUciSession::CUciSession(Output output) : m_output(std::move(output)) { m_start.SetStartPosition(); }

CUciSession::~CUciSession()
{
    Stop();
    EndLimitWatch();
    m_library.RemoveListener(this);
    if (m_loaded) m_library.Unload();
}

void CUciSession::Emit(const std::string& line)
{
    std::lock_guard lock(m_outputMutex);
    m_output(line);
}

bool CUciSession::Load(const std::string& libraryPath)
{
    try {
        if (!m_library.Load(Utf8ToWide(libraryPath), true)) {
            Emit("info string the engine library is not ready: " + libraryPath);
            return false;
        }
    } catch (const std::exception& error) {
        Emit("info string cannot load " + libraryPath + ": " + error.what());
        return false;
    }
    m_loaded = true;
    m_library.AddListener(this);
    m_library.StartWorker();
    // The option defaults as the program sends them.
    CSettingsStore settings;
    m_library.ApplySettings(settings);
    return true;
}

int64_t CUciSession::ElapsedMs() const { return NowMs() - m_searchStartMs; }

bool CUciSession::HandleLine(const std::string& line)
{
    const UciCommand command = ParseUciCommand(line);
    switch (command.kind) {
    case UciCommandKind::kNone: break;
    case UciCommandKind::kUnknown: Emit("info string unknown command: " + line.substr(0, 200)); break;
    case UciCommandKind::kUci: SendIdentity(); break;
    case UciCommandKind::kIsReady: Emit("readyok"); break;
    case UciCommandKind::kSetOption:
        Stop();
        SetOption(command.name, command.value);
        break;
    case UciCommandKind::kUciNewGame:
        Stop();
        if (m_loaded) m_library.NewGame();
        break;
    case UciCommandKind::kPosition:
        Stop();
        SetPosition(command);
        break;
    case UciCommandKind::kGo:
        Stop();
        StartGo(command.go);
        break;
    case UciCommandKind::kStop: Stop(); break;
    case UciCommandKind::kPonderHit:
        if (m_loaded) m_library.PonderHit();
        break;
    case UciCommandKind::kQuit: Stop(); return false;
    case UciCommandKind::kBench:
        Stop();
        RunBench(command.benchDepth > 0 ? command.benchDepth : kDefaultBenchDepth);
        break;
    }
    return true;
}

void CUciSession::SendIdentity()
{
    Emit("id name " + WideToUtf8(m_library.GetName()));
    Emit("id author " + WideToUtf8(m_library.GetAuthor()));
    // The engines search any position they are given, so every one of them
    // can ponder: the line lets a client send "go ponder".
    bool ponder = false;
    for (const CEngineOption& option : m_library.GetAllOptions()) {
        if (!IsAnnounced(option)) continue;
        ponder = ponder || EqualsNoCase(WideToUtf8(option.m_name), "Ponder");
        Emit(OptionLine(option));
    }
    if (!ponder) Emit(kPonderOptionLine);
    Emit("uciok");
}

void CUciSession::SetOption(const std::string& name, const std::string& value)
{
    if (!m_loaded) return;
    for (const CEngineOption& option : m_library.GetAllOptions()) {
        if (!IsAnnounced(option) || !EqualsNoCase(WideToUtf8(option.m_name), name)) continue;
        // A check option's value in the engines' own spelling.
        std::string text = value;
        if (option.m_type == kOptionCheck)
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (EqualsNoCase(name, "MultiPV")) {
            m_library.SetMultiPV(std::max(1, std::atoi(value.c_str())));
        } else if (!m_library.SetOption(option.m_name, Utf8ToWide(text))) {
            Emit("info string option not accepted: " + name);
        }
        return;
    }
    // Pondering needs nothing set: the client's "go ponder" asks for it.
    if (EqualsNoCase(name, "Ponder")) return;
    Emit("info string no such option: " + name);
}

void CUciSession::SetPosition(const UciCommand& command)
{
    CPosition start;
    std::vector<ChessMove> moves;
    std::string error;
    if (!BuildUciPosition(command, start, moves, error)) {
        Emit("info string " + error + "; position unchanged");
        return;
    }
    m_start = start;
    m_moves = std::move(moves);
}

void CUciSession::StartGo(const UciGoLimits& limits)
{
    if (!m_loaded) {
        Emit("bestmove 0000");
        return;
    }
    EngineGoParams parameters{};
    if (limits.moveTime) parameters.moveTime = GoTimeWord(*limits.moveTime);
    if (limits.whiteTime) parameters.whiteTime = GoTimeWord(*limits.whiteTime);
    if (limits.blackTime) parameters.blackTime = GoTimeWord(*limits.blackTime);
    parameters.whiteIncrement = GoCountWord(limits.whiteIncrement.value_or(0), kLargestGoTimeMs);
    parameters.blackIncrement = GoCountWord(limits.blackIncrement.value_or(0), kLargestGoTimeMs);
    parameters.ponder = limits.ponder ? 1 : 0;
    parameters.infinite = limits.infinite ? 1 : 0;
    if (limits.depth) parameters.depth = GoDepthWord(*limits.depth);
    // The engines take no mate limit of their own: the session ends the
    // search once a line mates within the moves given (see the limit watch),
    // and a depth ends it where there is no such mate. A mate in n moves
    // lies 2n - 1 plies deep; the margin leaves room for the reductions of
    // the engines' searches, which find a quiet mate only some plies deeper
    // than it lies. A smaller depth given stays.
    if (limits.mate) {
        const int64_t moves = std::clamp<int64_t>(*limits.mate, 1, kLargestGoDepth);
        const intptr_t plies = GoDepthWord(2 * moves - 1 + kMateDepthMargin);
        parameters.depth = parameters.depth != 0 ? std::min(parameters.depth, plies) : plies;
    }
    // No nodes to search: the smallest search the interface carries.
    if (limits.nodes && *limits.nodes <= 0) parameters.depth = 1;
    if (limits.nodes && *limits.nodes > 0) parameters.nodes = static_cast<intptr_t>(*limits.nodes);
    parameters.movesToGo = GoCountWord(limits.movesToGo.value_or(0), 1000);
    std::vector<ChessMove> searchMoves;
    if (!limits.searchMoves.empty()) {
        CPosition position = m_start;
        for (ChessMove move : m_moves)
            PlayMove(position, move);
        for (const std::string& text : limits.searchMoves) {
            std::string_view rest(text.c_str(), text.size());
            ChessMove move;
            if (ReadEngineMove(rest, move) && !move.IsNull() && position.IsLegalMove(move)) searchMoves.push_back(move);
        }
    }
    CEngineLibrary::SetSearchMoves(parameters, searchMoves);
    {
        std::lock_guard lock(m_searchMutex);
        m_searching = true;
        m_lastNodes = 0;
        m_nodeLimit = limits.nodes.value_or(0);
        m_mateLimit = limits.mate ? std::max<int64_t>(*limits.mate, 1) : 0;
        m_limitReached = false;
        m_pendingLine.active = false;
        m_selectiveDepth = 0;
        m_searchStartMs = NowMs();
    }
    const bool started = m_library.StartSearch(m_start, m_moves, ChessMove{}, parameters);
    CEngineLibrary::FreeSearchMoves(parameters);
    if (!started) {
        {
            std::lock_guard lock(m_searchMutex);
            m_searching = false;
        }
        Emit("info string the search could not be started");
        Emit("bestmove 0000");
        return;
    }
    if (m_nodeLimit > 0 || m_mateLimit > 0) {
        // The node and mate limits are watched from a thread of our own: the
        // engine's reports come on its worker, which a stop waits for. The
        // engines of this program end a node limit themselves, within a node;
        // the watch serves an engine library that does not read the word.
        EndLimitWatch();
        m_endWatch = false;
        m_limitWatch = std::thread([this] {
            std::unique_lock lock(m_searchMutex);
            m_searchChanged.wait(lock, [this] {
                return m_endWatch || !m_searching || m_limitReached || (m_nodeLimit > 0 && m_lastNodes > m_nodeLimit);
            });
            if (m_endWatch || !m_searching) return;
            lock.unlock();
            m_library.StopSearch();
        });
    }
}

void CUciSession::EndLimitWatch()
{
    if (!m_limitWatch.joinable()) return;
    {
        std::lock_guard lock(m_searchMutex);
        m_endWatch = true;
    }
    m_searchChanged.notify_all();
    m_limitWatch.join();
}

void CUciSession::Stop()
{
    if (m_loaded && m_library.IsSearchPending()) m_library.StopSearch();
    WaitForBestMove();
    EndLimitWatch();
}

void CUciSession::WaitForBestMove()
{
    std::unique_lock lock(m_searchMutex);
    if (!m_loaded) {
        m_searching = false;
        return;
    }
    m_searchChanged.wait(lock, [this] { return !m_searching; });
}

std::string CUciSession::FormatPendingLine(int selectiveDepth, int64_t nodes, int64_t nodesPerSecond) const
{
    const PendingLine& p = m_pendingLine;
    // A move from the engine's own book was not searched: no depth or score.
    if (p.bookMove) return "info string book move" + p.moves;
    std::string line = "info depth " + std::to_string(p.depth) + " seldepth " +
        std::to_string(std::max(selectiveDepth, p.depth)) + " score " + p.score + " nodes " + std::to_string(nodes);
    if (nodesPerSecond >= 0) line += " nps " + std::to_string(nodesPerSecond);
    line += " time " + std::to_string(ElapsedMs());
    if (p.multiPv > 0) line += " multipv " + std::to_string(p.multiPv);
    return line + " pv" + p.moves;
}

void CUciSession::OnDepth(int depth, int selectiveDepth, int64_t nodes, int64_t nodesPerSecond)
{
    std::string line;
    {
        std::lock_guard lock(m_searchMutex);
        m_lastNodes = nodes;
        m_selectiveDepth = std::max(m_selectiveDepth, selectiveDepth);
        if (m_pendingLine.active) {
            // A PV is followed by a depth report that brings its nodes.
            line = FormatPendingLine(selectiveDepth, nodes, nodesPerSecond);
            m_pendingLine.active = false;
        } else if (depth > 0) {
            line = "info depth " + std::to_string(depth) + " seldepth " +
                std::to_string(std::max(selectiveDepth, depth)) + " nodes " + std::to_string(nodes) + " nps " +
                std::to_string(nodesPerSecond) + " time " + std::to_string(ElapsedMs());
        }
    }
    m_searchChanged.notify_all();
    if (!line.empty()) Emit(line);
}

void CUciSession::OnCurrentMove(ChessMove move, int moveNumber, int)
{
    Emit("info currmove " + MoveText(move) + " currmovenumber " + std::to_string(moveNumber));
}

void CUciSession::FlushPendingLine()
{
    std::string line;
    {
        std::lock_guard lock(m_searchMutex);
        if (!m_pendingLine.active) return;
        line = FormatPendingLine(m_selectiveDepth, m_lastNodes, -1);
        m_pendingLine.active = false;
    }
    Emit(line);
}

void CUciSession::OnBestMove(ChessMove best, ChessMove ponder)
{
    FlushPendingLine();
    std::string line = "bestmove " + MoveText(best);
    if (!best.IsNull() && !ponder.IsNull()) line += " ponder " + MoveText(ponder);
    Emit(line);
    {
        std::lock_guard lock(m_searchMutex);
        m_searching = false;
    }
    m_searchChanged.notify_all();
}

std::string UciScoreText(int score)
{
    if (score > kMateThreshold) return "mate " + std::to_string(MatingMoves(score));
    if (score < -kMateThreshold) {
        const int plies = 32766 + score; // plies to being mated, as a positive count
        return "mate -" + std::to_string((plies + 1) / 2);
    }
    return "cp " + std::to_string(score);
}

void CUciSession::OnPV(const CPosition&, int depth, int multiPvIndex, int score, int count, const ChessMove* moves)
{
    PendingLine line;
    line.active = true;
    line.depth = depth;
    // The engines report a move from their book, unsearched, at depth 0.
    line.bookMove = depth == 0 && count > 0;
    line.score = UciScoreText(score);
    line.multiPv = m_library.GetMultiPVInForce() > 1 ? multiPvIndex : 0;
    for (int i = 0; i < count; ++i) {
        line.moves += ' ';
        line.moves += MoveText(moves[i]);
    }
    std::string previous;
    bool mateFound = false;
    {
        std::lock_guard lock(m_searchMutex);
        // A PV without its depth report goes out as it is.
        if (m_pendingLine.active) previous = FormatPendingLine(m_selectiveDepth, m_lastNodes, -1);
        m_pendingLine = std::move(line);
        const int64_t mating = MatingMoves(score);
        mateFound = m_mateLimit > 0 && mating > 0 && mating <= m_mateLimit;
        m_limitReached = m_limitReached || mateFound;
    }
    if (mateFound) m_searchChanged.notify_all();
    if (!previous.empty()) Emit(previous);
}

void CUciSession::RunBench(int depth)
{
    if (!m_loaded) {
        Emit("info string no engine library loaded");
        return;
    }
    // The same searches whatever the folder holds: no learned positions, no
    // moves from the engine's own book.
    for (const CEngineOption& option : m_library.GetAllOptions()) {
        const std::string name = WideToUtf8(option.m_name);
        if (EqualsNoCase(name, "Position Learning") || EqualsNoCase(name, "OwnBook"))
            m_library.SetOption(option.m_name, L"false");
    }
    m_library.SetOption(L"Hash", std::to_wstring(kBenchHashMegabytes));
    // Only the searches are timed: clearing the tables for each new game is
    // set-up, and a machine with lazily mapped memory would charge the first
    // touch of a freshly resized hash table to the first position.
    int64_t totalNodes = 0;
    std::chrono::steady_clock::duration searching{};
    for (const char* fen : kBenchPositions) {
        m_library.NewGame();
        UciCommand position;
        position.fen = fen;
        std::string error;
        if (!BuildUciPosition(position, m_start, m_moves, error)) {
            Emit("info string bench position refused: " + error);
            continue;
        }
        UciGoLimits limits;
        limits.depth = depth;
        m_lastNodes = 0;
        const auto started = std::chrono::steady_clock::now();
        StartGo(limits);
        WaitForBestMove();
        searching += std::chrono::steady_clock::now() - started;
        totalNodes += m_lastNodes;
    }
    const int64_t elapsedUs =
        std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::microseconds>(searching).count());
    Emit("Nodes searched: " + std::to_string(totalNodes));
    Emit("Nodes/second: " + std::to_string(totalNodes * 1000000 / elapsedUs));
    m_start.SetStartPosition();
    m_moves.clear();
}

} // namespace talvorn
