/*
 * Training content is turned into games here, and the games into PGN text. For a tactics problem
 * the solution is replayed move by move, and a mate search must confirm each of the attacker's
 * moves before a question is attached to the position it is played from. Endgames become games
 * without moves, while opening tables are filtered, given distinct names, sorted and then
 * replayed. Content that does not hold up throws TrainingContentError with a prefix naming the
 * entry, so a bad row stops the build instead of reaching a file.
 */
#include "tools/trainingdb/TrainingGames.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestion.h"
#include "core/pgn/PgnGame.h"
#include "core/pgn/PgnReader.h"
#include "core/util/TextUtilities.h"
#include "databases/eco/EcoTextLines.h"
#include "platform/Utf8.h"
#include "tools/trainingdb/MateSearch.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace talvorn {

namespace {

// Points go to every right answer of a question: a mate in 3 solved throughout brings 10 + 5 + 5 =
// 20. The tempting move brings 0.
constexpr int kFirstQuestionPoints = 10;
constexpr int kLaterQuestionPoints = 5;

std::string Describe(const TacticsProblem& problem) { return "tactics \"" + WideToUtf8(problem.title) + "\": "; }

// Refuses positions without a legal move as well as illegal ones, because a start position that is
// already mate or stalemate leaves nothing to play.
CPosition ReadLegalPosition(const wchar_t* fen, const std::string& what)
{
    CPosition position;
    if (!position.ReadFEN(fen) || !position.IsValidSetup())
        throw TrainingContentError(what + "the position " + WideToUtf8(fen) + " is not legal");
    if (!position.SideToMoveHasLegalMove()) throw TrainingContentError(what + "the game is over");
    return position;
}

// SAN only has a meaning in the position before the move, so the caller must pass exactly that
// position.
ChessMove ReadMove(const std::wstring& text, CPosition& position, const std::string& what)
{
    const std::optional<ChessMove> move = ParseSanMoveText(text, position);
    if (!move) throw TrainingContentError(what + "the move " + WideToUtf8(text) + " is not legal");
    return *move;
}

const wchar_t* PieceHint(int piece)
{
    switch (KindOf(piece)) {
    case kKing: return L"Look at the king's moves.";
    case kQueen: return L"Look at the queen's moves.";
    case kRook: return L"Look at the rook's moves.";
    case kBishop: return L"Look at the bishop's moves.";
    case kKnight: return L"Look at the knight's moves.";
    default: return L"Look at the pawn moves.";
    }
}

// The lead has to end with a blank: "Find the " and 2 give "Find the mate in 2."
std::wstring MateText(const wchar_t* lead, int moves)
{
    return std::wstring(lead) + (moves == 1 ? L"mate in 1." : L"mate in " + std::to_wstring(moves) + L".");
}

// The question of the attacker's move at ply `ply` of the main line, where
// `left` moves to mate remain; checks that the main-line move is the only
// one that mates that soon (the final mate accepts every mating move).
CTrainingQuestion BuildQuestion(const TacticsProblem& problem, CPosition& position, const ChessMove& played, int ply,
                                int left)
{
    const std::string what = Describe(problem);
    // This comes before the list of mating moves because that list also holds quicker mates. With
    // Ra7 h6 Ra8# given as a mate in 2 where Ra8 mates at once, the search for 1 move succeeds and
    // the problem is refused.
    if (left > 1 && MatesWithin(position, left - 1))
        throw TrainingContentError(what + "a shorter mate exists at ply " + std::to_string(ply));
    const std::vector<ChessMove> mating = MovesMatingWithin(position, left);
    if (std::find(mating.begin(), mating.end(), played) == mating.end())
        throw TrainingContentError(what + "the move at ply " + std::to_string(ply) + " does not mate in time");
    // Several mating moves are allowed only at the end of a longer line. A mate in 1 is asked at
    // ply 0, so it still needs a single solution.
    const bool final = left == 1 && ply > 0;
    if (!final && mating.size() != 1)
        throw TrainingContentError(what + "a second solution exists at ply " + std::to_string(ply));

    CTrainingQuestion question;
    const bool first = ply == 0;
    question.m_question = CTrainingText(MateText(first ? L"Find the " : L"Go on: ", left));
    question.m_firstHint = CTrainingText(PieceHint(position.GetPiece(played.from)));
    // Only the opening question has a hint written for it; later ones keep just the piece hint.
    if (first) question.m_secondHint = CTrainingText(problem.hint);
    const int points = first ? kFirstQuestionPoints : kLaterQuestionPoints;
    const std::wstring praise = first ? problem.praise : (left == 1 ? L"Right: mate!" : L"Right.");
    // The main-line move goes in first, so that it is the first of the best answers; the other
    // mating moves follow.
    question.AddAnswer(played, praise, points);
    // Adds something only on the final mate, since the check above left a single move everywhere
    // else.
    for (const ChessMove& move : mating)
        if (move != played) question.AddAnswer(move, praise, points);
    if (first && problem.tempting != nullptr) {
        const ChessMove tempting = ReadMove(problem.tempting, position, what);
        // A tempting move that mates in time would be listed both as a right answer and as a wrong
        // one.
        if (std::find(mating.begin(), mating.end(), tempting) != mating.end())
            throw TrainingContentError(what + "the tempting move " + WideToUtf8(problem.tempting) + " mates");
        question.AddAnswer(tempting, problem.refutation, 0);
    }
    return question;
}

} // namespace

CGame BuildTacticsGame(const TacticsProblem& problem)
{
    const std::string what = Describe(problem);
    CPosition position = ReadLegalPosition(problem.fen, what);
    std::vector<std::wstring> moves;
    SplitIntoTokens(problem.solution, L" ", moves);
    // Checked before the replay because the number of moves left is computed from mateIn and the
    // ply: with a wrong length that count would not reach 1 at the last move.
    if (problem.mateIn < 1 || static_cast<int>(moves.size()) != 2 * problem.mateIn - 1)
        throw TrainingContentError(what + "the solution's length does not fit a mate in " +
                                   std::to_string(problem.mateIn));

    CGame game(position);
    const int attacker = position.GetSideToMove();
    for (size_t ply = 0; ply < moves.size(); ++ply) {
        // A copy, so the moves the search makes and takes back never touch the game itself.
        CPosition current = game.GetCurrentPosition();
        const ChessMove move = ReadMove(moves[ply], current, what);
        if (current.GetSideToMove() == attacker) {
            // In a mate in 3 the attacker moves at plies 0, 2 and 4, which leaves 3, 2 and 1
            // moves.
            const int left = problem.mateIn - static_cast<int>(ply) / 2;
            const CTrainingQuestion question = BuildQuestion(problem, current, move, static_cast<int>(ply), left);
            // The question belongs to the node before the move it asks for: the root at ply 0,
            // otherwise the defender's reply at ply - 1, which the previous round has already
            // entered.
            CAnnotationList& list = ply == 0 ? game.GetRootNode().m_annotations
                                             : game.GetMainLine()[static_cast<int>(ply) - 1].m_annotations;
            SetTrainingQuestion(list, question);
        }
        // Entered last, so the next round reads its move in the position that follows.
        game.EnterMove(move);
    }
    CPosition end = game.GetCurrentPosition();
    if (!IsCheckmated(end)) throw TrainingContentError(what + "the solution does not end in mate");

    CGameHeader header;
    header.m_white = problem.title;
    header.m_black = L"Mate in " + std::to_wstring(problem.mateIn);
    header.m_event.m_name = L"Tactics training";
    // Side 0 is White; the attacker, not the side with more material, gets the win.
    header.SetResult(attacker == 0 ? GameResult::WhiteWins : GameResult::BlackWins);
    game.SetHeader(header);
    game.GoToNode(game.GetMainLine(), 0);
    return game;
}

CGame BuildEndgameGame(const EndgamePosition& endgame)
{
    const std::string what = "endgame \"" + WideToUtf8(endgame.name) + "\": ";
    const CPosition position = ReadLegalPosition(endgame.fen, what);
    // The result and the name are worded from White's side, so a position with Black to move is
    // refused.
    if (position.GetSideToMove() != 0) throw TrainingContentError(what + "White is not to move");
    CGame game(position);
    CGameHeader header;
    header.m_white = endgame.group;
    // The name says what the student plays for.
    header.m_black = std::wstring(endgame.name) + (endgame.drawn ? L" (White holds the draw)" : L" (White wins)");
    header.SetResult(endgame.drawn ? GameResult::Draw : GameResult::WhiteWins);
    header.m_event.m_name = L"Endgame training";
    game.SetHeader(header);
    return game;
}

namespace {

// Kept as text until all lines are read, because names are completed and lines sorted before games
// are built.
struct OpeningLine {
    CGameHeader header;
    std::wstring moves;
};

// The moves of a table line without its move numbers.
std::vector<std::wstring> MovesOf(const std::wstring& text)
{
    std::vector<std::wstring> tokens;
    SplitIntoTokens(text, L" ", tokens);
    // Drops number tokens such as "1." so that indexes count plies: "1. e4 e5 2. Nf3" leaves e4,
    // e5, Nf3. The number must be separated from its move by a blank; "1.e4" would stay whole.
    std::erase_if(tokens, [](const std::wstring& token) { return token.empty() || token.back() == L'.'; });
    return tokens;
}

// The moves of a line from `ply` on, with their numbers ("3...d6 4.c4").
std::wstring MovesFrom(const std::vector<std::wstring>& moves, size_t ply)
{
    std::wstring text;
    for (size_t at = ply; at < moves.size(); ++at) {
        // Ply 5 is odd and gives move 3 for Black, "3...d6" when the text starts there; ply 6
        // gives "4.c4". Each piece begins with a blank, so the result can be appended straight to
        // a name.
        const std::wstring number = std::to_wstring(at / 2 + 1);
        if (at % 2 == 0)
            text += L" " + number + L"." + moves[at];
        else
            text += at == ply ? L" " + number + L"..." + moves[at] : L" " + moves[at];
    }
    return text;
}

// Lines of one name (the tree's item text) would read the same: each gets
// the moves where it parts from the closest of them, at least its last move,
// and earlier moves as long as two of them still read alike.
void TellApartSameNames(std::vector<OpeningLine>& lines)
{
    // Holds indexes, not copies, since the names are changed in place at the end. The key includes
    // the ECO code, so one variation name under two codes needs no extra moves.
    std::map<std::wstring, std::vector<size_t>> byName;
    for (size_t i = 0; i < lines.size(); ++i)
        byName[lines[i].header.m_black].push_back(i);
    for (const auto& [name, members] : byName) {
        if (members.size() < 2) continue;
        std::vector<std::vector<std::wstring>> moves;
        for (size_t member : members)
            moves.push_back(MovesOf(lines[member].moves));
        std::vector<size_t> parting(members.size(), 0);
        for (size_t a = 0; a < members.size(); ++a) {
            // The parting ply is the longest beginning shared with any other line of the name.
            for (size_t b = 0; b < members.size(); ++b) {
                if (a == b) continue;
                const auto mine =
                    std::mismatch(moves[a].begin(), moves[a].end(), moves[b].begin(), moves[b].end()).first;
                parting[a] = std::max(parting[a], static_cast<size_t>(mine - moves[a].begin()));
            }
            // A line that is wholly the beginning of another would show nothing, so it keeps its
            // last move. Lines of 5, 6 and 7 plies, each extending the one before, share 5, 6 and
            // 6 plies and start at 4, 5 and 6. The empty case avoids subtracting from a size of 0.
            parting[a] = std::min(parting[a], moves[a].empty() ? 0 : moves[a].size() - 1);
        }
        // Lines that part alike from different moves (transposed orders) show more.
        for (bool alike = true; alike;) {
            // Each pass that finds a pair moves at least one start back, so the loop ends.
            // Identical lines end up at ply 0 and are then left alike.
            alike = false;
            for (size_t a = 0; a < members.size(); ++a)
                for (size_t b = a + 1; b < members.size(); ++b)
                    if (MovesFrom(moves[a], parting[a]) == MovesFrom(moves[b], parting[b]) &&
                        (parting[a] > 0 || parting[b] > 0)) {
                        if (parting[a] > 0) --parting[a];
                        if (parting[b] > 0) --parting[b];
                        alike = true;
                    }
        }
        for (size_t a = 0; a < members.size(); ++a)
            lines[members[a]].header.m_black += MovesFrom(moves[a], parting[a]);
    }
}

} // namespace

std::vector<CGame> BuildOpeningGames(const std::vector<std::string_view>& tables)
{
    std::vector<OpeningLine> lines;
    for (const std::string_view table : tables) {
        bool title = true;
        ForEachEcoTextLine(table, [&](std::string_view line) {
            // The exchange has to come first: it is true once per table, which skips the title
            // line, and false from then on.
            if (std::exchange(title, false) || line.empty()) return;
            std::vector<std::wstring> fields;
            SplitIntoTokens(Utf8ToWide(line), L"\t", fields);
            if (fields.size() != 3)
                throw TrainingContentError("ECO table: a line without three fields: " + std::string(line));
            const std::wstring& name = fields[1];
            // A comma in the name marks a further sub-variation, which is left out.
            if (name.find(L',') != std::wstring::npos) return;
            // "Sicilian Defense: Najdorf Variation" under B90 becomes White "Sicilian Defense" and
            // Black "B90 Najdorf Variation". Without a colon the whole name is the opening, and
            // Black repeats it after the code.
            const size_t colon = name.find(L':');
            OpeningLine opening{{}, fields[2]};
            CGameHeader& header = opening.header;
            header.m_eco = fields[0];
            header.m_white = TrimWhitespace(name.substr(0, colon));
            header.m_black = fields[0] + L" " +
                (colon == std::wstring::npos ? header.m_white : TrimWhitespace(name.substr(colon + 1)));
            lines.push_back(std::move(opening));
        });
    }
    // Runs once over all tables together and before the headers are copied into the games.
    TellApartSameNames(lines);
    // Games of one opening follow each other, so the tree's groups come in
    // the order of the names and their items in the order of the table.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const OpeningLine& a, const OpeningLine& b) { return a.header.m_white < b.header.m_white; });

    std::vector<CGame> games;
    games.reserve(lines.size());
    for (const OpeningLine& line : lines) {
        games.emplace_back();
        CGame& game = games.back();
        std::vector<std::wstring> tokens;
        SplitIntoTokens(line.moves, L" ", tokens);
        for (const std::wstring& token : tokens) {
            // The same filter as in MovesOf, so the moves played are the ones the names were built
            // from.
            if (token.empty() || token.back() == L'.') continue;
            CPosition position = game.GetCurrentPosition();
            game.EnterMove(ReadMove(token, position, "ECO table: " + WideToUtf8(line.header.m_black) + ": "));
        }
        game.SetHeader(line.header);
        game.GoToNode(game.GetMainLine(), 0);
    }
    return games;
}

void WritePgnFile(const std::string& path, const std::vector<CGame>& games)
{
    // Binary mode keeps the bytes as written, without newline translation; an existing file is
    // replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "\xEF\xBB\xBF";
    for (const CGame& game : games)
        out << WideToUtf8(WritePgnGame(game));
    // Closing flushes the buffer, so a full disk may show only now. The stream also remembers a
    // failed open or an earlier failed write, which lets one test cover them all.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

} // namespace talvorn
