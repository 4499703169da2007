/*
 * Turns board-script records into command objects, applies them to a game and writes them back in
 * the same layout. ReadCommand takes the two header words, lets CreateCommand pick the class from
 * the type, and leaves the rest of the stream to that object's Read; WriteCommand puts the same
 * three parts out in the same order. CScriptSnapshot::Apply sits on top of this: it parses a
 * record from bytes and lets it change the game only while its mark is set, which takes a command
 * of type 1 or 2. A command holds its own parameter and payload and gets the game as an argument,
 * so it keeps no tie to a game.
 */
#include "views/media/BoardScriptCommand.h"

#include "core/binary/GameForm.h"
#include "core/chess/AnnotationList.h"
#include "core/chess/Game.h"
#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"

#include <array>
#include <exception>

namespace talvorn::media {

namespace {

uint32_t ReadWord(CFile& file)
{
    // Starts zeroed because the count ReadExact returns is not looked at: bytes a short stream
    // lacks stay 0.
    std::array<uint8_t, 4> bytes{};
    ReadExact(file, bytes.data(), bytes.size());
    // The top byte is made unsigned before the shift; as a promoted int, a value of 128 or more
    // would be shifted into the sign bit.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteWord(CFile& file, uint32_t value)
{
    const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                       static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    file.Write(bytes.data(), bytes.size());
}

// Commands whose whole effect is one of the game's operations.
template <int Type, void (CGame::*Operation)()>
class CGameOperationCommand final : public CBoardScriptCommand {
public:
    void Apply(CGame& game) override { (game.*Operation)(); }
    int GetType() const override { return Type; }
};

class CNewGameCommand final : public CBoardScriptCommand {
public:
    // Assigns into the caller's object rather than exchanging it, so pointers to that CGame stay
    // valid.
    void Apply(CGame& game) override { game.Assign(CGame()); }
    int GetType() const override { return 1; }
};

class CSetGameCommand final : public CBoardScriptCommand {
public:
    bool Read(CFile& file) override { return ReadGameForm(file, m_game); }
    void Write(CFile& file) const override { WriteGameForm(file, m_game); }
    void Apply(CGame& game) override { game.Assign(m_game); }
    int GetType() const override { return 2; }

private:
    CGame m_game;
};

class CGoToMoveCommand final : public CBoardScriptCommand {
public:
    explicit CGoToMoveCommand(uint32_t ordinal) : m_ordinal(ordinal) { }
    void Apply(CGame& game) override
    {
        // The ordinal comes unsigned from the record, and one above INT32_MAX would turn negative
        // in the cast. Such a command does nothing here, yet GetParameter still gives the number
        // back unchanged for writing.
        if (m_ordinal <= INT32_MAX) game.GoToNodeOrdinal(static_cast<int>(m_ordinal));
    }
    int GetType() const override { return 3; }
    uint32_t GetParameter() const override { return m_ordinal; }

private:
    uint32_t m_ordinal;
};

// Matches whole values, not single bits: 64 and 128 pass, but their combination 192 and a bare 0
// are refused.
bool IsListedAction(uint32_t action)
{
    switch (action) {
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048:
    case 4096: return true;
    default: return false;
    }
}

class CPlayMoveCommand final : public CBoardScriptCommand {
public:
    // The low six bits are the variation and the rest is the action: 259 splits into variation 3
    // and action 256, and GetParameter joins them to 259 again.
    explicit CPlayMoveCommand(uint32_t parameter) : m_variation(parameter & 63), m_action(parameter & ~63u) { }
    bool Read(CFile& file) override
    {
        std::array<uint8_t, 4> bytes{};
        if (ReadExact(file, bytes.data(), bytes.size()) != bytes.size()) return false;
        // The payload order is from, to, extra, promotion. The masks keep squares within 0 to 63
        // and the promotion within four bits, whatever the bytes hold. The extra byte plays no
        // part in Apply; it is kept so that Write can return it.
        m_move = ChessMove(bytes[0] & 63, bytes[1] & 63, bytes[3] & 15);
        m_extra = bytes[2];
        return true;
    }
    void Write(CFile& file) const override
    {
        const std::array<uint8_t, 4> bytes{static_cast<uint8_t>(m_move.from), static_cast<uint8_t>(m_move.to), m_extra,
                                           m_move.promotion};
        file.Write(bytes.data(), bytes.size());
    }
    // The game takes a move only as the rules and its tree allow: a lesson
    // naming an illegal move, an unknown action or a variation the next move
    // does not have leaves the game as it is.
    void Apply(CGame& game) override
    {
        if (!IsListedAction(m_action)) return;
        // A null move has no squares to test for legality, so the game itself is asked whether one
        // may be played; other moves are tested against the current position.
        if (m_move.IsNull() ? !game.CanPlayNullMove() : !CPosition(game.GetCurrentPosition()).IsLegalMove(m_move))
            return;
        const auto action = static_cast<MoveEntryAction>(m_action);
        const bool namesVariation =
            action == MoveEntryAction::ReplaceVariation || action == MoveEntryAction::FollowVariation;
        // Variations count from 0: with a count of 2, the numbers 0 and 1 pass and 2 is refused.
        // The line-end test comes first because GetNextMove needs a next move; at the end of a
        // line the number goes on unchecked.
        if (namesVariation && !game.IsAtLineEnd() &&
            static_cast<int>(m_variation) >= game.GetNextMove().GetVariationCount())
            return;
        game.EnterMoveWithAction(m_move, action, static_cast<int>(m_variation));
    }
    int GetType() const override { return 4; }
    uint32_t GetParameter() const override { return m_variation | m_action; }

private:
    uint32_t m_variation;
    uint32_t m_action;
    ChessMove m_move;
    uint8_t m_extra = 0;
};

// Commands that carry an annotation list.
class CAnnotationsCommand : public CBoardScriptCommand {
public:
    bool Read(CFile& file) override { return m_annotations.Read(file); }
    void Write(CFile& file) const override { m_annotations.Write(file); }

protected:
    CAnnotationList m_annotations;
};

class CSetAnnotationsCommand final : public CAnnotationsCommand {
public:
    void Apply(CGame& game) override { game.MergeCurrentMoveAnnotations(m_annotations); }
    int GetType() const override { return 6; }
};

// Uses just the text of its annotation list. When the list has both kinds, the text after the move
// wins and the text before it is left out. Any parameter other than 0 means the root node, and it
// is written back as 1, so 5 does not survive a round trip.
class CAddCommentCommand final : public CAnnotationsCommand {
public:
    explicit CAddCommentCommand(uint32_t parameter) : m_beforeGame(parameter != 0) { }
    void Apply(CGame& game) override
    {
        CAnnotationList& target = m_beforeGame ? game.GetRootNode().m_annotations : game.GetCurrentMove().m_annotations;
        if (m_annotations.HasTextAfter())
            target.AppendTextAfter(m_annotations.GetTextAfter());
        else if (m_annotations.HasTextBefore())
            target.AppendTextBefore(m_annotations.GetTextBefore());
        // The text was put straight into the list, not through an operation of the game, so the
        // notices have to be sent from here. They go out even if the list held no text.
        if (m_beforeGame) {
            game.NotifyChanged();
            game.NotifyPositionChanged();
        } else {
            game.NotifyAnnotationChanged();
        }
    }
    int GetType() const override { return 12; }
    uint32_t GetParameter() const override { return m_beforeGame ? 1 : 0; }

private:
    bool m_beforeGame;
};

} // namespace

// Does not return null for any type. The parameter reaches types 3, 4 and 12; the others drop it
// and report 0 when written.
std::unique_ptr<CBoardScriptCommand> CreateCommand(int type, uint32_t parameter)
{
    switch (type) {
    case 1: return std::make_unique<CNewGameCommand>();
    case 2: return std::make_unique<CSetGameCommand>();
    case 3: return std::make_unique<CGoToMoveCommand>(parameter);
    case 4: return std::make_unique<CPlayMoveCommand>(parameter);
    case 6: return std::make_unique<CSetAnnotationsCommand>();
    // The number in the template argument is what GetType later writes into a record, so it must
    // equal the case label.
    case 7: return std::make_unique<CGameOperationCommand<7, &CGame::DeleteLine>>();
    case 8: return std::make_unique<CGameOperationCommand<8, &CGame::PromoteLine>>();
    case 9: return std::make_unique<CGameOperationCommand<9, &CGame::DeletePreviousMoves>>();
    case 10: return std::make_unique<CGameOperationCommand<10, &CGame::DeleteRemainingMoves>>();
    case 11: return std::make_unique<CGameOperationCommand<11, &CGame::RemoveAnnotations>>();
    case 12: return std::make_unique<CAddCommentCommand>(parameter);
    default: return std::make_unique<CBoardScriptCommand>();
    }
}

// An unknown type is no failure: the base class reads no payload and reports success, so the
// caller gets a command of type 0 and not null.
std::unique_ptr<CBoardScriptCommand> ReadCommand(CFile& file)
{
    const auto type = static_cast<int32_t>(ReadWord(file));
    const uint32_t parameter = ReadWord(file);
    std::unique_ptr<CBoardScriptCommand> command = CreateCommand(type, parameter);
    try {
        if (!command->Read(file)) return nullptr;
    } catch (const std::exception&) {
        // A damaged payload is the lesson's fault, not the program's.
        return nullptr;
    }
    return command;
}

// A play-move record comes to 12 bytes: 4 for the type, 4 for the parameter and 4 of payload.
void WriteCommand(CFile& file, const CBoardScriptCommand& command)
{
    WriteWord(file, static_cast<uint32_t>(command.GetType()));
    WriteWord(file, command.GetParameter());
    command.Write(file);
}

std::vector<uint8_t> CommandBytes(const CBoardScriptCommand& command)
{
    CMemFile file;
    WriteCommand(file, command);
    return file.TakeBytes();
}

bool CScriptSnapshot::Apply(const std::vector<uint8_t>& bytes, CGame* game, const GameWriter& writer)
{
    CMemFile file(bytes);
    const std::unique_ptr<CBoardScriptCommand> command = ReadCommand(file);
    if (!command) return false;
    const bool replaces = command->GetType() == 1 || command->GetType() == 2;
    // Set ahead of the test below so that a new or set game passes it by itself. With a null game
    // the call still returns false, but the mark stays set.
    if (replaces) m_set = true;
    if (!m_set || game == nullptr) return false;
    // Holds the local command by reference, so a writer has to run it before returning and must
    // not store it for later.
    const auto write = [&command, game] { command->Apply(*game); };
    if (!writer) {
        write();
        // True means the command reached the game, not that it changed anything: an illegal move
        // also ends here.
        return true;
    }
    if (writer(replaces, write)) return true;
    // Drops a mark left by an earlier command as well, so later commands are held back until the
    // next type 1 or 2 gets through.
    if (replaces) m_set = false;
    return false;
}

} // namespace talvorn::media
