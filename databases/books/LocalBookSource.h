#pragma once
// The book source over an opened local book: each query runs on a worker
// thread of its own at lowered priority, and its reply is posted to a message
// target on the user-interface queue, which hands it to the listener.
//
// The source shares ownership of the book: every query keeps the book it was
// started on alive until it has posted, so the owner may change or release
// the book at any time. A reply that arrives after the source was destroyed
// is freed by the message queue without delivery. The destructor waits (with
// a time-out) for the workers still running.

#include "databases/books/BookSource.h"
#include "databases/books/OpeningBook.h"
#include "platform/MessageTarget.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace talvorn {

class CLocalBookSource : public CBookSource {
public:
    // Message numbers of the reply target.
    static constexpr unsigned kAllMovesReply = kAppMessageBase;
    static constexpr unsigned kBestMoveReply = kAppMessageBase + 1;
    // How long the destructor waits for running workers.
    static constexpr std::chrono::milliseconds kWorkerWait{5000};

    explicit CLocalBookSource(CMessageQueue& queue = CMessageQueue::Main());
    ~CLocalBookSource() override;

    // Null means no book: queries then return -1.
    void SetBook(std::shared_ptr<COpeningBook> book);
    std::shared_ptr<COpeningBook> GetBook() const;

    void SetListener(IBookSourceListener* listener) override;
    int QueryAllMoves(const PositionSetup& position, int* requestId) override;
    int QueryBestMove(const PositionSetup& position, int* requestId) override;
    void Close() override { }
    bool HasStatistics() const override;

    // Number of workers that have not finished yet.
    int GetRunningQueries() const;

    // The packed form of a best-move reply: from in bits 0-5, to in bits
    // 6-11, promotion piece in bits 12-15.
    static uintptr_t PackMove(ChessMove move);
    static ChessMove UnpackMove(uintptr_t packed);

private:
    enum class QueryKind { AllMoves, BestMove };
    struct WorkerCount;
    struct AllMovesReply;

    int PostQuery(QueryKind kind, const PositionSetup& position, int* requestId);
    void OnMessage(CMessage& message);
    void OnAllMovesReply(AllMovesReply& reply);
    void OnBestMoveReply(uintptr_t packedMove, int requestId);

    CMessageQueue& m_queue;
    mutable std::mutex m_mutex; // guards the book
    int m_nextRequest = 0;
    std::shared_ptr<COpeningBook> m_book;
    IBookSourceListener* m_listener = nullptr;
    std::unique_ptr<CMessageTarget> m_replyTarget;
    std::shared_ptr<WorkerCount> m_workers;
};

} // namespace talvorn
