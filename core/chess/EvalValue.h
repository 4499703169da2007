#pragma once
// An engine evaluation: score in centipawns from White's point of view (or a
// mate score), search depth and a text. Mate for White in p plies (p >= 1) is
// 32767 - p; White mated in p plies (p >= 0) is -32766 + p. Scores beyond
// +-32000 are mate scores.

#include <string>

namespace talvorn {

constexpr int kMateScoreThreshold = 32000;
constexpr int kMateForWhiteBase = 32767; // 32767 - plies
constexpr int kWhiteMatedBase = -32766;  // -32766 + plies

bool IsMateScore(int score);
// Signed number of moves of a mate score: plies + 1 halved, with the score's sign.
int MateMovesFromScore(int score);
// The same score seen from the other side; mate scores keep their ply count.
int MirrorScore(int score);

struct EvalValue {
    std::wstring text;
    int score = 0;
    int depth = 0;
    // Read from text where the score was written in pawns ("0.17") with a
    // depth: written back in that form. Not stored; a new score clears it.
    bool inPawns = false;

    // Side 1 means the score is given from Black's point of view.
    void Set(int side, int score, int depth, std::wstring text);
    void Assign(int score, int depth, std::wstring text);
    // The score that a stored move count stands for (as the stored form is read).
    void SetMateMoves(int moves, int depth);
    bool IsMate() const { return IsMateScore(score); }
    int GetMateMoves() const { return MateMovesFromScore(score); }

    friend bool operator==(const EvalValue&, const EvalValue&) = default;
};

// The score a stored mate move count is read back as: always a mate score of
// that many moves with its sign (0 moves is White mated in the position).
int ScoreFromMateMoves(int moves);

} // namespace talvorn
