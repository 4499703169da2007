#pragma once
// The one manager of board pictures: board textures and piece sets from the
// textures library, and plain two-colour boards drawn by the program, each
// for a wanted square size. A picture is loaded on first use and shared by
// every user until the last one gives it back.
//
// The catalogue library is required for textures and pieces; when it cannot
// be loaded or lacks a function, that is reported once and the manager goes
// on with empty tables and plain boards in the catalogue's seven sizes.

#include "core/util/SettingsStore.h"
#include "platform/ui/ColorRef.h"
#include "views/board/TextureLibrary.h"
#include "views/board/ui/BoardPicture.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace talvorn {

struct CTextureSize {
    int32_t m_size = 0;
    int32_t m_resId = 0;
    int32_t m_refs = 0;
    std::unique_ptr<CBoardPicture> m_picture;
};

struct CTextureSet {
    int32_t m_nameId = 0;
    std::vector<CTextureSize> m_sizes;
};

// What users hold while they draw with a picture; given back with
// ReleaseTexture.
using PictureHandle = const CBoardPicture*;

class CBmpManager {
public:
    using Reporter = std::function<void(const std::wstring& message)>;

    // Loads the library from the program folder.
    CBmpManager();
    // Loads the library at `path`; problems go to `report` (standard error
    // when empty).
    CBmpManager(const std::wstring& path, Reporter report);
    ~CBmpManager();
    CBmpManager(const CBmpManager&) = delete;
    CBmpManager& operator=(const CBmpManager&) = delete;

    // Loads the library and reads the catalogue; false when it failed (the
    // tables are then empty and the plain boards take the catalogue's sizes).
    bool BindLibrary(const std::wstring& path);

    // The picture of the best size not above `size` (which becomes the size
    // used), or null when every size is larger.
    PictureHandle AcquireTexture(std::vector<CTextureSize>& sizes, int& size);
    PictureHandle AcquirePlainBoard(int& size);
    // The largest size of the sizes (0 without sizes or sizes at all).
    static int LargestSize(const std::vector<CTextureSize>* sizes);
    // The smallest picture of the sizes, for squares smaller than all of them
    // (null when there are none).
    PictureHandle AcquireSmallest(std::vector<CTextureSize>& sizes);
    // The smallest picture of board `board` (-1: the plain board).
    PictureHandle AcquireSmallestBoard(int board);
    // A piece sheet drawn again for squares of `size`.
    static std::unique_ptr<CBoardPicture> ScaledPieceSheet(const CBoardPicture& pieces, int size);
    // Gives a picture back; unknown handles are ignored.
    void ReleaseTexture(PictureHandle picture);
    // Redraws every plain board in use with the current colours.
    void RedrawPlainBoards();

    std::wstring GetPiecesName(int index) const;
    std::wstring GetBoardName(int index) const;

    // "BmpManager:DefaultBoard", ":DefaultPieces", ":ColorDark", ":ColorLight".
    void LoadSettings(const CSettingsStore& settings);
    void SaveSettings(CSettingsStore& settings) const;

    std::vector<CTextureSet> m_boards;
    std::vector<CTextureSet> m_pieces;
    std::vector<CTextureSize> m_plainBoards;
    int m_board = 0; // -1: the plain board
    int m_pieceSet = 0;
    COLORREF m_darkColour = kSilver;
    COLORREF m_lightColour = MakeRGB(0xFF, 0xFF, 0xFF);

private:
    void UsePlainSizes(const std::vector<CTextureSize>& sizes);

    Reporter m_report;
    std::unique_ptr<CTextureLibrary> m_library;
    std::unordered_map<PictureHandle, CTextureSize*> m_inUse;
};

} // namespace talvorn
