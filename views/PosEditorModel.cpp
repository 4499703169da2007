/*
 * Edits a position setup record and derives from it what the dialog may offer. Board edits,
 * whole-position commands and a change of side end in OnBoardChanged, which asks a temporary
 * CPosition for the plausible castling rights and en-passant files. Accept works differently: it
 * writes the entered values into the record first and then has the resulting position checked.
 */
#include "views/PosEditorModel.h"

#include "core/chess/SetupProblem.h"

#include <cwctype>
#include <utility>

namespace talvorn {

CPosEditorModel::CPosEditorModel(const PositionSetup& setup) : m_setup(setup) { OnBoardChanged(); }

PositionSetup CPosEditorModel::StartSetup()
{
    CPosition start;
    start.SetStartPosition();
    return start.GetSetup();
}

void CPosEditorModel::Tap(int square)
{
    if (square < 0 || square >= 64) return;
    m_setup.board[square] = PieceAfterTap(m_setup.board[square], m_selectedPiece);
    OnBoardChanged();
}

uint8_t CPosEditorModel::PieceAfterTap(uint8_t held, int selected)
{
    return (selected == 0 || held == selected) ? 0 : static_cast<uint8_t>(selected);
}

void CPosEditorModel::OnBoardChanged()
{
    const CPosition position(m_setup);
    m_castlingEnabled = position.GetPlausibleCastling();
    // Rights are only ever taken away here. If 15 is cut to 3 because a king has left its square,
    // putting the king back enables the boxes again but leaves the record at 3.
    m_setup.castling &= m_castlingEnabled;
    // Index 0 is always "-", which GetEnPassantSelection relies on. Bit 0 of the mask is the
    // a-file, so a mask of 20 gives "-", "c", "e".
    m_enPassantItems.assign(1, L"-");
    const int files = position.GetEnPassantFiles();
    for (int file = 0; file < 8; ++file)
        if (files & (1 << file)) m_enPassantItems.emplace_back(1, static_cast<wchar_t>(L'a' + file));
}

int CPosEditorModel::GetEnPassantSelection() const
{
    if (m_setup.enPassantFile < 0 || m_setup.enPassantFile >= kNoEnPassant) return 0;
    const std::wstring letter(1, static_cast<wchar_t>(L'a' + m_setup.enPassantFile));
    // The index is not the file number, since only possible files are listed: with "-", "c", "e",
    // file 4 is found at index 2.
    for (size_t i = 1; i < m_enPassantItems.size(); ++i)
        if (m_enPassantItems[i] == letter) return static_cast<int>(i);
    return 0;
}

void CPosEditorModel::SetWhiteToMove(bool white)
{
    m_setup.sideToMove = white ? 0 : 1;
    // The possible en-passant files depend on the side to move, so the choices are made anew.
    OnBoardChanged();
}

void CPosEditorModel::SetCastlingRight(int right, bool on)
{
    // The right is a bit mask as in kCastlingBoxRights, not the index of a box.
    if (on)
        m_setup.castling |= right;
    else
        m_setup.castling &= ~right;
}

void CPosEditorModel::Empty()
{
    m_setup = PositionSetup{};
    m_setup.castling = 0;
    m_setup.sideToMove = 0;
    m_setup.moveNumber = 1;
    m_setup.enPassantFile = kNoEnPassant;
    OnBoardChanged();
}

void CPosEditorModel::Reset()
{
    m_setup = StartSetup();
    OnBoardChanged();
}

void CPosEditorModel::SwapColours()
{
    PositionSetup swapped = m_setup;
    for (int file = 0; file < 8; ++file) {
        // Squares are numbered file by file, so a2 (1) trades places with a7 (6). Only four ranks
        // are visited; going through all eight would swap every pair back.
        for (int rank = 0; rank < 4; ++rank) {
            uint8_t& low = swapped.board[file * 8 + rank];
            uint8_t& high = swapped.board[file * 8 + 7 - rank];
            std::swap(low, high);
            // Empty squares are left out, because flipping the colour bit of 0 would make them
            // non-empty.
            if (low != 0) low ^= kBlack;
            if (high != 0) high ^= kBlack;
        }
    }
    // White's rights are the low two bits and Black's the next two, so the pairs change places: 9
    // (1001) becomes 6 (0110).
    swapped.castling = ((m_setup.castling << 2) & 15) | ((m_setup.castling >> 2) & 3);
    swapped.sideToMove = m_setup.sideToMove ^ 1;
    SetFromPosition(CPosition(swapped));
}

void CPosEditorModel::MirrorFiles()
{
    CPosition position(m_setup);
    position.MirrorFiles(true);
    SetFromPosition(position);
}

void CPosEditorModel::Copy(IPositionClipboard& clipboard) const { clipboard.CopyPosition(CPosition(m_setup)); }

bool CPosEditorModel::Paste(const std::optional<CPosition>& pasted)
{
    if (pasted) SetFromPosition(*pasted);
    OnBoardChanged();
    return pasted.has_value();
}

void CPosEditorModel::SetFromPosition(const CPosition& position)
{
    m_setup = position.GetSetup();
    OnBoardChanged();
}

std::optional<int> CPosEditorModel::ParseMoveNumber(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    // At most three characters remain after trimming, so the value cannot overflow. " 42 " gives
    // 42, while "0042" is refused for its length and "+5" for its sign.
    if (begin == end || end - begin > 3) return std::nullopt;
    int value = 0;
    for (size_t i = begin; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + (text[i] - L'0');
    }
    if (value < kLowestSetupMoveNumber || value > kHighestSetupMoveNumber) return std::nullopt;
    return value;
}

PosEditorVerdict CPosEditorModel::Accept(const CPosEditorEntry& entry)
{
    m_setup.castling = entry.castling & kAllCastling;
    m_setup.sideToMove = entry.whiteToMove ? 0 : 1;
    const std::wstring& ep = entry.enPassantText;
    // Just one lower-case letter from a to h counts, "e" giving 4; "-", empty or longer text means
    // no en passant.
    m_setup.enPassantFile = (ep.size() == 1 && ep[0] >= L'a' && ep[0] <= L'h') ? ep[0] - L'a' : kNoEnPassant;
    if (entry.moveNumberText) {
        // The spin's range does not bind typed text: a number outside it is
        // refused rather than starting the game at move 0 or 9999.
        const std::optional<int> number = ParseMoveNumber(*entry.moveNumberText);
        // The castling, side and en-passant entries are already stored at this point; the record's
        // move number stays as it was.
        if (!number) return PosEditorVerdict::MoveNumberOutOfRange;
        m_setup.moveNumber = *number;
    }
    CPosition position(m_setup);
    m_problem = CheckSetupPosition(position);
    // An empty problem text means the position passed. Only then is the record replaced by the
    // position's own form of the setup.
    if (!m_problem.empty()) return PosEditorVerdict::IllegalPosition;
    m_setup = position.GetSetup();
    return PosEditorVerdict::Accepted;
}

} // namespace talvorn
