#pragma once
// The training-question commands of PGN comments: "tqu" (move questions) is
// read and written, "tch" (choice questions) is written.

#include <string>

class CAnnotationList;
class CPosition;
struct CommentCommand;

void HandleQuestionCommand(const CommentCommand& command, CPosition& position, CAnnotationList& annotations);
void WriteQuestionCommands(std::wstring& out, const CAnnotationList& annotations);
