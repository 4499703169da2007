#pragma once
// A game that uses every part of the binary game form: a set-up start, a
// header with the fields the form carries, variations three levels deep,
// annotations of every stored kind, and a current node inside a variation.

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/TextAnnotation.h"
#include "core/chess/TimeControlAnnotation.h"
#include "core/tests/ChessTestHelpers.h"
#include "core/tests/GameTestHelpers.h"

#include <memory>

namespace talvorn {

// The start of the game. The form keeps no reversible-ply counter: a set-up
// start reads back with 0.
inline const wchar_t* const kRichGameStart =
    L"r1b1k2r/pppq1ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP1QPPP/R1B1K2R w KQkq - 0 7";

inline CGameHeader RichGameHeader()
{
    CGameHeader header;
    header.m_white = L"Rossi, Anna";
    header.m_black = L"Berg, Tom";
    header.m_eco = L"C54";
    header.m_event.m_name = L"Club Championship";
    header.m_event.m_site = L"Turin";
    header.m_event.m_date = CDateRecord(2021, 3, 1);
    header.m_event.m_rounds = 9;
    header.m_whiteTeam = {L"Lions", 2, 2021, 0, 12};
    header.m_blackTeam = {L"Tigers", 0, 2020, 1, 40};
    header.m_whiteElo = 2410;
    header.m_blackElo = 2380;
    header.SetResult(GameResult::WhiteWins);
    header.m_date = CDateRecord(2021, 3, 14);
    header.m_round[0] = 5;
    header.m_round[1] = 2;
    return header;
}

inline void BuildRichGame(CGame& game)
{
    game.SetHeader(RichGameHeader());
    // Main line 7. O-O O-O 8. Bg5 h6 9. Bxf6 gxf6 10. Nd5 Kg7.
    Play(game, {"e1g1", "e8g8", "c1g5", "h7h6", "g5f6", "g7f6", "c3d5", "g8g7"});

    // 7. a3 a6 8. h3, inside it 7... a5 8. b3, inside that 8. g3 h5; and a
    // second variation 7. h3 of the first move.
    game.GoToNode(game.GetMainLine(), 0);
    game.NewVariation(Legal(game, "a2a3"));
    CMoveLine& first = game.GetCurrentLine();
    Play(game, {"a7a6", "h2h3"});
    game.GoToNode(first, 1);
    game.NewVariation(Legal(game, "a7a5"));
    CMoveLine& second = game.GetCurrentLine();
    Play(game, {"b2b3"});
    game.GoToNode(second, 1);
    game.NewVariation(Legal(game, "g2g3"));
    CMoveLine& third = game.GetCurrentLine();
    Play(game, {"h7h5"});
    game.GoToNode(game.GetMainLine(), 0);
    game.NewVariation(Legal(game, "h2h3"));

    CMoveLine& main = game.GetMainLine();
    game.GetRootNode().m_annotations.SetTextAfter(L"A quiet Italian", 0);

    CAnnotationList& castle = main[0].m_annotations;
    // Each text in two languages (the setters keep one text of a type).
    castle.Add(std::make_unique<CTextAnnotation>(AnnotationTextBefore, LanguageText{L"Now castling", 0}));
    castle.Add(std::make_unique<CTextAnnotation>(AnnotationTextBefore, LanguageText{L"Jetzt rochieren", 1}));
    castle.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"Safe \uE002", 0}));
    castle.Add(std::make_unique<CTextAnnotation>(AnnotationTextAfter, LanguageText{L"Sicher", 1}));
    castle.SetSymbol(1);
    castle.SetSymbol(14);
    castle.SetSymbol(140);

    CAnnotationList& reply = main[1].m_annotations;
    reply.SetDiagram(true);
    reply.SetMoveTime(65430);
    reply.SetEval(35, 18, L"");

    CAnnotationList& pin = main[2].m_annotations;
    pin.SetMedals(0x5);
    pin.SetColouredSquares({{ColourRed, Sq("f6")}, {ColourGreen, Sq("g5")}});
    pin.SetArrows({{Mv("g5f6"), ColourRed}, {Mv("d3d4"), ColourYellow}});
    auto timeControl = std::make_unique<CTimeControlAnnotation>();
    timeControl->m_value.Add({7200000, 0, 40});
    pin.Add(std::move(timeControl));

    CTrainingQuestion moveQuestion;
    moveQuestion.m_question = CTrainingText(L"Take the knight?");
    moveQuestion.m_firstHint = CTrainingText(L"Test all bishop moves.");
    moveQuestion.AddAnswer(main[4].GetMove(), L"", 10);
    moveQuestion.AddAnswer(Mv("g5h4"), L"Also fine", 5);
    SetTrainingQuestion(main[3].m_annotations, moveQuestion);

    CTrainingQuestion choice;
    choice.m_kind = TrainingChoiceQuestion;
    choice.m_question = CTrainingText(L"Which plan?");
    choice.AddAnswer(ChessMove(), L"Queenside expansion", 10);
    choice.m_answers.back().label = CTrainingText(L"A");
    choice.AddAnswer(ChessMove(), L"Kingside attack", -5);
    choice.m_answers.back().label = CTrainingText(L"B");
    SetTrainingQuestion(second[0].m_annotations, choice);
    third[0].m_annotations.SetTextAfter(L"Deepest line", 0);

    game.GoToNode(third, 1);
}

} // namespace talvorn
