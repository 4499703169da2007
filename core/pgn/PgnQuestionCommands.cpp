#include "core/pgn/PgnQuestionCommands.h"

#include "core/chess/AnnotationList.h"
#include "core/pgn/PgnCommentCommands.h"

// Training questions are not available to this build yet: their command is
// taken out of the text and has no effect, and nothing is written for them.
void HandleQuestionCommand(const CommentCommand&, CPosition&, CAnnotationList&) {}

void WriteQuestionCommands(std::wstring&, const CAnnotationList&) {}
