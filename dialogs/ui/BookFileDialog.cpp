/*
 * Runs the file dialog modally and takes over its path only after wxID_OK, so the caller can keep
 * its current book on cancel.
 */
#include "dialogs/ui/BookFileDialog.h"

#include "widgets/ui/FileDialogEx.h"
#include "databases/FileFormats.h"

namespace talvorn {

bool ChooseOpeningBookFile(wxWindow* parent, std::wstring& path, CSettingsStore& settings, const CResourceChain& chain)
{
    CFileDialogEx dialog(kBookDialogSettingsName, false, GetBookFileFilter(), parent, settings, chain);
    if (dialog.DoModal() != wxID_OK) return false;
    path = dialog.GetPathName();
    return true;
}

} // namespace talvorn
