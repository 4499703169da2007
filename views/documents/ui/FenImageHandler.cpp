#include "views/documents/ui/FenImageHandler.h"

#include "core/chess/Position.h"
#include "platform/ScreenMetrics.h"
#include "views/board/ui/BmpManager.h"
#include "views/board/ui/BoardRender.h"
#include "views/documents/FenImageSource.h"

#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace talvorn {
namespace {

CFenImageHandler::Drawer& CurrentDrawer()
{
    static CFenImageHandler::Drawer drawer;
    return drawer;
}

// The smallest picture size of the first set; 0 without one.
int SmallestSize(const std::vector<CTextureSet>& sets)
{
    if (sets.empty() || sets.front().m_sizes.empty()) return 0;
    const auto& sizes = sets.front().m_sizes;
    return std::min_element(sizes.begin(), sizes.end(),
                            [](const CTextureSize& a, const CTextureSize& b) { return a.m_size < b.m_size; })
        ->m_size;
}

} // namespace

std::optional<wxBitmap> DrawFenImage(CBmpManager& pictures, const std::wstring& source)
{
    CFenImageSource parsed;
    if (!ParseFenImageSource(source, parsed)) return std::nullopt;
    CPosition position;
    position.SetStartPosition();
    if (!position.ReadFEN(parsed.m_fen)) return std::nullopt;

    std::array<COLORREF, 64> colours{};
    for (const ColouredSquare& square : parsed.m_squares)
        if (square.square >= 0 && square.square < 64)
            colours[static_cast<size_t>(square.square)] = ColourValueOf(square.colour);
    std::vector<uint8_t> moves;
    std::vector<COLORREF> arrowColours;
    for (const ArrowItem& arrow : parsed.m_arrows) {
        moves.insert(moves.end(), {static_cast<uint8_t>(arrow.move.from), static_cast<uint8_t>(arrow.move.to), 0});
        arrowColours.push_back(ColourValueOf(arrow.colour));
    }

    // Always the catalogue's first piece set and board, whatever the board
    // window shows; each may lower the size to one it has.
    // Squares smaller than every picture take the smallest pictures.
    int size = std::max((ScreenDpiX() * 20 + 48) / 96, SmallestSize(pictures.m_pieces));
    PictureHandle pieces = nullptr;
    PictureHandle board = nullptr;
    if (!pictures.m_pieces.empty()) pieces = pictures.AcquireTexture(pictures.m_pieces.front().m_sizes, size);
    // A board of another size is stretched to the pieces' squares.
    int boardSize = size;
    if (!pictures.m_boards.empty()) board = pictures.AcquireTexture(pictures.m_boards.front().m_sizes, boardSize);
    if (board == nullptr) board = pictures.AcquirePlainBoard(boardSize);
    const CBoardArrows arrows{moves.data(), arrowColours.data(), static_cast<int>(arrowColours.size())};
    wxBitmap diagram = CreateDiagramBitmap(position.m_board, size, colours.data(), arrows, pieces, board);
    if (board != nullptr) pictures.ReleaseTexture(board);
    if (pieces != nullptr) pictures.ReleaseTexture(pieces);
    return diagram;
}

void CFenImageHandler::SetDrawer(Drawer drawer) { CurrentDrawer() = std::move(drawer); }

bool CFenImageHandler::CanOpen(const wxString& location) { return GetProtocol(location).Lower() == "fen"; }

wxFSFile* CFenImageHandler::OpenFile(wxFileSystem&, const wxString& location)
{
    const Drawer& drawer = CurrentDrawer();
    if (!drawer) return nullptr;
    const std::optional<wxBitmap> diagram = drawer(location.ToStdWstring());
    // An unreadable FEN: the view shows the image as failed.
    if (!diagram || !diagram->IsOk()) return nullptr;
    // Opaque: the board is drawn without touching the bitmap's alpha.
    wxImage image = diagram->ConvertToImage();
    if (image.HasAlpha()) image.ClearAlpha();
    wxMemoryOutputStream png;
    if (!image.SaveFile(png, wxBITMAP_TYPE_PNG)) return nullptr;
    return new wxFSFile(new wxMemoryInputStream(png), location, "image/png", wxString(), wxDateTime::Now());
}

void InstallFenImageHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxInitAllImageHandlers();
        wxFileSystem::AddHandler(new CFenImageHandler);
    });
}

} // namespace talvorn
