#pragma once
// The syntax of commands inside PGN comments: where each "[%" of a text
// starts a complete command, and the command's name and arguments.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CommentCommand;

// Reads one command whose "[%" ends just before `start`. True when it is
// complete; then `end` is the position after it.
bool ParseCommentCommand(std::wstring_view text, size_t start, CommentCommand& command, size_t& end);

// Finds the complete commands of one text, "[%" by "[%". Each complete
// command costs its own length; the first "[%" that starts none may be read
// to the text's end, and from then on the ends of all commands are looked
// up in a table built in one pass, so that many such marks do not each read
// the rest of the text.
class CommentCommandFinder {
public:
    explicit CommentCommandFinder(std::wstring_view text);
    ~CommentCommandFinder();

    // Reads the command whose "[%" ends just before `start`, as
    // ParseCommentCommand does.
    bool Read(size_t start, CommentCommand& command, size_t& end);

private:
    class Ends;
    std::wstring_view m_text;
    std::unique_ptr<Ends> m_ends;
};

} // namespace talvorn
