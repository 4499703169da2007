/*
 * Flattens a game's tree of moves into one list of notation items. Build emits what belongs to the
 * start position, then the main line, then the result; AddLine walks a line and calls itself for
 * the variations of each move. Everything is appended through Add, so the order of calls is the
 * order on screen. Items point to their move line without owning it, so they must not be used
 * after the game's lines are gone.
 */
#include "views/NotationItems.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/ChessMove.h"
#include "core/chess/Game.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"

#include <algorithm>

namespace talvorn {
namespace {

constexpr uint32_t kPicture = 0x80;

// A node without a piece has no colour bit and so counts as White's.
bool IsWhiteMove(const CMoveNode& node) { return (node.m_piece & kBlack) == 0; }

// A comment as the notation shows it: commands kept in its text that are no
// text to read ("[%timestamp 12]", another program's "[%mdl 8192]") are left
// out; the comment keeps them.
std::wstring ShownCommentText(std::wstring text)
{
    // Most comments hold no command and are returned as they came. Otherwise the extraction works
    // on this by-value copy, and the commands it collects are simply dropped.
    if (text.find(L"[%") == std::wstring::npos) return text;
    std::vector<CommentCommand> commands;
    ExtractCommentCommands(text, commands);
    return text;
}

} // namespace

CNotationBuilder::CNotationBuilder(const CGame& game, const CMoveTextFormatter& formatter, INotationPictures* pictures,
                                   const CNotationBuildOptions& options)
    : m_game(game), m_formatter(formatter), m_pictures(pictures), m_options(options)
{ }

void CNotationBuilder::Add(std::wstring text, uint32_t flags, uint32_t colour, int indent, const CMoveLine* line,
                           int kind, int ply, std::shared_ptr<const CTextItemImage> image)
{
    CNotationItem item;
    item.m_text = std::move(text);
    item.m_image = std::move(image);
    item.m_flags = flags;
    item.m_colour = colour;
    item.m_indent = indent;
    item.m_line = line;
    // Kind and ply are combined into one value, which together with the line tells what an item is
    // and which move it belongs to.
    item.m_kindPly = MakeKindPly(kind, ply);
    m_items.push_back(std::move(item));
}

std::vector<CNotationItem> CNotationBuilder::Build()
{
    // The last call moved the vector out, so it is cleared to start from a known state.
    m_items.clear();
    const CMoveLine& main = m_game.GetMainLine();
    // Ply 0 stands for the place before the first move, which is why the root node's annotations
    // and question are added under it, even when the main line is empty.
    AddAnnotations(main, 0, m_game.GetRootNode(), 0);
    AddTraining(main, 0, m_game.GetRootNode(), 0);
    if (!main.IsEmpty()) AddLine(main, 0, m_game.GetStartMoveNumber());
    const GameResult result = m_game.Header().GetResult();
    // An unfinished game gets no result item. The result belongs to no move, so its line is null
    // and its ply 0.
    if (result != GameResult::Ongoing)
        Add(result == GameResult::Draw ? L"1/2" : GameResultText(result), TextItemFlag::Inert | TextItemFlag::NewLine,
            0, 0, nullptr, NotationKind::Result, 0);
    return std::move(m_items);
}

void CNotationBuilder::AddLine(const CMoveLine& line, int depth, int moveNumber)
{
    const uint32_t colour = depth > 0 ? NotationColour::Variation : NotationColour::MainLine;
    const int indent = depth > 0 ? m_options.m_variationIndent : 0;
    if (depth > 0) {
        // Variations of the main line get square brackets and start on a new line; deeper ones run
        // on in round brackets. The closing bracket below must make the same choice.
        const bool outer = depth == 1;
        Add(outer ? L"[" : L"(", outer ? (TextItemFlag::Inert | TextItemFlag::NewLine) : TextItemFlag::Inert,
            NotationColour::Variation, indent, &line, NotationKind::VariationOpen, 0);
    }
    int number = moveNumber;
    // The first move of a line has its number shown whichever side plays it.
    bool showNumber = true;
    for (int index = 0; index < line.GetSize(); ++index) {
        const CMoveNode& node = line[index];
        const int ply = index + 1;
        AddMove(line, ply, node, number, showNumber, colour, indent);
        // A variation replaces this move, so it starts with the same number. The number may
        // therefore only be raised after this loop.
        for (int v = 0; v < node.GetVariationCount(); ++v)
            AddLine(*node.GetVariation(v), depth + 1, number);
        // The question follows the move's variations, unlike its other annotations, which AddMove
        // has already put before them.
        AddTraining(line, ply, node, indent);
        if (!IsWhiteMove(node)) ++number;
        // White's moves carry a number, and Black's only when variations have come between: 1.e4
        // e5 normally, but 1...e5 after a variation on 1.e4.
        showNumber = node.GetVariationCount() > 0 || (index + 1 < line.GetSize() && IsWhiteMove(line[index + 1]));
    }
    if (depth > 0) {
        const bool outer = depth == 1;
        // The closing bracket carries the ply of the line's last move, while the opening one
        // carries 0.
        Add(outer ? L"]" : L")", outer ? (TextItemFlag::Inert | TextItemFlag::EndsLine) : TextItemFlag::Inert,
            NotationColour::Variation, indent, &line, NotationKind::VariationClose, line.GetSize());
    }
}

void CNotationBuilder::AddMove(const CMoveLine& line, int ply, const CMoveNode& node, int moveNumber, bool showNumber,
                               uint32_t colour, int indent)
{
    // The comment before a move has to be added ahead of the move itself; AddAnnotations supplies
    // only what follows it.
    const std::wstring before = ShownCommentText(node.m_annotations.GetTextBefore());
    if (!before.empty()) Add(before, 0, NotationColour::Comment, indent, &line, NotationKind::TextBefore, ply);
    std::wstring text;
    m_formatter.FormatAnnotatedMove(node, moveNumber, text, showNumber);
    Add(std::move(text), 0, colour, indent, &line, NotationKind::Move, ply);
    AddAnnotations(line, ply, node, indent);
}

void CNotationBuilder::AddAnnotations(const CMoveLine& line, int ply, const CMoveNode& node, int indent)
{
    const CAnnotationList& list = node.m_annotations;
    if (const std::optional<EvalValue> eval = list.GetEval()) {
        std::wstring text;
        m_formatter.FormatEval(eval->score, text);
        // The search depth is appended after a slash, such as "/12"; a depth of 0 is left out.
        if (eval->depth != 0) text += L"/" + std::to_wstring(eval->depth);
        Add(std::move(text), 0, NotationColour::Eval, indent, &line, NotationKind::Eval, ply);
    }
    // A picture the window side cannot make is left out (a diagram then
    // shows its sign).
    if (m_pictures && (list.HasColouredSquares() || list.HasArrows()))
        if (auto marks = m_pictures->MarksPicture())
            Add({}, TextItemFlag::MagentaKey, 0, indent, &line, NotationKind::Marks, ply, std::move(marks));
    if (list.HasMedals() && m_pictures)
        if (auto medals = m_pictures->MedalStrip(list.GetMedals()))
            Add({}, kPicture, 0, indent, &line, NotationKind::Medals, ply, std::move(medals));
    if (list.HasDiagram()) {
        std::shared_ptr<const CTextItemImage> diagram;
        // The position is worked out only when a picture will be asked for. The cast is needed
        // because GetPositionAt takes a non-const line, while the builder holds it as const.
        if (m_options.m_diagramsAsPictures && m_pictures) {
            CPosition position;
            m_game.GetPositionAt(const_cast<CMoveLine&>(line), ply, position);
            diagram = m_pictures->Diagram(position);
        }
        if (diagram) {
            Add({}, kPicture | TextItemFlag::Centred | TextItemFlag::EndsLine | TextItemFlag::NewLine, 0, indent, &line,
                NotationKind::DiagramPicture, ply, std::move(diagram));
        } else {
            // The sign is used when pictures are switched off, when there is no picture maker, or
            // when the maker returned none.
            Add(m_options.m_diagramSign, 0, NotationColour::Comment, indent, &line, NotationKind::DiagramSign, ply);
        }
    }
    const std::wstring after = ShownCommentText(list.GetTextAfter());
    if (!after.empty()) Add(after, 0, NotationColour::Comment, indent, &line, NotationKind::TextAfter, ply);
}

void CNotationBuilder::AddTraining(const CMoveLine& line, int ply, const CMoveNode& node, int indent)
{
    const CTrainingQuestion* question = GetTrainingQuestion(node.m_annotations);
    if (!question) return;
    // The marker keeps colour 0 while the question is open, and afterwards shows whether it was
    // fully solved.
    const bool answered = question->m_answered != 0;
    const uint32_t markerColour =
        !answered ? 0 : (question->IsFullySolved() ? NotationColour::Solved : NotationColour::NotSolved);
    Add(L"***", TextItemFlag::Underlined, markerColour, indent, &line, NotationKind::TrainingMarker, ply);
    // Once answered, only the marker remains; the question and its choices are no longer listed.
    if (answered) return;
    const std::wstring& text = question->m_question.GetPreferredText().text;
    if (text.empty()) return;
    Add(text, 0, NotationColour::Question, indent, &line, NotationKind::TrainingQuestion, ply);
    if (question->m_kind != TrainingChoiceQuestion) return;
    // Each answer's kind is FirstAnswer plus its index, so the count is capped to keep the last
    // one from running past LastAnswer.
    const int answers = std::min<int>(static_cast<int>(question->m_answers.size()),
                                      NotationKind::LastAnswer - NotationKind::FirstAnswer + 1);
    for (int i = 0; i < answers; ++i) {
        const CTrainingAnswer& answer = question->m_answers[i];
        const std::wstring& label = answer.label.GetPreferredText().text;
        // An answer without a label is shown by its text instead. Each stands on a line of its
        // own.
        Add(label.empty() ? answer.text.GetPreferredText().text : label, TextItemFlag::NewLine | TextItemFlag::EndsLine,
            NotationColour::Question, indent, &line, NotationKind::FirstAnswer + i, ply);
    }
}

} // namespace talvorn
