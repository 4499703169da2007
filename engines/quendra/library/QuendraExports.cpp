// The exported functions of the Quendra 13 engine library.
#include <algorithm>
#include <string>

#include "engines/common/EngineInterface.h"
#include "engines/quendra/EngineLifecycle.h"

namespace {

// Fills the whole buffer, with zeros after the text. A text of `length` characters or more is cut
// and gets no terminating zero.
void CopyPadded(const char* text, char16_t* buffer, int length)
{
    if (!buffer || length <= 0) return;
    int i = 0;
    for (; i < length && text[i]; ++i)
        buffer[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    for (; i < length; ++i)
        buffer[i] = 0;
}

} // namespace

extern "C" {

ENGINE_EXPORT void GetEngineDataW(char16_t* name, int nameLength, char16_t* author, int authorLength)
{
    CopyPadded(quendra::kEngineName, name, nameLength);
    CopyPadded(quendra::kEngineAuthor, author, authorLength);
}

ENGINE_EXPORT void SetEngineStateA(EngineCallbacks* callbacks) { quendra::SetHostCallbacks(callbacks); }

ENGINE_EXPORT int IsReady(void) { return quendra::EngineIsReady(); }

ENGINE_EXPORT void NewGame(void) { quendra::NewGameRequest(); }

ENGINE_EXPORT void SetStartPositionA(const char* moves) { quendra::SetStartPosition(moves); }

ENGINE_EXPORT void SetPositionA(const char* position, const char* moves) { quendra::SetPosition(position, moves); }

ENGINE_EXPORT int GoA(const EngineGoParams* params) { return quendra::GoSearch(params); }

ENGINE_EXPORT void StopEngine(void) { quendra::RequestStop(); }

ENGINE_EXPORT void PonderHit(void) { quendra::RequestPonderHit(); }

ENGINE_EXPORT void QuitEngine(void) { quendra::QuitEngineNow(); }

// A host can call first without a buffer to learn the length and again with one large enough. An
// unknown index returns 0 and leaves both outputs untouched.
ENGINE_EXPORT int DescribeOptionW(int index, char16_t* buffer, int bufferLength, int* neededLength)
{
    std::u16string line;
    if (!quendra::DescribeEngineOption(index, &line)) return 0;
    // Counts the terminating zero: a line of 20 units needs 21, and a buffer of 20 is left
    // unwritten rather than given a cut text, though the result is still 1.
    const int needed = static_cast<int>(line.size()) + 1;
    if (neededLength) *neededLength = needed;
    if (buffer && needed <= bufferLength) std::copy(line.c_str(), line.c_str() + needed, buffer);
    return 1;
}

ENGINE_EXPORT int SetOptionW(const char16_t* name, const char16_t* value)
{
    return quendra::SetEngineOption(name, value);
}

} // extern "C"
