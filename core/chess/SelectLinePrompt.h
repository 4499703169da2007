#pragma once
// The question asked when stepping forward where the next move has
// variations: the user interface answers it with its "Choose Line" dialog.

#include <optional>

namespace talvorn {

class CGame;

struct SelectLineChoice {
    int line = 0;                // 0 the line's own continuation, n its variation n - 1
    bool alwaysMainLine = false; // stop asking: always follow the current line
};

class ISelectLinePrompt {
public:
    virtual ~ISelectLinePrompt() = default;
    // Asks modally for the game's next move; nullopt when cancelled.
    virtual std::optional<SelectLineChoice> Ask(const CGame& game) = 0;
};

} // namespace talvorn
