/*
 * Checks the guard that asks before a game with unsaved edits is replaced. MarkUnchanged sets the
 * state that later checks compare the game with, and IsChanged reports a difference from it.
 * MayReplace asks its question only for a changed game and calls the save function only when the
 * answer is Save.
 */
#include "app/GameChangeGuard.h"

#include "core/chess/Game.h"
#include "core/pgn/PgnGame.h"

#include <gtest/gtest.h>

#include <functional>

using namespace talvorn;

namespace {

// Carries a header, a comment and a variation, so the edits have something to alter. EXPECT is
// used because a fatal assertion needs a function returning void.
CGame Annotated()
{
    CGame game;
    EXPECT_TRUE(ParsePgnGame(L"[White \"A\"]\n\n1. e4 {best by test} e5 (1... c5) 2. Nf3 *\n", &game));
    return game;
}

TEST(GameChangeGuardTest, EditsCountMovingThroughTheGameDoesNot)
{
    const struct {
        const char* edit;
        std::function<void(CGame&)> apply;
        bool changed;
    } cases[] = {
        {"nothing", [](CGame&) {}, false},
        {"moving to the end and back",
         [](CGame& game) {
             game.GoToLineEnd();
             game.GoBack();
         },
         false},
        {"a move entered",
         [](CGame& game) {
             game.GoToLineEnd();
             // Squares are file times 8 plus rank, both from 0: g8 is 6 * 8 + 7 = 55 and f6 is 5 *
             // 8 + 5 = 45.
             game.EnterMove(ChessMove(6 * 8 + 7, 5 * 8 + 5)); // Ng8-f6
         },
         true},
        {"the remaining moves deleted",
         [](CGame& game) {
             game.GoForward();
             game.DeleteRemainingMoves();
         },
         true},
        {"the annotations removed", [](CGame& game) { game.RemoveAnnotations(); }, true},
        {"a header field",
         [](CGame& game) {
             CGameHeader header = game.GetHeader();
             header.m_event = {};
             header.m_event.m_name = L"Club";
             game.SetHeader(header);
         },
         true},
        {"a header field set back",
         [](CGame& game) {
             CGameHeader header = game.GetHeader();
             // The header is really set twice, to B and back to A. The content decides, not the
             // number of edits.
             header.m_white = L"B";
             game.SetHeader(header);
             header.m_white = L"A";
             game.SetHeader(header);
         },
         false},
    };
    for (const auto& edit : cases) {
        SCOPED_TRACE(edit.edit);
        CGame game = Annotated();
        CGameChangeGuard guard;
        guard.MarkUnchanged(game);
        edit.apply(game);
        EXPECT_EQ(guard.IsChanged(game), edit.changed);
    }
}

TEST(GameChangeGuardTest, TheAnswerDecidesAndAReplacedGameIsNotAskedForAgain)
{
    const struct {
        ReplaceAnswer answer;
        bool saves;
        bool mayReplace;
    } cases[] = {
        {ReplaceAnswer::Save, true, true},
        {ReplaceAnswer::Save, false, false}, // the save failed or was cancelled
        {ReplaceAnswer::Discard, false, true},
        {ReplaceAnswer::Cancel, false, false},
    };
    for (const auto& answer : cases) {
        SCOPED_TRACE(static_cast<int>(answer.answer));
        CGame game;
        CGameChangeGuard guard;
        guard.MarkUnchanged(game);
        int questions = 0;
        int saves = 0;
        // Both callbacks count their calls, so an extra question or save shows up.
        const auto ask = [&] {
            ++questions;
            return answer.answer;
        };
        const auto save = [&] {
            ++saves;
            return answer.saves;
        };
        EXPECT_TRUE(guard.MayReplace(game, ask, save)) << "unchanged: no question";
        EXPECT_EQ(questions, 0);
        // e2-e4, from 33 to 35, makes the game differ from its marked state.
        game.EnterMove(ChessMove(4 * 8 + 1, 4 * 8 + 3));
        EXPECT_EQ(guard.MayReplace(game, ask, save), answer.mayReplace);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(saves, answer.answer == ReplaceAnswer::Save ? 1 : 0);
        // Permission to replace also clears the change, even after Discard, so the same game
        // raises no second question. A refusal or a failed save leaves it changed.
        EXPECT_EQ(guard.IsChanged(game), !answer.mayReplace);
    }

    // A backup of unsaved work counts as changed until marked otherwise.
    CGame game;
    CGameChangeGuard guard;
    guard.MarkUnchanged(game);
    // No move was made, so only the explicit mark can make the game count as changed.
    guard.MarkChanged();
    EXPECT_TRUE(guard.IsChanged(game));
    guard.MarkUnchanged(game);
    EXPECT_FALSE(guard.IsChanged(game));
}

} // namespace
