#include "engineplay/AIKernel.h"

#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"
#include "databases/books/OpeningBook.h"

#include <algorithm>

namespace talvorn {

namespace {

template <class T>
void AddOnce(std::vector<T*>& list, T* item)
{
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveAll(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

bool IsLegalIn(const CPosition& position, ChessMove move)
{
    ChessMove moves[kMaxMoves];
    const int count = CollectLegalMoves(position, moves);
    return std::find(moves, moves + count, move) != moves + count;
}

} // namespace

CAIKernel::CAIKernel(CMessageQueue& queue)
    : m_milliseconds([] {
          return static_cast<uint32_t>(
              std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
      }),
      m_notify(queue, [this](CMessage& message) { OnMessage(message); })
{ }

CAIKernel::~CAIKernel()
{
    // The worker must be done with the kernel before any member goes.
    m_state = kIdle;
    m_engine.StopSearch();
    UnregisterFromEngine();
    AttachGame(nullptr);
    if (m_bookSource != nullptr) m_bookSource->SetListener(nullptr);
}

void CAIKernel::UnregisterFromEngine()
{
    m_engine.RemoveListener(&m_alert);
    m_engine.RemoveListener(this);
}

void CAIKernel::RegisterWithEngine()
{
    // The alert sees every report before the kernel acts on it.
    UnregisterFromEngine();
    m_engine.AddListener(&m_alert);
    m_engine.AddListener(this);
}

void CAIKernel::AttachGame(CGame* game)
{
    if (m_game != nullptr) {
        m_game->RemovePositionListener(this);
        m_game->RemovePathListener(this);
        m_game->RemoveChangeListener(this);
    }
    m_game = game;
    BeginSearchOf(nullptr);
    if (m_game != nullptr) {
        m_game->AddPositionListener(this);
        m_game->AddPathListener(this);
        m_game->AddChangeListener(this);
        if (IsStandardStartPosition(m_game->GetStartPosition()))
            m_alert.Arm(0);
        else
            m_alert.Disarm();
    }
}

void CAIKernel::SelectEngine(const std::wstring& path)
{
    if (m_engine.IsLoaded() && m_engine.GetPath() == path) return;
    GoIdle();
    UnregisterFromEngine();
    m_engine.Unload();
    m_engine.Load(path, true);
    RegisterWithEngine();
}

void CAIKernel::SelectEngine(std::unique_ptr<IEngineBinding> binding, const std::wstring& path)
{
    GoIdle();
    UnregisterFromEngine();
    m_engine.Unload();
    m_engine.Load(std::move(binding), path, true);
    RegisterWithEngine();
}

void CAIKernel::SetBookSource(CLocalBookSource* source)
{
    if (m_bookSource != nullptr) m_bookSource->SetListener(nullptr);
    m_bookSource = source;
    m_bookRequest = -1;
    if (m_bookSource != nullptr) {
        m_bookSource->SetListener(this);
        m_bookSource->SetBook(m_book);
    }
}

void CAIKernel::SetBook(std::shared_ptr<COpeningBook> book, BookMode mode)
{
    m_book = std::move(book);
    if (m_bookSource != nullptr) m_bookSource->SetBook(m_book);
    for (IAIKernelBookListener* listener : std::vector(m_bookListeners))
        listener->OnBookChanged(*this);
    if (m_book != nullptr) m_book->SetBookMode(mode);
}

void CAIKernel::SetEngineOn(bool on)
{
    m_engineOn = on;
    if (on) return;
    GoIdle();
    m_analysisOn = false;
    NotifyStateListeners();
}

void CAIKernel::SetLevel(const CAIMode& level)
{
    if (level == m_level) return;
    GoIdle();
    m_level = level;
    if (m_clock != nullptr && m_game != nullptr) m_clock->ResetFromGame(*m_game);
}

void CAIKernel::SetStrengthLimit(bool limit, int elo)
{
    m_limitElo = limit;
    m_simulatedElo = elo;
}

void CAIKernel::SetCoachEnabled(bool on)
{
    m_alert.Enable(on && !(m_limitElo && m_engine.SupportsStrengthLimit() && m_simulatedElo < kCoachMinimumElo));
}

void CAIKernel::GoIdle()
{
    m_state = kIdle;
    BeginSearchOf(nullptr);
    StopEngine();
    StopClock();
}

void CAIKernel::StopClock()
{
    if (m_clock != nullptr) m_clock->Stop();
}

bool CAIKernel::IsGameOver() const
{
    CPosition position = m_game->GetCurrentPosition();
    return talvorn::IsGameOver(position);
}

void CAIKernel::BeginSearchOf(const CGame* game)
{
    ++m_searchNumber;
    m_searchedKey = game != nullptr ? game->GetCurrentPosition().GetStateKey() : 0;
    m_searchedPly = game != nullptr ? game->GetCurrentPly() : -1;
}

void CAIKernel::StopEngine()
{
    if (m_engine.IsSearchPending()) m_engine.StopSearch();
}

bool CAIKernel::PrepareEngineMove()
{
    if (!m_engineOn || m_game == nullptr || IsGameOver()) return false;
    m_lines.SetPosition(m_game->GetCurrentPosition(), 1);
    m_engineSide = m_game->GetCurrentPosition().GetSideToMove();
    BeginSearchOf(m_game);
    return true;
}

void CAIKernel::StartEngineMove()
{
    if (!PrepareEngineMove()) return;
    m_state = kBookLookup;
    // A forced move needs neither the book nor the engine.
    ChessMove moves[kMaxMoves];
    if (m_book == nullptr || m_bookSource == nullptr || CollectLegalMoves(m_game->GetCurrentPosition(), moves) == 1) {
        DecideEngineMove();
        return;
    }
    m_bookRequest = m_bookSource->QueryBestMove(m_game->GetCurrentPosition().GetSetup(), nullptr);
    if (m_bookRequest < 0) DecideEngineMove();
}

void CAIKernel::OnBookBestMove(CBookSource& source, int request, ChessMove move)
{
    if (&source != m_bookSource || request != m_bookRequest || m_state != kBookLookup) return;
    m_bookRequest = -1;
    m_state = kIdle;
    // A move the book gives that is not legal here counts as no book move, so
    // the engine still answers.
    if (move.IsNull() || !IsLegalIn(m_game->GetCurrentPosition(), move)) {
        DecideEngineMove();
        return;
    }
    m_bestMove = Pack(move);
    m_ponderMove = 0;
    PlayEngineMove();
    m_alert.Arm(0);
}

void CAIKernel::DecideEngineMove()
{
    if (!PrepareEngineMove()) return;
    ChessMove moves[kMaxMoves];
    const int count = CollectLegalMoves(m_game->GetCurrentPosition(), moves);
    if (count == 0) return;
    if (count == 1) {
        m_state = kIdle;
        m_bestMove = Pack(moves[0]);
        m_ponderMove = 0;
        PlayEngineMove();
        return;
    }
    StartThinking();
}

void CAIKernel::FillGoParams(EngineGoParams& parameters, bool ponder) const
{
    parameters.ponder = ponder ? 1 : 0;
    switch (m_level.m_type) {
    case CAIMode::kFixedDepth: parameters.depth = m_level.m_depth; break;
    case CAIMode::kTimePerMove: parameters.moveTime = m_level.m_moveTime; break;
    case CAIMode::kTimeControl:
        if (m_clock != nullptr) {
            parameters.whiteTime = m_clock->GetWhiteTime();
            parameters.blackTime = m_clock->GetBlackTime();
            parameters.whiteIncrement = m_clock->GetWhiteIncrement();
            parameters.blackIncrement = m_clock->GetBlackIncrement();
            parameters.movesToGo = m_clock->GetMovesToGo();
        }
        break;
    default: break;
    }
}

void CAIKernel::StartThinking()
{
    EngineGoParams parameters{};
    FillGoParams(parameters, false);
    m_state = kThinking;
    NoteSearchStart();
    m_engine.SetStrengthLimit(m_limitElo, m_simulatedElo);
    m_engine.SetMultiPV(1);
    if (!m_engine.StartGameSearch(*m_game, parameters, ChessMove())) m_state = kIdle;
    CEngineLibrary::FreeSearchMoves(parameters);
}

void CAIKernel::OnBestMove(ChessMove best, ChessMove ponder)
{
    m_bestMove = Pack(best);
    m_ponderMove = Pack(ponder);
    if (const int request = m_request.load(); request != 0) {
        // Under the lock, so CancelRequest cannot return while the receiver is
        // being called; a cancelled request has no receiver left.
        {
            std::lock_guard lock(m_receiverMutex);
            if (IEngineMoveReceiver* receiver = m_receiver.exchange(nullptr)) receiver->OnEngineMove(best, request);
        }
        m_request = 0;
        m_state = kIdle;
        return;
    }
    const uint64_t search = m_searchNumber.load();
    // Read and set idle in one step: the user-interface thread may change the
    // state at the same time.
    const int was = m_state.exchange(kIdle);
    if (was == kThinking && !m_analysisOn)
        m_notify.PostMessage(kBestMoveMessage, Pack(best), static_cast<intptr_t>(Pack(ponder)), MakePayload(search));
}

void CAIKernel::OnPV(const CPosition& position, int depth, int multiPvIndex, int score, int count,
                     const ChessMove* moves)
{
    auto line = std::make_unique<CEngineLine>();
    line->m_index = multiPvIndex;
    line->m_depth = depth;
    line->m_score = score;
    line->m_positionKey = position.GetHashKey();
    line->m_moveNumber = position.GetSetup().moveNumber;
    CPosition walk = position;
    for (int i = 0; i < count; ++i) {
        CMoveNode node(moves[i]);
        node.CompleteMoveInfo(walk);
        PlayMove(walk, moves[i]);
        line->m_moves.push_back(std::move(node));
    }
    m_notify.PostMessage(kLineMessage, 0, 0, MakePayload(std::move(line)));
}

void CAIKernel::OnEngineFailed()
{
    // Runs on the thread that met the time-out; the message brings it to the
    // user-interface thread.
    m_state = kIdle;
    m_notify.PostMessage(kEngineFailedMessage);
}

void CAIKernel::OnMessage(CMessage& message)
{
    if (message.m_id == kBestMoveMessage) {
        const uint64_t* search = message.PayloadValue<uint64_t>();
        OnEngineBestMoveMessage(static_cast<uint32_t>(message.m_wParam), static_cast<uint32_t>(message.m_lParam),
                                search != nullptr ? *search : 0);
    } else if (message.m_id == kLineMessage) {
        if (auto* line = message.PayloadValue<std::unique_ptr<CEngineLine>>()) m_lines.MergeLine(std::move(*line));
    } else if (message.m_id == kEngineFailedMessage) {
        m_state = kIdle;
        StopClock();
        SetEngineOn(false);
    }
}

void CAIKernel::OnEngineBestMoveMessage(uint32_t best, uint32_t ponder, uint64_t search)
{
    // A best move of a search the kernel has left behind (engine switched off
    // or changed, the user moved elsewhere) belongs to no position here.
    if (!m_engineOn || m_game == nullptr || search != m_searchNumber.load() ||
        m_game->GetCurrentPly() != m_searchedPly || m_game->GetCurrentPosition().GetStateKey() != m_searchedKey)
        return;
    m_bestMove = best;
    m_ponderMove = ponder;
    PlayEngineMove();
    if (m_ponderOn && ponder != 0) StartPondering();
}

void CAIKernel::PlayEngineMove()
{
    if (m_game == nullptr) return;
    const CPosition& position = m_game->GetCurrentPosition();
    ChessMove best = GetBestMove();
    if (best.IsNull() || !IsLegalIn(position, best)) {
        // Nothing illegal reaches move entry: the first legal move stands in.
        ChessMove moves[kMaxMoves];
        if (CollectLegalMoves(position, moves) == 0) return;
        best = moves[0];
        m_bestMove = Pack(best);
        m_ponderMove = 0;
    }
    BeginSearchOf(nullptr);
    m_game->EnterMove(best);
}

void CAIKernel::StartPondering()
{
    if (!m_ponderOn || m_game == nullptr ||
        (m_level.m_type != CAIMode::kTimePerMove && m_level.m_type != CAIMode::kTimeControl))
        return;
    const ChessMove expected = GetPonderMove();
    CPosition copy = m_game->GetCurrentPosition();
    if (expected.IsNull() || !IsLegalIn(copy, expected)) return;
    EngineGoParams parameters{};
    FillGoParams(parameters, true);
    for (IAIKernelPonderListener* listener : std::vector(m_ponderListeners))
        listener->OnPonderStarted(*this, copy, expected);
    PlayMove(copy, expected);
    if (talvorn::IsGameOver(copy)) return;
    m_state = kPondering;
    NoteSearchStart();
    m_lines.SetPosition(copy, 1);
    m_engine.SetStrengthLimit(m_limitElo, m_simulatedElo);
    m_engine.SetMultiPV(1);
    if (!m_engine.StartGameSearch(*m_game, parameters, expected)) m_state = kIdle;
}

void CAIKernel::OnUserMove(ChessMove move)
{
    if (m_state == kPondering && move == GetPonderMove()) {
        for (IAIKernelPonderListener* listener : std::vector(m_ponderListeners))
            listener->OnPonderEnded(*this);
        m_engineSide = m_game->GetCurrentPosition().GetSideToMove();
        BeginSearchOf(m_game);
        m_state = kThinking;
        m_engine.PonderHit();
        return;
    }
    if (m_state == kPondering) {
        m_state = kIdle;
        StopEngine();
    }
    StartEngineMove();
}

void CAIKernel::OnPathChanged(CGame&) { OnGameEdited(); }

void CAIKernel::OnGameChanged(CGame&) { OnGameEdited(); }

void CAIKernel::OnGameEdited()
{
    if (m_analysisOn) return;
    GoIdle();
    m_alert.Disarm();
}

void CAIKernel::OnPositionChanged(CGame&) { }

void CAIKernel::RequestHint(IEngineMoveReceiver* receiver)
{
    if (m_game == nullptr) return;
    GoIdle();
    const CPosition& position = m_game->GetCurrentPosition();
    m_lines.SetPosition(position, 1);
    if (m_book != nullptr && m_book->GetBookMode() != kBookModeOff) {
        const BookMode mode = m_book->GetBookMode();
        m_book->SetBookMode(kBookModeBestMove);
        const ChessMove move = m_book->ChooseMove(position.GetSetup());
        m_book->SetBookMode(mode);
        if (!move.IsNull() && IsLegalIn(position, move)) {
            ReportBookMove(move);
            receiver->OnEngineMove(move, IEngineMoveReceiver::kHint);
            return;
        }
    }
    StartRequest(receiver, IEngineMoveReceiver::kHint, nullptr);
}

bool CAIKernel::RequestThreat(IEngineMoveReceiver* receiver)
{
    if (m_game == nullptr) return false;
    CPosition position = m_game->GetCurrentPosition();
    if (position.IsInCheck() || (m_game->GetCurrentPly() > 0 && m_game->GetCurrentMove().IsNullMove())) return false;
    GoIdle();
    PlayMove(position, ChessMove());
    m_lines.SetPosition(position, 1);
    return StartRequest(receiver, IEngineMoveReceiver::kThreat, &position);
}

bool CAIKernel::StartRequest(IEngineMoveReceiver* receiver, int kind, const CPosition* position)
{
    m_receiver = receiver;
    m_request = kind;
    m_state = kThinking;
    NoteSearchStart();
    EngineGoParams parameters{};
    parameters.moveTime = kRequestMoveTime;
    m_engine.SetStrengthLimit(false, m_simulatedElo);
    m_engine.SetMultiPV(1);
    const bool started = position != nullptr ? m_engine.StartPositionSearch(*position, parameters)
                                             : m_engine.StartGameSearch(*m_game, parameters, ChessMove());
    if (!started) {
        m_receiver = nullptr;
        m_request = 0;
        m_state = kIdle;
    }
    return started;
}

void CAIKernel::CancelRequest(IEngineMoveReceiver* receiver)
{
    {
        std::lock_guard lock(m_receiverMutex);
        if (m_receiver.load() != receiver) return;
        m_receiver = nullptr;
    }
    StopEngine();
    m_request = 0;
    m_state = kIdle;
}

void CAIKernel::ReportBookMove(ChessMove move)
{
    const CPosition& position = m_game->GetCurrentPosition();
    auto line = std::make_unique<CEngineLine>();
    line->m_book = true;
    line->m_positionKey = position.GetHashKey();
    line->m_moveNumber = position.GetSetup().moveNumber;
    CMoveNode node(move);
    node.CompleteMoveInfo(position);
    line->m_moves.push_back(std::move(node));
    m_lines.MergeLine(std::move(line));
}

void CAIKernel::NotifyStateListeners()
{
    for (IAIKernelStateListener* listener : std::vector(m_stateListeners))
        listener->OnKernelChanged(*this);
}

void CAIKernel::AddStateListener(IAIKernelStateListener* listener) { AddOnce(m_stateListeners, listener); }
void CAIKernel::RemoveStateListener(IAIKernelStateListener* listener) { RemoveAll(m_stateListeners, listener); }
void CAIKernel::AddPonderListener(IAIKernelPonderListener* listener) { AddOnce(m_ponderListeners, listener); }
void CAIKernel::RemovePonderListener(IAIKernelPonderListener* listener) { RemoveAll(m_ponderListeners, listener); }
void CAIKernel::AddBookListener(IAIKernelBookListener* listener) { AddOnce(m_bookListeners, listener); }
void CAIKernel::RemoveBookListener(IAIKernelBookListener* listener) { RemoveAll(m_bookListeners, listener); }

} // namespace talvorn
