#pragma once
// Commands inside PGN comments ("[%emt 0:00:05]", "[%csl Ge4,Rd5]" ...) that
// carry the annotations PGN has no syntax for: reading them out of comment
// text into a move's annotation list, and writing them from it.

#include "core/pgn/PgnClockText.h"
#include "core/pgn/PgnCommentSyntax.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

class CAnnotationList;
class CPosition;

struct CommentCommand {
    std::wstring name;
    std::vector<std::wstring> arguments;
};

// Takes the complete commands out of the text. When at least one was taken
// out the rest, trimmed, replaces the text; otherwise the text is left as it
// was. A "[%%" is kept as the plain text "[%" (the writer's form of it).
void ExtractCommentCommands(std::wstring& text, std::vector<CommentCommand>& commands);

// Applies a comment to a move: the commands the reader knows and can read
// become annotations; the rest, unknown commands included as written, is
// stored as the text after the move (`after`) or before it. `position` is
// the position in which the answers of a training question are read.
void ApplyCommentText(std::wstring text, CPosition& position, CAnnotationList& annotations, bool after);

// Builds one command: "[%" name, arguments separated by "," and "]".
class CommentCommandBuilder {
public:
    CommentCommandBuilder(std::wstring& out, std::wstring_view name);
    ~CommentCommandBuilder() { End(); }
    // A text argument (`quote`) that contains ",", "]" or a double quote, or
    // starts or ends with white space, is written in double quotes, with
    // every double quote inside doubled.
    void AddArgument(std::wstring_view text, bool quote);
    void AddClock(int milliseconds);
    void End();

private:
    std::wstring& m_out;
    int m_count = 0;
    bool m_closed = false;
};

// The list holds something that only a comment can carry.
bool NeedsCommentCommands(const CAnnotationList& annotations);
// Appends every command of the list in the written order.
void WriteCommentCommands(std::wstring& out, const CAnnotationList& annotations);
void WriteEvalCommand(std::wstring& out, const CAnnotationList& annotations);
void WriteSquaresCommand(std::wstring& out, const CAnnotationList& annotations);
void WriteArrowsCommand(std::wstring& out, const CAnnotationList& annotations);
// Plain comment text, with every "[%" that the reader would take as a
// command it stores (or as "[%%") written "[%%", so that the text reads
// back as it is; commands the reader keeps as text are written as they are.
void AppendCommentText(std::wstring& out, std::wstring_view text);

} // namespace talvorn
