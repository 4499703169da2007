#pragma once
// A book source for tests: it records its queries and calls, and answers
// only when the test says so, with the moves the test gives.

#include "core/chess/MoveNode.h"
#include "core/chess/Position.h"
#include "databases/books/BookSource.h"

#include <string>
#include <vector>

namespace talvorn::testing {

class CScriptedBookSource : public CBookSource {
public:
    explicit CScriptedBookSource(std::string name = {}, std::vector<std::string>* log = nullptr)
        : m_name(std::move(name)), m_log(log)
    { }

    void SetListener(IBookSourceListener* listener) override
    {
        m_listener = listener;
        Log(listener != nullptr ? "listener" : "no listener");
    }
    int QueryAllMoves(const PositionSetup& position, int* requestId) override
    {
        if (m_refuse) return -1;
        const int id = m_nextId++;
        if (requestId != nullptr) *requestId = id;
        m_queries.push_back({id, position});
        return id;
    }
    int QueryBestMove(const PositionSetup&, int*) override { return -1; }
    void Close() override
    {
        ++m_closes;
        Log("close");
    }
    bool HasStatistics() const override { return m_statistics; }
    std::wstring GetLastFailureText() const override { return m_failure; }

    // Answers the query at `index` of m_queries with the moves and statistics.
    void Answer(size_t index, const std::vector<CMoveNode>& moves = {},
                const std::vector<CBookStatistics>& statistics = {}, const CBookStatistics& position = {})
    {
        if (m_listener == nullptr) return;
        std::vector<CBookStatistics> records = statistics;
        records.resize(moves.size());
        m_listener->OnBookMoves(*this, m_queries.at(index).m_id, moves, records, position);
    }
    void AnswerLast(const std::vector<CMoveNode>& moves = {}, const std::vector<CBookStatistics>& statistics = {},
                    const CBookStatistics& position = {})
    {
        Answer(m_queries.size() - 1, moves, statistics, position);
    }

    struct Query {
        int m_id;
        PositionSetup m_position;
    };
    std::vector<Query> m_queries;
    IBookSourceListener* m_listener = nullptr;
    bool m_statistics = true;
    bool m_refuse = false;  // queries return -1, as without a book
    std::wstring m_failure; // why the answers come without moves
    int m_closes = 0;

private:
    void Log(const std::string& what)
    {
        if (m_log != nullptr) m_log->push_back(m_name + " " + what);
    }

    std::string m_name;
    std::vector<std::string>* m_log;
    int m_nextId = 0;
};

} // namespace talvorn::testing
