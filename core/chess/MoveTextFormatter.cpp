/*
 * Builds the text of moves, move sequences and evaluations, appending to the caller's string
 * except for a book line. The constructor fills in fixed letters and symbols, which
 * LoadPieceLetters and LoadSymbols can replace from the string table. FormatMove is the core: the
 * numbered and annotated forms wrap it, and both kinds of sequence run through FormatSequence,
 * which decides when a number is due. Formatting reads the piece, capture, origin and check flags
 * stored in the node, so these must be set beforehand.
 */
#include "core/chess/MoveTextFormatter.h"

#include "core/chess/EngineLine.h"
#include "core/chess/EvalValue.h"
#include "core/chess/MoveLine.h"
#include "core/chess/NagText.h"
#include "core/util/StringTable.h"

#include <charconv>
#include <cstdlib>

namespace talvorn {

namespace {

constexpr int kPawnKind = 6;

// Indexed by piece kind, with entry 0 as a filler because kinds start at 1.
const wchar_t* const kDefaultLetters[] = {L"", L"K", L"Q", L"N", L"B", L"R", L"P"};

void RegisterIfMissing(unsigned id, std::wstring_view text)
{
    // An empty lookup counts as missing, so a text that is meant to show nothing has to be
    // registered as a blank.
    if (LoadResourceString(id).empty()) RegisterString(id, text);
}

// The first character of a string, 0 for an empty one.
wchar_t FirstChar(const std::wstring& text) { return text.empty() ? 0 : text[0]; }

void AppendSquare(std::wstring& text, int square)
{
    // Squares are numbered file by file from a1 = 0: 35 / 8 = 4 is file e and 35 % 8 = 3 is rank
    // 4.
    text += static_cast<wchar_t>(L'a' + square / 8);
    text += static_cast<wchar_t>(L'1' + square % 8);
}

void AppendNumber(std::wstring& text, int number)
{
    // An int needs at most 11 characters with its sign. No terminator is written, hence the
    // explicit end pointer.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    text.append(buffer, result.ptr);
}

// Relies on m_piece carrying the colour bit, for null moves too, since the numbering depends on
// it.
bool IsWhiteMove(const CMoveNode& node) { return (node.m_piece & kBlack) == 0; }

} // namespace

void RegisterNotationStrings()
{
    RegisterIfMissing(IdsPawnLetter, L"P");
    RegisterIfMissing(IdsKnightLetter, L"N");
    RegisterIfMissing(IdsBishopLetter, L"B");
    RegisterIfMissing(IdsRookLetter, L"R");
    RegisterIfMissing(IdsQueenLetter, L"Q");
    RegisterIfMissing(IdsKingLetter, L"K");
    RegisterIfMissing(IdsShortCastling, L"0-0");
    RegisterIfMissing(IdsLongCastling, L"0-0-0");
    RegisterIfMissing(IdsCheckChar, L"+");
    RegisterIfMissing(IdsMateChar, L"#");
    RegisterIfMissing(IdsPromotionSeparator, L" ");
    RegisterIfMissing(IdsCaptureChar, L"x");
    RegisterIfMissing(IdsMateCount, L"0");
    RegisterIfMissing(IdsNullMove, L"--");
    RegisterIfMissing(IdsBookLine, L"B");
}

CMoveTextFormatter::CMoveTextFormatter()
    : m_shortCastling(L"0-0"), m_longCastling(L"0-0-0"), m_nullMove(L"--"), m_captureChar(L'x'), m_checkChar(L'+'),
      m_mateChar(L'#'), m_promotionSeparator(L'='), m_mateCount(false)
{
    for (int kind = 1; kind <= 6; ++kind)
        SetPieceLetter(kind, kDefaultLetters[kind]);
}

void CMoveTextFormatter::SetPieceLetter(int kind, const std::wstring& letter)
{
    // Both colours share the text, cut to three characters: a knight, kind 3, fills entries 3 and
    // 11.
    const std::wstring text = letter.substr(0, 3);
    m_pieceLetters[kind] = text;
    m_pieceLetters[kind | kBlack] = text;
}

void CMoveTextFormatter::LoadPieceLetters()
{
    RegisterNotationStrings();
    // Each letter is assigned by name because the string numbers run P, N, B, R, Q, K while the
    // kinds run K, Q, N, B, R, P.
    SetPieceLetter(kPawnKind, LoadResourceString(IdsPawnLetter));
    SetPieceLetter(kKnight, LoadResourceString(IdsKnightLetter));
    SetPieceLetter(kBishop, LoadResourceString(IdsBishopLetter));
    SetPieceLetter(kRook, LoadResourceString(IdsRookLetter));
    SetPieceLetter(kQueen, LoadResourceString(IdsQueenLetter));
    SetPieceLetter(kKing, LoadResourceString(IdsKingLetter));
}

void CMoveTextFormatter::LoadSymbols()
{
    RegisterNotationStrings();
    m_shortCastling = LoadResourceString(IdsShortCastling);
    m_longCastling = LoadResourceString(IdsLongCastling);
    m_checkChar = FirstChar(LoadResourceString(IdsCheckChar));
    m_mateChar = FirstChar(LoadResourceString(IdsMateChar));
    // A blank means no separator and is also the registered default, so unless the table holds
    // another text, e8=Q becomes e8Q after loading.
    const wchar_t separator = FirstChar(LoadResourceString(IdsPromotionSeparator));
    m_promotionSeparator = separator == L' ' ? 0 : separator;
    m_captureChar = FirstChar(LoadResourceString(IdsCaptureChar));
    m_mateCount = FirstChar(LoadResourceString(IdsMateCount)) != L'0';
    m_nullMove = LoadResourceString(IdsNullMove);
}

void CMoveTextFormatter::FormatMove(const CMoveNode& node, std::wstring& text) const
{
    if (node.IsNullMove()) {
        text += m_nullMove;
        return;
    }
    // Castling replaces the piece and squares but still reaches the check and mate signs below.
    if (node.m_kingSideCastling) {
        text += m_shortCastling;
    } else if (node.m_queenSideCastling) {
        text += m_longCastling;
    } else {
        // A code beyond the letter table falls back to entry 0, which this class leaves empty, and
        // does not count as a pawn.
        const int piece = node.m_piece < 15 ? node.m_piece : 0;
        const bool pawn = (piece & 7) == kPawnKind;
        if (!pawn) text += m_pieceLetters[piece];
        if (node.m_showFromFile) text += static_cast<wchar_t>(L'a' + node.m_from / 8);
        if (node.m_showFromRank) text += static_cast<wchar_t>(L'1' + node.m_from % 8);
        if (node.m_capture) {
            // A pawn capture names the file it left: from 35 (e4) to 28 (d5) gives exd5.
            if (pawn) text += static_cast<wchar_t>(L'a' + node.m_from / 8);
            if (m_captureChar != 0) text += m_captureChar;
        }
        AppendSquare(text, node.m_to);
        if (node.m_promotion != 0) {
            if (m_promotionSeparator != 0) text += m_promotionSeparator;
            if (node.m_promotion < 15) text += m_pieceLetters[node.m_promotion];
        }
    }
    // Mate takes the place of check, so with no mate character a mating move gets no sign at all.
    if (node.m_mate) {
        if (m_mateChar != 0) text += m_mateChar;
    } else if (node.m_check && m_checkChar != 0) {
        text += m_checkChar;
    }
}

void CMoveTextFormatter::FormatMoveWithNumber(const CMoveNode& node, int moveNumber, std::wstring& text) const
{
    AppendNumber(text, moveNumber);
    text += IsWhiteMove(node) ? L"." : L"...";
    FormatMove(node, text);
}

template <class FormatOne>
void CMoveTextFormatter::FormatSequence(int firstMoveNumber, const CMoveNode* nodes, int count, std::wstring& text,
                                        FormatOne&& formatOne) const
{
    int number = firstMoveNumber;
    for (int i = 0; i < count; ++i) {
        const CMoveNode& node = nodes[i];
        const bool white = IsWhiteMove(node);
        // The first move keeps the given number whoever plays it: starting at 12 with a Black move
        // gives 12...Nf6 13.e4 e5.
        if (i > 0 && white) ++number;
        formatOne(node, number, i == 0 || white);
        text += L' ';
    }
}

void CMoveTextFormatter::FormatMoveSequence(int firstMoveNumber, const CMoveNode* nodes, int count,
                                            std::wstring& text) const
{
    FormatSequence(firstMoveNumber, nodes, count, text, [&](const CMoveNode& node, int number, bool withNumber) {
        if (withNumber)
            FormatMoveWithNumber(node, number, text);
        else
            FormatMove(node, text);
    });
}

void CMoveTextFormatter::FormatMoveSequence(int firstMoveNumber, const CMoveLine& line, std::wstring& text) const
{
    // The address of the first node is passed on as an array, which needs at least one move and
    // nodes stored side by side.
    if (line.GetSize() > 0) FormatMoveSequence(firstMoveNumber, &line.GetAt(0), line.GetSize(), text);
}

void CMoveTextFormatter::FormatAnnotatedMove(const CMoveNode& node, int moveNumber, std::wstring& text,
                                             bool withNumber) const
{
    const std::optional<SymbolCodes> symbols = node.m_annotations.GetSymbols();
    const bool hasSymbols = symbols && ((*symbols)[0] != 0 || (*symbols)[1] != 0 || (*symbols)[2] != 0);
    std::wstring glyph;
    // The prefix symbol goes in front of the move number. GetNagText can return false with a blank
    // left in glyph, so its result decides, not the string.
    if (hasSymbols && (*symbols)[SymbolSlotPrefix] != 0 && GetNagText((*symbols)[SymbolSlotPrefix], glyph))
        text += glyph;
    if (withNumber)
        FormatMoveWithNumber(node, moveNumber, text);
    else
        FormatMove(node, text);
    if (!hasSymbols) return;
    for (int slot : {SymbolSlotMove, SymbolSlotPosition}) {
        if ((*symbols)[slot] != 0 && GetNagText((*symbols)[slot], glyph)) text += glyph;
    }
}

void CMoveTextFormatter::FormatAnnotatedSequence(int firstMoveNumber, const CMoveNode* nodes, int count,
                                                 std::wstring& text) const
{
    FormatSequence(firstMoveNumber, nodes, count, text, [&](const CMoveNode& node, int number, bool withNumber) {
        FormatAnnotatedMove(node, number, text, withNumber);
    });
}

void CMoveTextFormatter::FormatEval(int score, std::wstring& text) const
{
    // Beyond the threshold the distance from the base counts plies: 5 plies give (5 + 1) / 2 = 3
    // moves, written #3, or -#3 for a negative score.
    if (score > kMateScoreThreshold || score < -kMateScoreThreshold) {
        const int plies = score > 0 ? kMateForWhiteBase - score : score - kWhiteMatedBase;
        if (score < 0) text += L'-';
        if (m_mateChar != 0) text += m_mateChar;
        AppendNumber(text, (std::abs(plies) + 1) / 2);
        return;
    }
    char buffer[32];
    // Hundredths become two decimals whatever the locale: 35 gives 0.35 and -120 gives -1.20, with
    // no plus sign.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, score / 100.0, std::chars_format::fixed, 2);
    text.append(buffer, result.ptr);
}

void CMoveTextFormatter::FormatLineEval(const CEngineLine& line, std::wstring& text) const
{
    if (line.m_book) {
        RegisterNotationStrings();
        // The book text replaces what the string held, whereas an evaluation is appended.
        text = LoadResourceString(IdsBookLine);
        return;
    }
    int score = line.m_score;
    // FormatEval takes positive mate scores as White's, so the score of a line that Black begins
    // first passes through EvalValue::Set with 1 as its first argument. A line without moves keeps
    // its score as it is.
    if (!line.m_moves.empty() && !IsWhiteMove(line.m_moves.front())) {
        EvalValue value;
        value.Set(1, score, 0, std::wstring());
        score = value.score;
    }
    FormatEval(score, text);
}

} // namespace talvorn
