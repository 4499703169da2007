#pragma once
// Whether the frame's game holds changes since it was loaded, saved or
// started, and the one question asked before such a game is replaced. A
// game counts as changed when its header, moves or annotations differ from
// what they were then; moving through the game changes nothing, and undoing
// an edit makes it unchanged again.

#include <functional>
#include <vector>

namespace talvorn {

class CGame;

// The question and its Save and Discard buttons (Cancel is string 119).
inline constexpr unsigned kStringSaveChangesQuestion = 1340;
inline constexpr unsigned kStringSaveButton = 1341;
inline constexpr unsigned kStringDiscardButton = 1342;
inline constexpr unsigned kStringCancelButton = 119;

// The user's answer to "save the changed game first?".
enum class ReplaceAnswer { Save, Discard, Cancel };

class CGameChangeGuard {
public:
    // The game as it is now counts as unchanged.
    void MarkUnchanged(const CGame& game);
    // The game counts as changed whatever it holds, until it is marked
    // unchanged (a backup of work that was never saved).
    void MarkChanged() { m_forced = true; }
    bool IsChanged(const CGame& game) const;
    // Whether `current` may be replaced: an unchanged game at once, a changed
    // one after `ask`: Save when `save` succeeds, Discard at once, Cancel
    // never. Afterwards (yes) the game counts as unchanged, so the route that
    // replaces it does not ask again.
    bool MayReplace(const CGame& current, const std::function<ReplaceAnswer()>& ask, const std::function<bool()>& save);

private:
    std::vector<unsigned char> m_snapshot;
    bool m_forced = false;
};

} // namespace talvorn
