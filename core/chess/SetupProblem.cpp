/*
 * Judges whether a position can start a game and words the first rule it breaks. ReadSetupPosition
 * parses the text into a scratch position and hands it to CheckSetupPosition, which corrects the
 * rights, rebuilds the derived data and asks DescribeSetupProblem. An empty string means that no
 * problem was found; IllegalPositionMessage wraps a non-empty one for display.
 */
#include "core/chess/SetupProblem.h"

#include "core/chess/Position.h"

namespace talvorn {

std::wstring DescribeSetupProblem(const CPosition& position)
{
    int count[16] = {};
    for (int square = 0; square < 64; ++square) {
        const int piece = position.GetPiece(square);
        if (piece < 0 || piece > 14) return L"a square holds no known piece";
        ++count[piece];
        if (KindOf(piece) == kPawn && (RankOf(square) == 0 || RankOf(square) == 7))
            return L"a pawn stands on the first or last rank";
    }
    for (int colour = 0; colour < 2; ++colour) {
        const std::wstring side = colour == 0 ? L"White" : L"Black";
        const int base = colour * 8;
        if (count[base + kKing] == 0) return side + L" has no king";
        if (count[base + kKing] > 1) return side + L" has more than one king";
        if (count[base + kPawn] > 8) return side + L" has more than eight pawns";
        // The king is left out of the sum, so the limit is 15: nine queens and seven pawns pass
        // the pawn rule but total 16 and are refused.
        if (count[base + kQueen] + count[base + kRook] + count[base + kBishop] + count[base + kKnight] +
                count[base + kPawn] >
            15)
            return side + L" has more than sixteen men";
    }
    if (!position.IsValidSetup()) {
        const bool whiteWaits = position.GetSideToMove() == 1;
        return std::wstring(whiteWaits ? L"White" : L"Black") + L" is in check but it is not " +
            (whiteWaits ? L"White" : L"Black") + L"'s move";
    }
    return {};
}

std::wstring CheckSetupPosition(CPosition& position)
{
    // FixUpRights may change state fields, so the derived tables and keys are rebuilt after it.
    position.FixUpRights();
    position.UpdateDerived();
    return DescribeSetupProblem(position);
}

std::wstring ReadSetupPosition(std::wstring_view fen, CPosition& position)
{
    CPosition read;
    if (!read.ReadFEN(fen)) return kUnreadableFenProblem;
    std::wstring problem = CheckSetupPosition(read);
    if (problem.empty()) position = read;
    return problem;
}

std::wstring IllegalPositionMessage(const std::wstring& problem, const std::wstring& lead)
{
    return (lead.empty() ? std::wstring(kIllegalPositionText) : lead) + L": " + problem + L".";
}

} // namespace talvorn
