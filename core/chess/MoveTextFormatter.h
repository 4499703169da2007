#pragma once
// Moves as text in short algebraic notation, with move numbers, assessment
// symbols and evaluations. The defaults give the notation of PGN; the views
// load the letters and symbols of the user's language from the string table.

#include <string>

namespace talvorn {

class CMoveLine;
class CMoveNode;
struct CEngineLine;

// String numbers of the notation texts.
enum NotationStringId : unsigned {
    IdsPawnLetter = 64000,
    IdsKnightLetter = 64001,
    IdsBishopLetter = 64002,
    IdsRookLetter = 64003,
    IdsQueenLetter = 64004,
    IdsKingLetter = 64005,
    IdsShortCastling = 64006,
    IdsLongCastling = 64007,
    IdsCheckChar = 64008,
    IdsMateChar = 64009,
    IdsPromotionSeparator = 64010,
    IdsCaptureChar = 64011,
    IdsMateCount = 64012,
    IdsNullMove = 64013,
    IdsBookLine = 380,
};

// Registers the program's own texts of the numbers above; a number that
// already has a text (a translation) keeps it.
void RegisterNotationStrings();

class CMoveTextFormatter {
public:
    CMoveTextFormatter();
    virtual ~CMoveTextFormatter() = default;

    void LoadPieceLetters();
    void LoadSymbols();

    void FormatMove(const CMoveNode& node, std::wstring& text) const;
    void FormatMoveWithNumber(const CMoveNode& node, int moveNumber, std::wstring& text) const;
    // The first move with its number, later moves with a number only when
    // White moves; every move is followed by one blank.
    void FormatMoveSequence(int firstMoveNumber, const CMoveNode* nodes, int count, std::wstring& text) const;
    void FormatMoveSequence(int firstMoveNumber, const CMoveLine& line, std::wstring& text) const;
    void FormatAnnotatedMove(const CMoveNode& node, int moveNumber, std::wstring& text, bool withNumber) const;
    void FormatAnnotatedSequence(int firstMoveNumber, const CMoveNode* nodes, int count, std::wstring& text) const;
    void FormatEval(int score, std::wstring& text) const;
    void FormatLineEval(const CEngineLine& line, std::wstring& text) const;

    std::wstring m_pieceLetters[15];
    std::wstring m_shortCastling;
    std::wstring m_longCastling;
    std::wstring m_nullMove;
    wchar_t m_captureChar;
    wchar_t m_checkChar;
    wchar_t m_mateChar;
    wchar_t m_promotionSeparator; // 0 for none
    bool m_mateCount;

private:
    void SetPieceLetter(int kind, const std::wstring& letter);
    template <class FormatOne>
    void FormatSequence(int firstMoveNumber, const CMoveNode* nodes, int count, std::wstring& text,
                        FormatOne&& formatOne) const;
};

} // namespace talvorn
