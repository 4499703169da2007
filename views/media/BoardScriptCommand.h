#pragma once
// The board-script commands of audio lessons: a record of a 32-bit type, a
// 32-bit parameter (both little-endian) and a payload by type, read from the
// bytes a script event decodes to and applied to the game the media window
// shows. Types: 1 new game, 2 set game, 3 go to move, 4 play move, 6 set
// annotations, 7 delete line, 8 promote line, 9 delete previous moves,
// 10 delete remaining moves, 11 remove annotations, 12 add comment; any
// other number is a command of type 0 that does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace talvorn {

class CFile;
class CGame;

namespace media {

class CBoardScriptCommand {
public:
    virtual ~CBoardScriptCommand() = default;
    // Reads the payload; false when it does not read whole.
    virtual bool Read(CFile&) { return true; }
    // Writes the payload in the layout Read takes.
    virtual void Write(CFile&) const { }
    // Changes the game; a command the game's state does not allow changes nothing.
    virtual void Apply(CGame&) { }
    virtual int GetType() const { return 0; }
    // The parameter as far as the type keeps it (0 where it keeps none).
    virtual uint32_t GetParameter() const { return 0; }
};

// A command of the type (type 0 for unknown numbers) with the parameter.
std::unique_ptr<CBoardScriptCommand> CreateCommand(int type, uint32_t parameter);
// Type, parameter (missing bytes read as 0) and payload; null when the
// payload does not read whole.
std::unique_ptr<CBoardScriptCommand> ReadCommand(CFile& file);
// The whole record: type, parameter and payload.
void WriteCommand(CFile& file, const CBoardScriptCommand& command);
std::vector<uint8_t> CommandBytes(const CBoardScriptCommand& command);

// Whether commands reach the game: set by a new-game or set-game command,
// cleared when a file starts and after every position change of the player.
// A command before the first snapshot of the current file would change a
// game the lesson never set up.
class CScriptSnapshot {
public:
    bool IsSet() const { return m_set; }
    void Clear() { m_set = false; }
    // Writes a command into the game through `write`; `replaces`: a new-game
    // or set-game command, which replaces the whole game. False refuses it.
    using GameWriter = std::function<bool(bool replaces, const std::function<void()>& write)>;
    // Reads the command from the bytes, marks a snapshot for types 1 and 2
    // and applies it to the game while the mark is set (and the game is
    // there), through `writer` when one is given. False when the command was
    // not applied; a refused new or set game leaves the mark cleared.
    bool Apply(const std::vector<uint8_t>& bytes, CGame* game, const GameWriter& writer = {});

private:
    bool m_set = false;
};

} // namespace media
} // namespace talvorn
