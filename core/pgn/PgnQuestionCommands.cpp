/*
 * Turns the arguments of a training-question command into a question in an annotation list, and
 * writes such a question back as a command. Both handlers share one path: the first three
 * arguments become the question and its hints, then a loop reads answers from the fourth on, each
 * step returning the index where the next answer starts. The writer puts out the same order, so
 * its output can be read by the handlers.
 */
#include "core/pgn/PgnQuestionCommands.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/CoordinateMove.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"
#include "core/pgn/PgnReader.h"
#include "core/util/ParseInt.h"

#include <optional>

namespace talvorn {

namespace {

using Arguments = std::vector<std::wstring>;

const std::wstring& ArgumentAt(const Arguments& args, size_t index)
{
    // Static because a reference is returned: a missing argument must refer to something that
    // outlives the call.
    static const std::wstring empty;
    return index < args.size() ? args[index] : empty;
}

// The points of an answer when the whole argument is a decimal number.
std::optional<int> ReadPoints(const Arguments& args, size_t index)
{
    if (index >= args.size()) return std::nullopt;
    size_t consumed = 0;
    const int value = ParseInt32Saturating(args[index], &consumed);
    // The number must fill the whole argument: "5" gives 5, while "5th" counts as no points at
    // all.
    if (consumed == 0 || consumed != args[index].size()) return std::nullopt;
    return value < 0 ? 0 : value;
}

std::optional<ChessMove> ReadAnswerMove(const std::wstring& text, CPosition& position)
{
    // Coordinates are tried first and do not consult the position; only short notation is resolved
    // against it.
    if (ValidateCoordinateMove(text)) {
        ChessMove move;
        ParseCoordinateMoveWide(text.c_str(), move);
        return move;
    }
    return ParseSanMoveText(text, position);
}

// The question with its three texts from the first three arguments.
CTrainingQuestion StartQuestion(const Arguments& args, int kind)
{
    CTrainingQuestion question;
    question.m_kind = kind;
    question.m_question = CTrainingText(ArgumentAt(args, 0));
    question.m_firstHint = CTrainingText(ArgumentAt(args, 1));
    question.m_secondHint = CTrainingText(ArgumentAt(args, 2));
    return question;
}

// Text and points of the answer whose first argument is at `i`; returns the
// index after the arguments used.
size_t AddAnswer(CTrainingQuestion& question, const Arguments& args, size_t i, const ChessMove& move)
{
    const std::wstring& text = ArgumentAt(args, i + 1);
    const std::optional<int> points = ReadPoints(args, i + 2);
    question.AddAnswer(move, text, points.value_or(10));
    // Points are optional, so an argument that is no number is left for the next answer. With
    // "e2e4,good,d2d4,ok,5" after the hints, e2e4 at index 3 gets 10 points and the next answer
    // starts at 5; d2d4 takes 5 points and the loop ends at 8.
    return points ? i + 3 : i + 2;
}

const std::wstring& PreferredText(const CTrainingText& text) { return text.GetPreferredText().text; }

} // namespace

bool HandleQuestionCommand(const CommentCommand& command, CPosition& position, CAnnotationList& annotations)
{
    const Arguments& args = command.arguments;
    if (args.empty()) return false;
    CTrainingQuestion question = StartQuestion(args, TrainingMoveQuestion);
    for (size_t i = 3; i < args.size();) {
        const std::optional<ChessMove> move = ReadAnswerMove(args[i], position);
        if (!move) {
            ++i;
            continue;
        }
        i = AddAnswer(question, args, i, *move);
    }
    SetTrainingQuestion(annotations, question);
    return true;
}

bool HandleChoiceCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    const Arguments& args = command.arguments;
    if (args.empty()) return false;
    CTrainingQuestion question = StartQuestion(args, TrainingChoiceQuestion);
    for (size_t i = 3; i < args.size();) {
        const size_t next = AddAnswer(question, args, i, ChessMove());
        // The label goes onto the answer just added, so this must follow AddAnswer and come before
        // `i` moves on.
        question.m_answers.back().label = CTrainingText(args[i]);
        i = next;
    }
    SetTrainingQuestion(annotations, question);
    return true;
}

void WriteQuestionCommands(std::wstring& out, const CAnnotationList& annotations)
{
    const CTrainingQuestion* question = GetTrainingQuestion(annotations);
    if (!question) return;
    const bool choice = question->m_kind == TrainingChoiceQuestion;
    if (!choice && question->m_kind != TrainingMoveQuestion) return;
    CommentCommandBuilder command(out, choice ? L"tch" : L"tqu");
    command.AddArgument(PreferredText(question->m_question), true);
    command.AddArgument(PreferredText(question->m_firstHint), true);
    command.AddArgument(PreferredText(question->m_secondHint), true);
    std::wstring move;
    for (const CTrainingAnswer& answer : question->m_answers) {
        if (choice) {
            command.AddArgument(PreferredText(answer.label), true);
        } else {
            move.clear();
            FormatCoordinateMove(move, answer.move);
            command.AddArgument(move, true);
        }
        command.AddArgument(PreferredText(answer.text), true);
        // Points are written even when they are the default 10; without them a following label
        // such as "7" would be read as this answer's points.
        command.AddArgument(std::to_wstring(answer.points), false);
    }
}

} // namespace talvorn
