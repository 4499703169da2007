#pragma once
// Training questions of a whole game: those of the root node and of every line.

namespace talvorn {

class CGame;

bool HasTrainingQuestions(const CGame& game, bool onlyOpen);
// The sum of the points of each question's best answer; the number of
// questions in `count`.
int CountTrainingQuestions(const CGame& game, int& count);

} // namespace talvorn
