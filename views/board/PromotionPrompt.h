#pragma once
// The question which piece a pawn becomes, asked by the board when a move
// promotes; the program answers it with its promotion dialog.

#include <optional>

namespace talvorn {

class IPromotionPrompt {
public:
    // The piece code a pawn of the colour (0 White, 1 Black) becomes;
    // nullopt when the user cancelled.
    virtual std::optional<int> AskPromotionPiece(int colour) = 0;

protected:
    ~IPromotionPrompt() = default;
};

} // namespace talvorn
