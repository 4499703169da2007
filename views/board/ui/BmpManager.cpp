/*
 * Turns the library's catalogue into tables of sizes and lends out their pictures, counted by
 * user. Binding fills the tables with numbers only. The first acquire of a size builds its
 * picture, later ones raise its count, and the release that brings the count to zero frees it.
 * m_inUse leads from a lent picture back to its table entry by raw pointer, so the size vectors
 * must not be rebuilt or grown while a picture is out.
 */
#include "views/board/ui/BmpManager.h"

#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "platform/ui/ResourcesWx.h"
#include "resources/textures/TextureCatalogue.h"
#include "views/board/ui/BoardRender.h"
#include "core/util/SettingKeys.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdio>

namespace talvorn {
namespace {

// Entries start with no picture and a count of zero, which is what makes the first acquire load
// one. The moves are required, because the unique_ptr in CTextureSize rules out copying.
std::vector<CTextureSet> ToSets(const std::vector<CTextureSetInfo>& table)
{
    std::vector<CTextureSet> sets;
    for (const CTextureSetInfo& info : table) {
        CTextureSet set;
        set.m_nameId = info.m_nameId;
        for (const CTextureSizeInfo& size : info.m_sizes) {
            CTextureSize entry;
            entry.m_size = size.m_size;
            entry.m_resId = size.m_resId;
            set.m_sizes.push_back(std::move(entry));
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

void ReportToStandardError(const std::wstring& message)
{
    std::fprintf(stderr, "talvorn: board pictures: %s\n", WideToUtf8(message).c_str());
}

} // namespace

CBmpManager::CBmpManager() : CBmpManager(GetProgramFolder() + L"/" + CTextureLibrary::kFileName, {}) { }

// The reporter has to be set before the body runs, since BindLibrary may call it during
// construction. An empty one is replaced here, so m_report can be called without a check.
CBmpManager::CBmpManager(const std::wstring& path, Reporter report)
    : m_report(report ? std::move(report) : Reporter(ReportToStandardError))
{
    BindLibrary(path);
}

// The map is emptied first because it points into the tables, and the pictures go before the
// library. Handles that users still hold become invalid here.
CBmpManager::~CBmpManager()
{
    m_inUse.clear();
    m_boards.clear();
    m_pieces.clear();
    m_plainBoards.clear();
    m_library.reset();
}

bool CBmpManager::BindLibrary(const std::wstring& path)
{
    std::wstring error;
    m_library = CTextureLibrary::Load(path, error);
    if (!m_library) {
        m_report(error);
        m_boards.clear();
        m_pieces.clear();
        std::vector<CTextureSize> sizes;
        for (int32_t size : textures::kSquareSizes)
            sizes.push_back({size, 0, 0, nullptr});
        UsePlainSizes(sizes);
        return false;
    }
    EnsureImageHandlers();
    m_pieces = ToSets(m_library->ReadPieces());
    m_boards = ToSets(m_library->ReadBoards());
    // A library that loads but offers no usable board still counts as bound: its pieces stay
    // available and the result is true. Only the plain boards then fall back to the fixed size
    // list.
    if (m_boards.empty()) {
        m_report(path + L": no board texture has a picture");
        std::vector<CTextureSize> sizes;
        for (int32_t size : textures::kSquareSizes)
            sizes.push_back({size, 0, 0, nullptr});
        UsePlainSizes(sizes);
    } else {
        // Plain boards take over the sizes of the first board, so both are offered for the same
        // squares.
        UsePlainSizes(m_boards.front().m_sizes);
    }
    return true;
}

void CBmpManager::UsePlainSizes(const std::vector<CTextureSize>& sizes)
{
    m_plainBoards.clear();
    for (const CTextureSize& size : sizes)
        m_plainBoards.push_back({size.m_size, size.m_resId, 0, nullptr});
}

// With sizes 25 and 40, a wish of 39 takes 25 and writes 25 back, while a wish of 24 gives null
// and leaves `size` alone. An image that is not OK still yields a counted handle whose IsOk is
// false, and that handle has to be released like the others.
PictureHandle CBmpManager::AcquireTexture(std::vector<CTextureSize>& sizes, int& size)
{
    CTextureSize* entry = FindSize(sizes, size);
    if (!entry || !m_library) return nullptr;
    size = entry->m_size;
    if (entry->m_refs++ == 0) {
        const wxImage image =
            LoadImageResource(CResourceChain::Program(), &m_library->Module(), static_cast<uint32_t>(entry->m_resId));
        // A board is square; a piece sheet is three times as wide as high.
        const bool sheet = image.IsOk() && image.GetWidth() == 3 * image.GetHeight();
        entry->m_picture =
            std::make_unique<CBoardPicture>(sheet ? CBoardPicture::PieceSheet(image) : CBoardPicture::Board(image));
        m_inUse[entry->m_picture.get()] = entry;
    }
    return entry->m_picture.get();
}

PictureHandle CBmpManager::AcquirePlainBoard(int& size)
{
    CTextureSize* entry = FindSize(m_plainBoards, size);
    if (!entry) return nullptr;
    size = entry->m_size;
    if (entry->m_refs++ == 0) {
        entry->m_picture = std::make_unique<CBoardPicture>(CBoardPicture::Surface(8 * size, 8 * size));
        {
            // The inner block ends the DC before UpdateTurned, because a bitmap should not be read
            // while a wxMemoryDC still has it selected.
            wxMemoryDC dc(entry->m_picture->Bitmap());
            DrawPlainBoard(dc, size, m_darkColour, m_lightColour);
        }
        entry->m_picture->UpdateTurned();
        m_inUse[entry->m_picture.get()] = entry;
    }
    return entry->m_picture.get();
}

int CBmpManager::LargestSize(const std::vector<CTextureSize>* sizes)
{
    int largest = 0;
    if (sizes != nullptr)
        for (const CTextureSize& entry : *sizes)
            largest = std::max(largest, entry.m_size);
    return largest;
}

// Passing the minimum as the wish makes FindSize settle on exactly that size. The size is not
// handed back, so a caller has to take it from the picture.
PictureHandle CBmpManager::AcquireSmallest(std::vector<CTextureSize>& sizes)
{
    if (sizes.empty()) return nullptr;
    int smallest = sizes.front().m_size;
    for (const CTextureSize& entry : sizes)
        smallest = std::min(smallest, entry.m_size);
    return AcquireTexture(sizes, smallest);
}

PictureHandle CBmpManager::AcquireSmallestBoard(int board)
{
    if (board >= 0 && board < static_cast<int>(m_boards.size()))
        return AcquireSmallest(m_boards[static_cast<size_t>(board)].m_sizes);
    if (board != -1 || m_plainBoards.empty()) return nullptr;
    int smallest = m_plainBoards.front().m_size;
    for (const CTextureSize& entry : m_plainBoards)
        smallest = std::min(smallest, entry.m_size);
    return AcquirePlainBoard(smallest);
}

// For size 30 the new sheet is 180 by 60. A keyed sheet is scaled by nearest pixel, because
// smoothing would mix magenta into the piece edges and the exact mask would miss those pixels. The
// result is owned by the caller and is not for ReleaseTexture.
std::unique_ptr<CBoardPicture> CBmpManager::ScaledPieceSheet(const CBoardPicture& pieces, int size)
{
    wxImage sheet = pieces.Bitmap().ConvertToImage();
    sheet.Rescale(6 * size, 2 * size, pieces.IsKeyed() ? wxIMAGE_QUALITY_NEAREST : wxIMAGE_QUALITY_HIGH);
    return std::make_unique<CBoardPicture>(CBoardPicture::PieceSheet(sheet));
}

void CBmpManager::ReleaseTexture(PictureHandle picture)
{
    const auto found = m_inUse.find(picture);
    if (found == m_inUse.end()) return;
    CTextureSize* entry = found->second;
    if (--entry->m_refs > 0) return;
    // The entry pointer was taken out above, as erasing ends the iterator.
    m_inUse.erase(found);
    entry->m_picture.reset();
}

// Draws into the existing bitmaps, so handles already lent stay valid and show the new colours.
// Entries not in use are skipped, since their next acquire draws them with the current colours
// anyway.
void CBmpManager::RedrawPlainBoards()
{
    for (CTextureSize& entry : m_plainBoards) {
        if (entry.m_refs == 0 || !entry.m_picture) continue;
        {
            wxMemoryDC dc(entry.m_picture->Bitmap());
            DrawPlainBoard(dc, entry.m_size, m_darkColour, m_lightColour);
        }
        entry.m_picture->UpdateTurned();
    }
}

std::wstring CBmpManager::GetPiecesName(int index) const
{
    if (!m_library || index < 0 || static_cast<size_t>(index) >= m_pieces.size()) return {};
    return m_library->LoadString(m_pieces[static_cast<size_t>(index)].m_nameId);
}

std::wstring CBmpManager::GetBoardName(int index) const
{
    if (!m_library || index < 0 || static_cast<size_t>(index) >= m_boards.size()) return {};
    return m_library->LoadString(m_boards[static_cast<size_t>(index)].m_nameId);
}

// The present values are passed as fallbacks. New colours reach plain boards already in use only
// through RedrawPlainBoards.
void CBmpManager::LoadSettings(const CSettingsStore& settings)
{
    m_board = settings.GetInt(kDefaultBoardKey, m_board);
    m_pieceSet = settings.GetInt(kDefaultPiecesKey, m_pieceSet);
    m_darkColour = static_cast<COLORREF>(settings.GetInt(kDarkSquareColourKey, static_cast<int32_t>(m_darkColour)));
    m_lightColour = static_cast<COLORREF>(settings.GetInt(kLightSquareColourKey, static_cast<int32_t>(m_lightColour)));
}

void CBmpManager::SaveSettings(CSettingsStore& settings) const
{
    settings.SetInt(kDefaultBoardKey, m_board);
    settings.SetInt(kDefaultPiecesKey, m_pieceSet);
    settings.SetInt(kDarkSquareColourKey, static_cast<int32_t>(m_darkColour));
    settings.SetInt(kLightSquareColourKey, static_cast<int32_t>(m_lightColour));
}

} // namespace talvorn
