/*
 * Turns a game's main line into training questions. CollectTrainingQuestions walks the moves of
 * the side that starts, BuildTrainingQuestion makes a question text, two hints and the scored
 * answers for each, and SetTrainingQuestion attaches the result. Positions are not kept between
 * steps: each one is replayed from the start position, which stays unchanged. All wording comes
 * from the string table, which Text fills on first use.
 */
#include "core/binary/TrainingQuestionBuilder.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "core/chess/Position.h"
#include "core/util/StringTable.h"

#include <mutex>
#include <utility>
#include <vector>

namespace talvorn {

namespace {

constexpr int kWonPoints = 10;
constexpr int kFollowUpPoints = 5;

// Default wording, used only for ids without a string. The five mate texts need consecutive ids,
// because BuildTrainingQuestion computes the id from the number of moves.
const std::pair<unsigned, const wchar_t*> kTexts[] = {
    {IdsTestKingMoves, L"Test all king moves."},
    {IdsTestQueenMoves, L"Test all queen moves."},
    {IdsTestRookMoves, L"Test all rook moves."},
    {IdsTestBishopMoves, L"Test all bishop moves."},
    {IdsTestKnightMoves, L"Test all knight moves."},
    {IdsTestPawnMoves, L"Test all pawn moves."},
    {IdsSquareIsInteresting, L"The square %s is interesting."},
    {IdsQueenInTheWay, L"The opponent's queen is in the way."},
    {IdsRookInTheWay, L"The opponent's rook is in the way."},
    {IdsBishopInTheWay, L"The opponent's bishop is in the way."},
    {IdsKnightInTheWay, L"The opponent's knight is in the way."},
    {IdsPawnInTheWay, L"The opponent's pawn is in the way."},
    {IdsGivingCheck, L"Giving check is never a mistake!"},
    {IdsSacrificeQueen, L"Sacrifice the queen."},
    {IdsSacrificeRook, L"Sacrifice a rook."},
    {IdsSacrificeBishop, L"Sacrifice a bishop."},
    {IdsSacrificeKnight, L"Sacrifice a knight."},
    {IdsMatingSquare, L"The mating square is %s."},
    {IdsHowWouldYouPlay, L"How would you play?"},
    {IdsDraw, L"Draw"},
    {IdsFindMateIn1, L"Find the mate in 1"},
    {IdsFindMateIn1 + 1, L"Find the mate in 2"},
    {IdsFindMateIn1 + 2, L"Find the mate in 3"},
    {IdsFindMateIn1 + 3, L"Find the mate in 4"},
    {IdsFindMateIn1 + 4, L"Find the mate in 5"},
};

const std::wstring& Text(unsigned id)
{
    RegisterTrainingStrings();
    return LoadResourceString(id);
}

std::wstring SquareName(int square)
{
    return {static_cast<wchar_t>(L'a' + FileOf(square)), static_cast<wchar_t>(L'1' + RankOf(square))};
}

std::wstring WithSquare(unsigned id, int square)
{
    std::wstring text = Text(id);
    const size_t at = text.find(L"%s");
    // Only the first %s is replaced, and a text without one is returned unchanged. Square names
    // count from a1, so file index 4 and rank index 3 give e4.
    if (at != std::wstring::npos) text.replace(at, 2, SquareName(square));
    return text;
}

int HintValue(int kind)
{
    switch (kind) {
    case kKing: return 1000;
    case kQueen: return 10;
    case kRook: return 5;
    case kBishop:
    case kKnight: return 3;
    case kPawn: return 1;
    default: return 0;
    }
}

// The position before the move at `index` (the moves before it played).
CPosition PositionBefore(const CPosition& start, const CMoveLine& line, int index)
{
    CPosition position(start);
    // An index past the end stops at the position after the last move.
    for (int i = 0; i < index && i < line.GetSize(); ++i) {
        CMoveUndo undo;
        position.MakeMove(line.GetAt(i).GetMove(), undo);
    }
    return position;
}

struct MoveOutcome {
    bool check = false;
    bool mate = false;
};

// Takes the position by value, since making the move changes it; the caller's board is untouched
// and the undo data can be dropped.
MoveOutcome TryMove(CPosition position, const ChessMove& move)
{
    CMoveUndo undo;
    position.MakeMove(move, undo);
    MoveOutcome outcome;
    outcome.check = position.IsInCheck();
    // No legal reply is mate only together with check; stalemate leaves both flags false.
    outcome.mate = outcome.check && !position.SideToMoveHasLegalMove();
    return outcome;
}

bool LastMoveMates(const CPosition& start, const CMoveLine& line)
{
    const int n = line.GetSize();
    if (n == 0) return false;
    return TryMove(PositionBefore(start, line, n - 1), line.GetAt(n - 1).GetMove()).mate;
}

} // namespace

void RegisterTrainingStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Strings already present win over the defaults. The lookup must not go through Text,
        // which would enter the same once flag again from inside its own call.
        for (const auto& [id, text] : kTexts)
            if (LoadResourceString(id).empty()) RegisterString(id, text);
    });
}

std::wstring MakeTrainingHint(const CPosition& start, const CMoveLine& mainLine, int index, int hintNumber)
{
    if (index < 0 || index >= mainLine.GetSize()) return {};
    const CPosition before = PositionBefore(start, mainLine, index);
    const ChessMove move = mainLine.GetAt(index).GetMove();
    const int mover = move.IsNull() ? 0 : KindOf(before.GetPiece(move.from));
    // Read from the position before the move, so this is the piece about to be captured, or 0 on
    // an empty square.
    const int target = KindOf(before.GetPiece(move.to & 63));
    const MoveOutcome outcome = TryMove(before, move);

    if (hintNumber == 1) {
        // A mating check is left out here, so that hint 1 names only the kind of piece to move.
        if (outcome.check && !outcome.mate) return Text(IdsGivingCheck);
        switch (mover) {
        case kKing: return Text(IdsTestKingMoves);
        case kQueen: return Text(IdsTestQueenMoves);
        case kKnight: return Text(IdsTestKnightMoves);
        case kBishop: return Text(IdsTestBishopMoves);
        case kRook: return Text(IdsTestRookMoves);
        case kPawn: return Text(IdsTestPawnMoves);
        default: return {};
        }
    }

    // A sacrifice is the line's first move by a piece that the reply captures on its arrival
    // square, having taken nothing or something of less value. A rook taking a knight qualifies (3
    // < 5), a bishop taking a knight does not (3 < 3). This stands before the capture hint, which
    // would otherwise claim the rook's move.
    if (mover != kKing && mover != kPawn && mover != 0 && index == 0 && mainLine.GetSize() >= 2 &&
        mainLine.GetAt(1).GetMove().to == move.to && (target == 0 || HintValue(target) < HintValue(mover))) {
        switch (mover) {
        case kQueen: return Text(IdsSacrificeQueen);
        case kRook: return Text(IdsSacrificeRook);
        case kBishop: return Text(IdsSacrificeBishop);
        default: return Text(IdsSacrificeKnight);
        }
    }
    // A capture that mates skips this and gets the mating square below.
    if (target != 0 && !outcome.mate) {
        switch (target) {
        case kQueen: return Text(IdsQueenInTheWay);
        case kRook: return Text(IdsRookInTheWay);
        case kBishop: return Text(IdsBishopInTheWay);
        case kKnight: return Text(IdsKnightInTheWay);
        case kPawn: return Text(IdsPawnInTheWay);
        default: return {};
        }
    }
    // The square comes from the last move of the line, not from the move at index, so earlier
    // quiet moves also point to where the mate happens.
    if (LastMoveMates(start, mainLine))
        return WithSquare(IdsMatingSquare, mainLine.GetAt(mainLine.GetSize() - 1).GetMove().to & 63);
    return WithSquare(IdsSquareIsInteresting, move.to & 63);
}

// The index must lie within the line: MakeTrainingHint checks it, but the answer is fetched
// without a check.
CTrainingQuestion BuildTrainingQuestion(const CPosition& start, const CMoveLine& mainLine, int index, GameResult result)
{
    const int n = mainLine.GetSize();
    const bool mateLine = LastMoveMates(start, mainLine);
    unsigned questionId = IdsHowWouldYouPlay;
    int points = kWonPoints;
    if (mateLine && index > 0) {
        points = kFollowUpPoints;
    } else if (mateLine) {
        // The line alternates between the sides, so 1, 3 and 5 moves give mate in 1, 2 and 3. From
        // 11 moves on the result exceeds 5 and the general question stays.
        const int mateIn = (n + 1) / 2;
        if (mateIn >= 1 && mateIn <= 5) questionId = IdsFindMateIn1 + static_cast<unsigned>(mateIn - 1);
    }
    // Comes last, so a drawn result replaces whichever text was chosen above; the points stay the
    // same.
    if (result == GameResult::Draw) questionId = IdsDraw;

    CTrainingQuestion question;
    question.m_kind = TrainingMoveQuestion;
    question.m_question = CTrainingText(Text(questionId));
    question.m_firstHint = CTrainingText(MakeTrainingHint(start, mainLine, index, 1));
    question.m_secondHint = CTrainingText(MakeTrainingHint(start, mainLine, index, 2));
    const ChessMove answer = mainLine.GetAt(index).GetMove();
    question.AddAnswer(answer, std::wstring(), points);

    // At the final move of a longer mating line, every other legal move that mates earns the same
    // points. The line's own move is already in the list and is skipped to avoid a duplicate.
    if (mateLine && index > 0 && index == n - 1) {
        CPosition before = PositionBefore(start, mainLine, index);
        std::vector<ChessMove> moves;
        before.GetLegalMoves(moves);
        for (const ChessMove& move : moves)
            if (!(move == answer) && TryMove(before, move).mate) question.AddAnswer(move, std::wstring(), points);
    }
    return question;
}

void CollectTrainingQuestions(const CPosition& start, CMoveLine& mainLine, CAnnotationList& root, GameResult result)
{
    // Steps over the opponent's replies. In a line of five moves, questions arise for moves 0, 2
    // and 4 and go to the root, node 1 and node 3, that is, to whatever leads to the position
    // being asked about.
    for (int i = 0; i < mainLine.GetSize(); i += 2) {
        const CTrainingQuestion question = BuildTrainingQuestion(start, mainLine, i, result);
        SetTrainingQuestion(i == 0 ? root : mainLine.GetAt(i - 1).m_annotations, question);
    }
}

} // namespace talvorn
