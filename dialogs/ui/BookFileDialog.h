#pragma once
// Choosing an opening book file: the program's file dialog under the
// settings name "BookDialog" with the types of every book format the program
// opens. Shared by the frame, the book pane and the engine options.

#include "core/util/SettingsStore.h"
#include "platform/Resource.h"

#include <wx/window.h>

#include <string>

namespace talvorn {

inline constexpr const wchar_t* kBookDialogSettingsName = L"BookDialog";

// True with the chosen file in `path` when the user confirmed one; `path`
// is left alone otherwise.
bool ChooseOpeningBookFile(wxWindow* parent, std::wstring& path, CSettingsStore& settings,
                           const CResourceChain& chain = CResourceChain::Program());

} // namespace talvorn
