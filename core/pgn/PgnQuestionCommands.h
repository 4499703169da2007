#pragma once
// The training-question commands of PGN comments. A move question is written
// "[%tqu question,hint 1,hint 2,move,text,points,...]" and a choice question
// "[%tch question,hint 1,hint 2,label,text,points,...]"; both are read back
// into the move's training question.

#include <string>

namespace talvorn {

class CAnnotationList;
class CPosition;
struct CommentCommand;

// "tqu": a move question. Each answer is a move in coordinates or in short
// algebraic notation read in `position`, its text and its points (10 when
// the argument is no number, 0 for a negative number); an answer whose move
// cannot be read is skipped argument by argument. Both handlers return
// false, storing nothing, for a command without arguments.
bool HandleQuestionCommand(const CommentCommand& command, CPosition& position, CAnnotationList& annotations);
// "tch": a choice question; each answer is its label, its text and its
// points, the points read as for "tqu".
bool HandleChoiceCommand(const CommentCommand& command, CPosition& position, CAnnotationList& annotations);

// Appends the command of the list's training question: "tqu" for a move
// question, "tch" for a choice question, nothing for any other kind.
void WriteQuestionCommands(std::wstring& out, const CAnnotationList& annotations);

} // namespace talvorn
