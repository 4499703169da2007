#pragma once
// Diagrams of "fen:" image sources: a file-system handler the HTML view asks
// for such sources answers with a PNG of the position, its coloured squares
// and arrows, drawn with the first piece set and board texture.

#include <wx/bitmap.h>
#include <wx/filesys.h>

#include <functional>
#include <optional>
#include <string>

namespace talvorn {

class CBmpManager;

// The diagram of a "fen:" source with squares of (dpi x 20 + 48) / 96 pixels
// (or the largest picture size below that); nothing for a source that holds
// no readable FEN.
std::optional<wxBitmap> DrawFenImage(CBmpManager& pictures, const std::wstring& source);

// Answers "fen:" locations with PNG pictures by the drawer set for the
// process (the open document viewer sets it). Registered once with wx's file
// systems by InstallFenImageHandler.
class CFenImageHandler : public wxFileSystemHandler {
public:
    using Drawer = std::function<std::optional<wxBitmap>(const std::wstring& source)>;

    bool CanOpen(const wxString& location) override;
    wxFSFile* OpenFile(wxFileSystem& fs, const wxString& location) override;

    static void SetDrawer(Drawer drawer);
};

void InstallFenImageHandler();

} // namespace talvorn
