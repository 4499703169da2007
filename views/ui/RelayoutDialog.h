#pragma once
// Moves a dialog's controls to the places another template of the same
// controls gives them, as when the screen turns between portrait and
// landscape.

#include "platform/Resource.h"

#include <wx/gdicmn.h>
#include <wx/window.h>

#include <cstdint>

namespace talvorn {

// Each control of template `templateId` is moved and sized to its rectangle,
// `top` pixels lower (below a toolbar along the dialog's top edge), the rows
// below a control the toolkit draws taller moving down (SpreadGrownRows);
// buttons and statics get their template text again and lists their
// selection.
// With a `limit`, the template's units first shrink (the dialog's font kept)
// until it fits that client area below `top`. Success only when the template loads, every control was found and moved,
// and at most one item has no id (-1).
bool RelayoutDialog(const CResourceChain& chain, wxWindow& dialog, uint32_t templateId, int top = 0,
                    const wxSize& limit = wxDefaultSize);

} // namespace talvorn
