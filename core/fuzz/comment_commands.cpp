// Feeds arbitrary bytes (one character each) to the comment-command reader
// as a comment after a move and before one: reading must end without
// faults (numbers of any size and sign included), what the writer makes of
// the result must read back to the same annotations and text, and the
// lookup of command ends must agree with reading each command on its own.
#include "core/chess/AnnotationList.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"
#include "core/util/Language.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace talvorn;

namespace {

std::wstring WriteAfter(const CAnnotationList& list)
{
    std::wstring written;
    WriteCommentCommands(written, list);
    AppendCommentText(written, list.GetTextAfter());
    return written;
}

std::wstring WriteBefore(const CAnnotationList& list)
{
    std::wstring written;
    AppendCommentText(written, list.GetTextBefore());
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text(data, data + size);
    CPosition position;

    CAnnotationList after;
    ApplyCommentText(text, position, after, true);
    const std::wstring written = WriteAfter(after);
    CAnnotationList again;
    ApplyCommentText(written, position, again, true);
    if (WriteAfter(again) != written) std::abort();
    if (again.GetClockTime() != after.GetClockTime() || again.GetMoveTime() != after.GetMoveTime()) std::abort();

    CAnnotationList before;
    ApplyCommentText(text, position, before, false);
    const std::wstring writtenBefore = WriteBefore(before);
    CAnnotationList beforeAgain;
    ApplyCommentText(writtenBefore, position, beforeAgain, false);
    if (beforeAgain.GetTextBefore() != before.GetTextBefore()) std::abort();

    // Every "[%" in order: after the first that starts no command the ends
    // come from the finder's table; they must be those of reading alone.
    CommentCommandFinder finder(text);
    for (size_t open = text.find(L"[%"); open != std::wstring::npos; open = text.find(L"[%", open + 1)) {
        CommentCommand viaFinder, alone;
        size_t finderEnd = 0, aloneEnd = 0;
        const bool found = finder.Read(open + 2, viaFinder, finderEnd);
        if (found != ParseCommentCommand(text, open + 2, alone, aloneEnd)) std::abort();
        if (found && (finderEnd != aloneEnd || viaFinder.arguments != alone.arguments)) std::abort();
    }

    // A clock text read is written so that it reads back the same.
    if (const std::optional<int> clock = ReadClockMilliseconds(text)) {
        if (ReadClockMilliseconds(FormatClockText(*clock)) != clock) std::abort();
    }
    return 0;
}
