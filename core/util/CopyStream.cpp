/*
 * Replaces one open file's contents with what is left of another, piece by piece, reporting
 * progress as it goes.
 */
#include "core/util/CopyStream.h"

namespace talvorn {

bool CopyStreamWithProgress(CFile& destination, CFile& source, CProgressSink* sink)
{
    destination.Seek(0, SeekFrom::Begin);
    destination.SetLength(0);
    if (sink != nullptr) sink->SetRange(static_cast<int64_t>(source.GetLength()));
    unsigned char buffer[1024];
    int64_t copied = 0;
    bool completed = true;
    for (;;) {
        const size_t got = source.Read(buffer, sizeof buffer);
        if (got != 0) destination.Write(buffer, got);
        copied += static_cast<int64_t>(got);
        if (sink != nullptr && !sink->SetPos(copied)) {
            // A cancel reported after the final empty read still counts as completed, since every
            // byte was already written.
            completed = got == 0;
            break;
        }
        if (got == 0) break;
    }
    if (sink != nullptr) sink->Finish();
    return completed;
}

} // namespace talvorn
