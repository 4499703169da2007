/*
 * Two constant tables feed the generator: mate problems with their solutions and tutor texts, and
 * endgame start positions with their expected outcome. Callers reach them through two spans and
 * walk them in order, so the order of the rows is the order of the games in the written files. The
 * rows are plain text here; BuildTacticsGame and BuildEndgameGame parse the positions and moves
 * and throw on a row that does not hold up.
 */
#include "tools/trainingdb/TrainingContent.h"

namespace talvorn {

namespace {

// A solution needs 2 * mateIn - 1 moves, since the attacker moves first and last: a mate in 3 has
// five, as in the last row. The side to move in the FEN is the attacker, which may be Black. Rows
// that stop after the praise leave the tempting move and its refutation null; give both or
// neither, because the refutation becomes the answer text once a tempting move is set.
const TacticsProblem kTactics[] = {
    {L"Back rank", L"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", 1, L"Ra8#",
     L"The black king is walled in by its own pawns.", L"Right: the back rank had no guard."},
    {L"Smothered mate", L"6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", 1, L"Nf7#", L"The king's own men take away every square.",
     L"Right: a smothered mate."},
    {L"Weak f7", L"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, L"Qxf7#",
     L"Queen and bishop aim at the same square.", L"Right: f7 was defended by the king alone.", L"Bxf7+",
     L"The bishop check wins a pawn, but the king simply takes a step."},
    {L"Open diagonal", L"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", 1, L"Qh4#",
     L"White's pawn moves opened the way to the king.", L"Right: nothing can block the diagonal."},
    {L"Rook and knight", L"7k/1R6/5N2/8/8/8/8/6K1 w - - 0 1", 1, L"Rh7#",
     L"The knight guards two squares next to the king.", L"Right: the knight protects the rook.", L"Rb8+",
     L"The king escapes to g7."},
    {L"Two rooks on the file", L"r3r1k1/5ppp/8/8/8/8/4RPPP/4R1K1 w - - 0 1", 2, L"Rxe8+ Rxe8 Rxe8#",
     L"Count the attackers and the defenders of e8.", L"Right: the second rook finishes the job."},
    {L"The queen decoys the rook", L"r6k/6pp/7N/8/8/1Q6/6PP/6K1 w - - 0 1", 2, L"Qg8+ Rxg8 Nf7#",
     L"A queen sacrifice makes the black rook block its own king.", L"Right: the rook has to take.", L"Nf7+",
     L"The king slips out to g8."},
    {L"Corridor on the h-file", L"5r1k/pp2Nppp/8/7Q/8/3R4/5PPP/6K1 w - - 0 1", 2, L"Qxh7+ Kxh7 Rh3#",
     L"The knight guards g8 and g6.", L"Right: the king is drawn onto the open file."},
    {L"Black's back rank attack", L"4r1k1/4rppp/8/8/8/8/5PPP/R3R1K1 b - - 0 1", 2, L"Rxe1+ Rxe1 Rxe1#",
     L"Black has two rooks on the e-file, White only one defender.", L"Right: the doubled rooks win the file."},
    {L"Three against two", L"2qrr1k1/5ppp/8/8/8/4Q3/4RPPP/4R1K1 w - - 0 1", 3, L"Qxe8+ Rxe8 Rxe8+ Qxe8 Rxe8#",
     L"Three attackers against e8, only two defenders.", L"Right: the queen gives herself up first."},
};

// Rows of one group stand together because games are written in table order. White has to be to
// move in each FEN, or BuildEndgameGame throws. The last column is taken as given: it picks the
// result and the wording of the name, and no search confirms it.
const EndgamePosition kEndgames[] = {
    {L"Basic mates", L"King and queen against king", L"8/8/8/4k3/8/8/8/3QK3 w - - 0 1", false},
    {L"Basic mates", L"King and rook against king", L"8/8/8/4k3/8/8/8/R3K3 w - - 0 1", false},
    {L"Basic mates", L"King and two bishops against king", L"8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1", false},
    {L"Basic mates", L"King, bishop and knight against king", L"8/8/8/4k3/8/8/8/1N2KB2 w - - 0 1", false},
    {L"Pawn endings", L"The king in front of its pawn", L"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", false},
    {L"Pawn endings", L"Taking the opposition", L"8/8/4k3/8/8/4K3/4P3/8 w - - 0 1", false},
    {L"Pawn endings", L"The outside passed pawn", L"8/5ppp/4k3/8/P7/4K3/6PP/8 w - - 0 1", false},
    {L"Pawn endings", L"Breaking through", L"8/ppp5/8/PPP5/8/8/8/k5K1 w - - 0 1", false},
    {L"Rook endings", L"Lucena: building a bridge", L"3K4/3P1k2/8/8/8/8/2r5/4R3 w - - 0 1", false},
    {L"Rook endings", L"Philidor: third-rank defence", L"8/8/8/8/3kp3/1R6/r7/4K3 w - - 0 1", true},
    {L"Rook endings", L"Cutting the king off", L"8/8/8/6k1/8/8/1PK5/5R2 w - - 0 1", false},
    {L"Rook endings", L"Rook against pawn", L"K7/8/8/8/8/3pk3/8/7R w - - 0 1", true},
    {L"Queen against pawn", L"The centre pawn on the seventh rank", L"8/8/8/8/8/1Q6/3pk3/6K1 w - - 0 1", false},
    {L"Queen against pawn", L"The bishop's pawn on the seventh rank", L"8/8/8/8/8/8/1kp5/4Q2K w - - 0 1", true},
};

} // namespace

// The span takes its length from the array, so a new row needs no count changed elsewhere.
std::span<const TacticsProblem> TacticsProblems() { return kTactics; }
std::span<const EndgamePosition> EndgamePositions() { return kEndgames; }

} // namespace talvorn
