/*
 * Turns the reason a connection ended into a sentence for the user, with the detail behind a colon
 * when there is one.
 */
#include "databases/online/SessionFailure.h"

namespace talvorn {

std::wstring DescribeSessionFailure(SessionFailure failure, const std::wstring& detail)
{
    std::wstring text;
    switch (failure) {
    // Returns before the detail is looked at, so a detail without a failure shows nothing.
    case SessionFailure::None: return {};
    case SessionFailure::TimedOut: text = L"The database server did not answer in time"; break;
    case SessionFailure::Damaged: text = L"The database server sent damaged data"; break;
    case SessionFailure::BeyondBound:
        text = L"A message to or from the database server is larger than the protocol allows";
        break;
    case SessionFailure::PeerNotReading: text = L"The database server does not read what is sent to it"; break;
    }
    return detail.empty() ? text : text + L": " + detail;
}

} // namespace talvorn
