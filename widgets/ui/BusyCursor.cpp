/*
 * Ties the wait cursor to a local object around the callback.
 */
#include "widgets/ui/BusyCursor.h"

#include <wx/utils.h>

namespace talvorn {

void RunWithBusyCursor(const std::function<void()>& work)
{
    wxBusyCursor wait;
    work();
}

} // namespace talvorn
