#pragma once
// The backup of the game on the board, "autosave.pgn": the game as PGN
// after one line of the program's own that says where the game came from,
// which move was current and whether it held unsaved changes. The line
// starts with "%", which the PGN standard makes a line every reader skips,
// so the file stays a PGN file other programs read; ours reads the line and
// the game. The move ordinal and the changed flag also go to the settings
// ("Descr:MoveIndex", "ChessFrame:GameChanged"), read when a backup has no
// line of its own.

#include "app/UnwrittenFiles.h"
#include "core/util/SettingsStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace talvorn {

class CGame;
struct CGameHeader;

inline constexpr const wchar_t* kMoveIndexKey = L"Descr:MoveIndex";
// 1 when the backed-up game held changes that were never saved: the next
// start asks before it is replaced, as this run would have.
inline constexpr const wchar_t* kGameChangedKey = L"ChessFrame:GameChanged";
inline constexpr const wchar_t* kAutosaveFileName = L"autosave.pgn";

// The game of a database file the game on the board was loaded from or
// saved as, and a fingerprint of that game's header as the database held
// it: a file rewritten meanwhile may hold another game under the number.
struct CGameOrigin {
    std::wstring m_database;
    int m_number = -1;
    uint64_t m_headerPrint = 0;

    friend bool operator==(const CGameOrigin&, const CGameOrigin&) = default;
};

// What the backup keeps beside the game.
struct CBackupFacts {
    // The current move's depth-first ordinal (CGame::GetCurrentNodeOrdinal).
    int m_moveOrdinal = 0;
    bool m_changed = false;
    std::optional<CGameOrigin> m_origin;
    // Written while the program ran, not as it closed: found at a start,
    // the program ended unexpectedly (a kill, a crash, a power cut) and the
    // game on the board comes back from the backup.
    bool m_running = false;

    friend bool operator==(const CBackupFacts&, const CBackupFacts&) = default;
};

// A fingerprint of the header as a database reads it.
uint64_t HeaderFingerprint(const CGameHeader& header);

// The backup's bytes (UTF-8): the facts' line, then the game.
std::string BackupBytes(const CGame& game, const CBackupFacts& facts);
// The facts the settings keep beside the backup: the move ordinal and the
// changed flag.
void StoreBackupFacts(CSettingsStore& settings, const CBackupFacts& facts);

// Replaces "autosave.pgn" of `folder` at once and stores the move ordinal and
// the changed flag in the settings. A failure leaves the old file, is named
// in one line on the error output and is answered for the message before the
// window closes.
std::optional<CUnwrittenFile> SaveAutosave(const CGame& game, const CBackupFacts& facts, CSettingsStore& settings,
                                           const std::wstring& folder);
// The same for a game of no database without unsaved changes.
std::optional<CUnwrittenFile> SaveAutosave(const CGame& game, CSettingsStore& settings, const std::wstring& folder);

// The backup holds one game: more than this is never read of it. A game the
// program writes stays far below (a long annotated game is some hundred KB),
// and a damaged file (cut and extended, or filled up) costs at most this.
inline constexpr size_t kMaxAutosaveBytes = size_t{8} << 20;

// Reads the backup into `game` (left as it is without one) and goes to the
// stored move; returns the facts of the file's line, else of the settings.
// Only a regular file is read, at most kMaxAutosaveBytes of it and up to its
// first NUL byte (no PGN text holds one). A backup that is no regular file,
// unreadable, damaged after its game or without a game is named in one line
// on the error output and, with what was done instead, in *notice.
CBackupFacts LoadAutosave(CGame& game, const CSettingsStore& settings, const std::wstring& folder,
                          std::wstring* notice = nullptr);

} // namespace talvorn
