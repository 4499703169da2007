#pragma once
// What the position setup dialog edits, without its windows: the setup record,
// the piece the palette has selected (0: the eraser), which castling boxes may
// be ticked, the en-passant choices for the side to move, and the commands
// (Empty, Reset, White<->Black, King<->Queen, copy, paste, OK).

#include "core/chess/Position.h"
#include "views/PositionClipboard.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

// String table numbers of the dialog's messages.
inline constexpr unsigned kStringIllegalPosition = 355;
inline constexpr unsigned kStringMoveNumberRange = 1350;

inline constexpr int kLowestSetupMoveNumber = 1;
inline constexpr int kHighestSetupMoveNumber = 300;

// The castling boxes "W0-0", "W0-0-0", "B0-0", "B0-0-0" and their rights.
inline constexpr std::array<int, 4> kCastlingBoxRights = {kWhiteKingSide, kWhiteQueenSide, kBlackKingSide,
                                                          kBlackQueenSide};

// The controls' values as the user left them when OK is pressed.
struct CPosEditorEntry {
    int castling = 0;
    bool whiteToMove = true;
    std::wstring enPassantText;
    // The typed move number; nothing while the field is not shown (the
    // record's number then stays).
    std::optional<std::wstring> moveNumberText;
};

enum class PosEditorVerdict { Accepted, IllegalPosition, MoveNumberOutOfRange };

class CPosEditorModel {
public:
    explicit CPosEditorModel(const PositionSetup& setup = StartSetup());

    static PositionSetup StartSetup();

    const PositionSetup& Setup() const { return m_setup; }
    PositionSetup& Setup() { return m_setup; }

    int GetSelectedPiece() const { return m_selectedPiece; }
    void SelectPiece(int piece) { m_selectedPiece = piece; }

    // A tap on the square with the selected piece: the piece there goes when
    // it is that piece, else the piece is put there; the eraser empties it.
    void Tap(int square);
    // What a square holding `held` holds after a tap with `selected`.
    static uint8_t PieceAfterTap(uint8_t held, int selected);

    // After every change of the board: castling rights the placement does
    // not allow are dropped and the en-passant choices made anew.
    void OnBoardChanged();
    // Rights the placement allows (the boxes that may be ticked).
    int GetCastlingEnabled() const { return m_castlingEnabled; }
    // "-", then the letter of every file where en passant is possible.
    const std::vector<std::wstring>& GetEnPassantItems() const { return m_enPassantItems; }
    // The item of the record's file ("-" when it is not offered).
    int GetEnPassantSelection() const;

    void SetWhiteToMove(bool white);
    void SetCastlingRight(int right, bool on);

    void Empty();
    void Reset();
    // The board turned round between the colours: ranks mirrored, colours
    // exchanged, castling rights with them, the other side to move.
    void SwapColours();
    // The board mirrored between the king's and the queen's side.
    void MirrorFiles();
    void Copy(IPositionClipboard& clipboard) const;
    // The clipboard's answer to a paste: its position replaces the record;
    // false when it held none (the record stays).
    bool Paste(const std::optional<CPosition>& pasted);

    // OK: the controls' values into the record, then the checks. The record
    // keeps the entered values whatever the verdict.
    PosEditorVerdict Accept(const CPosEditorEntry& entry);
    // Why the last OK found the position illegal ("White has no king").
    const std::wstring& GetProblem() const { return m_problem; }

    // 1-300, nothing for anything else (empty text, other characters).
    static std::optional<int> ParseMoveNumber(const std::wstring& text);

private:
    void SetFromPosition(const CPosition& position);

    PositionSetup m_setup;
    int m_selectedPiece = 0;
    int m_castlingEnabled = 0;
    std::vector<std::wstring> m_enPassantItems;
    std::wstring m_problem;
};

} // namespace talvorn
