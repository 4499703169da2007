/*
 * Answers book queries without blocking the caller and hands the results to a listener. A query
 * takes a reference to the current book and a request number, and a detached worker asks the book
 * and posts a reply. OnMessage then unpacks that reply on the receiving side and calls the
 * listener with the same number. Two locks are used: m_mutex covers the book and the numbering,
 * while the worker count has its own, so waiting for workers does not block SetBook.
 */
#include "databases/books/LocalBookSource.h"

#include "core/chess/MoveNode.h"
#include "platform/ThreadPriority.h"

#include <array>
#include <condition_variable>
#include <thread>
#include <utility>

namespace talvorn {

namespace {

// Move symbols that stand for the assessment classes 0 to 3 of listed moves.
constexpr int kClassSymbols[] = {1, 5, 6, 2};

} // namespace

// Counts the workers that have not finished; shared with them, so a worker
// that outlives a destructor that stopped waiting still counts down safely.
struct CLocalBookSource::WorkerCount {
    std::mutex m_mutex;
    std::condition_variable m_done;
    // Guarded by m_mutex of this struct, not by the mutex of the source.
    int m_running = 0;

    void Add()
    {
        std::lock_guard lock(m_mutex);
        ++m_running;
    }
    void Remove()
    {
        std::lock_guard lock(m_mutex);
        --m_running;
        // Wakes the destructor, which checks for zero itself, so notifying at every count is
        // harmless.
        m_done.notify_all();
    }
};

// Filled in one of two ways: with statistics, the move and statistics vectors are set; without,
// only the raw entries and their count are, and OnAllMovesReply turns these into moves. The
// position travels along because that step needs it.
struct CLocalBookSource::AllMovesReply : CMessagePayload {
    bool m_hasStatistics = false;
    int m_requestId = 0;
    std::array<BookMoveEntry, kBookMoveCapacity> m_entries{};
    size_t m_entryCount = 0;
    PositionSetup m_position;
    std::vector<CMoveNode> m_moves;
    std::vector<CBookStatistics> m_moveStatistics;
    CBookStatistics m_positionStatistics;
};

CLocalBookSource::CLocalBookSource(CMessageQueue& queue)
    : m_queue(queue), m_workers(std::make_shared<WorkerCount>()) { }

CLocalBookSource::~CLocalBookSource()
{
    {
        std::unique_lock lock(m_workers->m_mutex);
        // Returns at once when nothing runs. After a time-out destruction simply goes on, which
        // works because a worker holds its own references and does not use the source.
        m_workers->m_done.wait_for(lock, kWorkerWait, [&] { return m_workers->m_running == 0; });
    }
    // Replies still queued are freed with the target.
    m_replyTarget.reset();
}

void CLocalBookSource::SetBook(std::shared_ptr<COpeningBook> book)
{
    std::lock_guard lock(m_mutex);
    m_book = std::move(book);
}

std::shared_ptr<COpeningBook> CLocalBookSource::GetBook() const
{
    std::lock_guard lock(m_mutex);
    return m_book;
}

void CLocalBookSource::SetListener(IBookSourceListener* listener) { m_listener = listener; }

int CLocalBookSource::QueryAllMoves(const PositionSetup& position, int* requestId)
{
    return PostQuery(QueryKind::AllMoves, position, requestId);
}

int CLocalBookSource::QueryBestMove(const PositionSetup& position, int* requestId)
{
    return PostQuery(QueryKind::BestMove, position, requestId);
}

bool CLocalBookSource::HasStatistics() const
{
    // The local reference keeps the book alive through both calls even if SetBook replaces it
    // meanwhile.
    const std::shared_ptr<COpeningBook> book = GetBook();
    if (book == nullptr) return false;
    CBookStatisticsSource* statistics = book->GetStatisticsSource();
    return statistics != nullptr && statistics->IsAvailable();
}

// A worker counts itself out after posting, so zero means that every reply is posted, not that the
// listener has received it.
int CLocalBookSource::GetRunningQueries() const
{
    std::lock_guard lock(m_workers->m_mutex);
    return m_workers->m_running;
}

uintptr_t CLocalBookSource::PackMove(ChessMove move)
{
    // From 12 to 28 without promotion packs to 12 + 28 * 64 = 1804; unpacking gives 1804 & 63 = 12
    // and 1804 >> 6 = 28. The masks keep an oversized field from spilling into its neighbour.
    return (static_cast<uintptr_t>(move.from) & 63) | ((static_cast<uintptr_t>(move.to) & 63) << 6) |
        ((static_cast<uintptr_t>(move.promotion) & 15) << 12);
}

ChessMove CLocalBookSource::UnpackMove(uintptr_t packed)
{
    return ChessMove(static_cast<int>(packed & 63), static_cast<int>((packed >> 6) & 63),
                     static_cast<int>((packed >> 12) & 15));
}

namespace {

// Everything a worker needs; it holds the book until the worker is done.
struct QueryJob {
    int m_requestId = 0;
    PositionSetup m_position;
    std::shared_ptr<COpeningBook> m_book;
    CMessageTargetHandle m_replyTarget;
};

} // namespace

// Shared path of both query kinds. Returns the request number, or -1 without a book; in that case
// requestId is not written and no number is used up.
int CLocalBookSource::PostQuery(QueryKind kind, const PositionSetup& position, int* requestId)
{
    // Created by the first query and kept for later ones. No lock covers this, so queries must not
    // be started from several threads at once.
    if (m_replyTarget == nullptr)
        m_replyTarget = std::make_unique<CMessageTarget>(m_queue, [this](CMessage& message) { OnMessage(message); });
    QueryJob job;
    {
        std::lock_guard lock(m_mutex);
        if (m_book == nullptr) return -1;
        // Taken under the same lock as the null check, so the job has a valid book whatever
        // SetBook does afterwards.
        job.m_book = m_book;
        job.m_requestId = m_nextRequest++;
    }
    // Written before the worker starts, so the caller's variable is set before a reply can exist.
    if (requestId != nullptr) *requestId = job.m_requestId;
    job.m_position = position;
    job.m_replyTarget = m_replyTarget->GetHandle();
    // Copied out because the job is moved into the thread below.
    const int number = job.m_requestId;

    // Must come before the thread starts; otherwise the destructor could see zero while a worker
    // is just beginning.
    m_workers->Add();
    // Captures no pointer to the source, only the job and a share of the count. It is mutable
    // because the book reference is released inside.
    std::thread([kind, job = std::move(job), workers = m_workers]() mutable {
        LowerCurrentThreadPriority(2);
        if (kind == QueryKind::BestMove) {
            const ChessMove move = job.m_book->ChooseMove(job.m_position);
            // The move and the number fit into the two message parameters, so this reply needs no
            // payload.
            job.m_replyTarget.PostMessage(kBestMoveReply, PackMove(move), job.m_requestId);
        } else {
            auto reply = std::make_unique<AllMovesReply>();
            reply->m_requestId = job.m_requestId;
            reply->m_position = job.m_position;
            if (CBookStatisticsSource* statistics = job.m_book->GetStatisticsSource()) {
                reply->m_hasStatistics = true;
                statistics->GetStatistics(job.m_position, reply->m_positionStatistics, reply->m_moves,
                                          reply->m_moveStatistics);
            } else {
                BookMoveEntry* end = job.m_book->GetMoves(job.m_position, reply->m_entries.data());
                // The distance from the start of the array is the number of entries: an end
                // pointer three entries on gives 3. The limit keeps the later loop inside the
                // array.
                reply->m_entryCount = std::min(static_cast<size_t>(end - reply->m_entries.data()), kBookMoveCapacity);
            }
            job.m_replyTarget.PostMessage(kAllMovesReply, 0, 0, std::move(reply));
        }
        // Release the book before counting down, so a waiting destructor
        // never sees the book still held by a finished worker.
        job.m_book.reset();
        workers->Remove();
    }).detach();
    return number;
}

void CLocalBookSource::OnMessage(CMessage& message)
{
    if (message.m_id == kBestMoveReply) {
        OnBestMoveReply(message.m_wParam, static_cast<int>(message.m_lParam));
    } else if (message.m_id == kAllMovesReply) {
        // A missing payload or one of another type gives null here, and the message is dropped.
        if (auto* reply = dynamic_cast<AllMovesReply*>(message.m_payload.get())) OnAllMovesReply(*reply);
    }
}

void CLocalBookSource::OnAllMovesReply(AllMovesReply& reply)
{
    // Checked on delivery, not when the query starts, so a listener removed in between gets
    // nothing.
    if (m_listener == nullptr) return;
    if (reply.m_hasStatistics) {
        m_listener->OnBookMoves(*this, reply.m_requestId, reply.m_moves, reply.m_moveStatistics,
                                reply.m_positionStatistics);
        return;
    }
    CPosition position(reply.m_position);
    std::vector<CMoveNode> moves;
    moves.reserve(reply.m_entryCount);
    for (size_t i = 0; i < reply.m_entryCount; ++i) {
        const BookMoveEntry& entry = reply.m_entries[i];
        // A move that is not legal here cannot be completed; it is left out.
        if (!position.IsLegalMove(entry.GetMove())) continue;
        CMoveNode& node = moves.emplace_back(entry.GetMove());
        position.TestMove(node, true);
        if (entry.m_class >= 0 && entry.m_class < static_cast<int>(std::size(kClassSymbols)))
            node.m_annotations.SetSymbol(kClassSymbols[entry.m_class]);
    }
    // Sized after illegal moves were dropped, so the listener still gets one statistics object per
    // move, here a default one.
    const std::vector<CBookStatistics> moveStatistics(moves.size());
    m_listener->OnBookMoves(*this, reply.m_requestId, moves, moveStatistics, CBookStatistics());
}

void CLocalBookSource::OnBestMoveReply(uintptr_t packedMove, int requestId)
{
    if (m_listener != nullptr) m_listener->OnBookBestMove(*this, requestId, UnpackMove(packedMove));
}

} // namespace talvorn
