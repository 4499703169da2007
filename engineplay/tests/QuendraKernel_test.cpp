// The AI kernel driving the real Quendra 13 engine library: a game against
// its own predictions with pondering, multi-line analysis, hints and threats.
// Searches are kept short because these tests also run under the sanitizers.
#include "engineplay/AIKernel.h"

#include "core/chess/Game.h"
#include "core/chess/MoveNode.h"
#include "engineplay/EngineChess.h"
#include "engineplay/tests/EngineReportRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

using namespace talvorn;
using namespace talvorn::enginetest;
using namespace std::chrono_literals;

namespace {

const std::wstring kQuendraPath = L"" QUENDRA13_ENGINE_PATH;

bool IsLegal(const CPosition& position, ChessMove move)
{
    ChessMove moves[kMaxMoves];
    return !move.IsNull() && FindChessMove(moves, CollectLegalMoves(position, moves), move) >= 0;
}

// The engine's own best moves, before the kernel checks them.
class BestMoveRecorder : public IEngineListener {
public:
    void OnDepth(int, int, int64_t, int64_t) override { }
    void OnCurrentMove(ChessMove, int, int) override { }
    void OnPV(const CPosition&, int, int, int, int, const ChessMove*) override { }
    void OnBestMove(ChessMove best, ChessMove) override
    {
        std::lock_guard lock(m_mutex);
        m_last = best;
    }
    // Waits until the engine's latest best move is `move`.
    bool WaitForLast(ChessMove move)
    {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (m_last == move) return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

private:
    std::mutex m_mutex;
    ChessMove m_last;
};

class AnswerRecorder : public IEngineMoveReceiver {
public:
    void OnEngineMove(ChessMove move, int kind) override
    {
        std::lock_guard lock(m_mutex);
        m_answers.emplace_back(move, kind);
    }
    std::vector<std::pair<ChessMove, int>> WaitForAnswer()
    {
        for (int i = 0; i < 20000; ++i) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_answers.empty()) return m_answers;
            }
            std::this_thread::sleep_for(1ms);
        }
        return {};
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<ChessMove, int>> m_answers;
};

// The engine keeps what it learns in the writable folder: the test
// executable's folder is not one for root (other users may enter it), so
// the user's data folder is one of the test's own.
class ScopedDataHome {
public:
    ScopedDataHome()
    {
        if (const char* value = std::getenv("XDG_DATA_HOME")) m_saved = value;
        std::string pattern = (std::filesystem::temp_directory_path() / "talvorn-kernel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_folder = pattern;
        ::setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (m_saved)
            ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::optional<std::string> m_saved;
    std::string m_folder;
};

class QuendraKernelTest : public ::testing::Test {
protected:
    QuendraKernelTest()
    {
        m_kernel.SelectEngine(kQuendraPath);
        m_kernel.GetEngine().AddListener(&m_bestMoves);
        m_kernel.AttachGame(&m_game);
    }
    ~QuendraKernelTest() override
    {
        m_kernel.AttachGame(nullptr);
        m_kernel.GetEngine().RemoveListener(&m_bestMoves);
    }

    bool PumpUntilPly(int ply)
    {
        for (int i = 0; i < 2000 && m_game.GetCurrentPly() < ply; ++i)
            m_queue.WaitAndPump(10ms);
        return m_game.GetCurrentPly() >= ply;
    }
    // Answers on the engine's search through a hint or threat request cut
    // short, as the user's "move now" does.
    std::vector<std::pair<ChessMove, int>> Answer(AnswerRecorder& receiver)
    {
        std::this_thread::sleep_for(200ms);
        m_kernel.GetEngine().StopSearch();
        return receiver.WaitForAnswer();
    }

    ScopedDataHome m_dataHome; // first: it outlives the engine
    CMessageQueue m_queue;
    CGame m_game;
    BestMoveRecorder m_bestMoves;
    CAIKernel m_kernel{m_queue};
};

TEST_F(QuendraKernelTest, PlaysFortyLegalPliesWithPonderHitsAndMisses)
{
    m_kernel.SetLevel(CAIMode::MoveTime(100));
    m_kernel.SetPonder(true);
    m_kernel.StartEngineMove();
    int hits = 0, misses = 0;
    bool over = false;
    for (int ply = 1; ply < 40 && !over; ply += 2) {
        ASSERT_TRUE(PumpUntilPly(ply)) << "no engine move at ply " << ply;
        const ChessMove played = m_game.GetCurrentMove().GetMove();
        // The kernel played the engine's own move: nothing stood in for it.
        EXPECT_TRUE(m_bestMoves.WaitForLast(played)) << Text(played) << " at ply " << ply;
        CPosition position = m_game.GetCurrentPosition();
        if ((over = IsGameOver(position))) break;

        // The other side follows the engine's prediction, twice a different
        // legal move.
        ChessMove reply = m_kernel.GetPonderMove();
        const bool pondering = m_kernel.GetState() == CAIKernel::kPondering;
        if (!IsLegal(position, reply) || ply == 5 || ply == 19) {
            ChessMove moves[kMaxMoves];
            const int count = CollectLegalMoves(position, moves);
            reply = moves[0] == reply && count > 1 ? moves[1] : moves[0];
        }
        if (pondering && reply == m_kernel.GetPonderMove())
            ++hits;
        else if (pondering)
            ++misses;
        m_game.EnterMove(reply);
        m_kernel.OnUserMove(reply);
        over = IsGameOver(position = m_game.GetCurrentPosition());
    }
    m_kernel.StopEngine();
    EXPECT_TRUE(m_game.GetCurrentPly() >= 40 || over) << m_game.GetCurrentPly();
    EXPECT_GT(hits, 0);
    EXPECT_GT(misses, 0);
}

TEST_F(QuendraKernelTest, ThreeAnalysisLinesStartWithDifferentMoves)
{
    m_kernel.SetMultiPV(3);
    m_kernel.SetAnalysis(true);
    const auto complete = [&] {
        for (int i = 0; i < 3; ++i) {
            const CEngineLine* line = m_kernel.GetLines().GetLine(i);
            if (line == nullptr || line->m_moves.empty() || line->m_depth < 4) return false;
        }
        return true;
    };
    for (int i = 0; i < 1000 && !complete(); ++i)
        m_queue.WaitAndPump(10ms);
    m_kernel.SetAnalysis(false);
    ASSERT_TRUE(complete());
    std::set<std::string> first;
    for (int i = 0; i < 3; ++i) {
        const ChessMove move = m_kernel.GetLines().GetLine(i)->m_moves[0].GetMove();
        EXPECT_TRUE(IsLegal(m_game.GetCurrentPosition(), move)) << Text(move);
        first.insert(Text(move));
    }
    EXPECT_EQ(first.size(), 3u);
}

TEST_F(QuendraKernelTest, HintAndThreatAnswerWithLegalMoves)
{
    for (const char* text : {"e2e4", "e7e5", "g1f3"})
        m_game.EnterMove(Move(text));

    AnswerRecorder hint;
    m_kernel.RequestHint(&hint);
    const auto hints = Answer(hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].second, IEngineMoveReceiver::kHint);
    EXPECT_TRUE(IsLegal(m_game.GetCurrentPosition(), hints[0].first)) << Text(hints[0].first);

    // The threat is White's move after Black passes.
    AnswerRecorder threat;
    ASSERT_TRUE(m_kernel.RequestThreat(&threat));
    const auto threats = Answer(threat);
    ASSERT_EQ(threats.size(), 1u);
    EXPECT_EQ(threats[0].second, IEngineMoveReceiver::kThreat);
    CPosition afterPass = m_game.GetCurrentPosition();
    PlayMove(afterPass, ChessMove());
    EXPECT_TRUE(IsLegal(afterPass, threats[0].first)) << Text(threats[0].first);
    EXPECT_EQ(m_game.GetCurrentPly(), 3);
}

} // namespace
