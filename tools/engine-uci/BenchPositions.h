/*
 * Gives the bench a fixed set of FEN strings, which CUciSession::RunBench walks from first to
 * last. For each one it starts a new game, builds the position through BuildUciPosition and
 * searches it to the same depth, adding up the nodes and the time. The total therefore depends on
 * this list as much as on the engine.
 */
#pragma once
// The positions of engine-uci's bench: openings, middlegames and endgames.

namespace talvorn {

// Node totals can be compared only between runs over the same list and depth, so adding, dropping
// or editing an entry breaks the link to earlier figures. Each entry must pass ReadFEN and
// IsValidSetup; one that fails is reported and skipped, and its nodes are missing from the total.
inline constexpr const char* kBenchPositions[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "rnbqk2r/ppppppbp/5np1/8/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4",
    "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    "rnbqkbnr/ppp2ppp/4p3/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq d6 0 3",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1BBPPP/R2QK2R w KQ - 3 9",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 7 13",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 6 8",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2NB4/PPPQ2PP/2KR3R w - - 0 13",
    "3r1rk1/p4ppp/1pq1p3/2b5/2P1n3/P3PN2/1BQ2PPP/3R1RK1 w - - 1 18",
    "r1bqr1k1/pp3pbp/2pp1np1/4p3/2PPP3/2N1BP2/PP1Q2PP/2KR1BNR w - - 0 10",
    "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1B3/P3BPPP/2RQ1RK1 w - - 4 14",
    "r4rk1/pp1n1ppp/2pbpq2/3p4/2PP4/1PN1PN2/P3QPPP/R4RK1 w - - 2 12",
    // Endgames.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/8/2p5/8/B2K4/8 w - - 0 1",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 40",
    "8/8/1p3k2/p1p5/P1P2K2/1P6/8/8 w - - 0 45",
    "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/3RK3/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
    "8/3k4/8/2RP4/8/8/5r2/4K3 b - - 0 50",
    "8/6k1/6p1/8/5PK1/8/8/3b4 w - - 0 55",
    "r7/5pk1/6p1/8/8/6P1/5PK1/R7 w - - 0 35",
    "8/8/3kn3/8/3K4/8/3B4/8 w - - 0 60",
    "5k2/8/5K2/5P2/8/8/8/8 w - - 0 70",
};

} // namespace talvorn
