#pragma once
// Asynchronous book queries. The user-interface thread asks a book source for
// the best book move of a position or for all book moves with their
// statistics, gets a request number at once and later the answer on the
// user-interface thread through the source's listener. Replies may arrive in
// any order; a listener tells them apart by their request number.

#include "core/chess/ChessMove.h"
#include "core/chess/Position.h"
#include "databases/books/BookStatistics.h"

#include <string>
#include <vector>

namespace talvorn {

class CBookSource;
class CMoveNode;

class IBookSourceListener {
public:
    // All book moves of the position of request `requestId`, the statistics of
    // each move (parallel to moves) and of the position. The arrays belong to
    // the source and are valid only during the call.
    virtual void OnBookMoves(CBookSource& source, int requestId, const std::vector<CMoveNode>& moves,
                             const std::vector<CBookStatistics>& moveStatistics,
                             const CBookStatistics& positionStatistics) = 0;
    // The move the book plays in the position of request `requestId`; the
    // null move when the book has none.
    virtual void OnBookBestMove(CBookSource& source, int requestId, ChessMove move) = 0;

protected:
    ~IBookSourceListener() = default;
};

class CBookSource {
public:
    CBookSource() = default;
    virtual ~CBookSource() = default;
    CBookSource(const CBookSource&) = delete;
    CBookSource& operator=(const CBookSource&) = delete;

    // Null drops the replies that arrive from then on.
    virtual void SetListener(IBookSourceListener* listener) = 0;
    // Both queries copy the position, so it need not outlive the call. They
    // return the request number (also written to *requestId when it is not
    // null), or -1 when no query could be started: then no reply follows and
    // *requestId is left as it was.
    virtual int QueryAllMoves(const PositionSetup& position, int* requestId) = 0;
    virtual int QueryBestMove(const PositionSetup& position, int* requestId) = 0;
    virtual void Close() = 0;
    // Whether all-moves replies carry game statistics.
    virtual bool HasStatistics() const = 0;
    // Why the source last answered without moves because it failed (a
    // server that cannot be reached); empty when it did not fail.
    virtual std::wstring GetLastFailureText() const { return {}; }
};

} // namespace talvorn
