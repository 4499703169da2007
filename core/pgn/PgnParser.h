#pragma once
// A table-driven LALR(1) parser of PGN game lists with default reductions.
//
// Error recovery: at a token that cannot continue the text the parser first
// makes every reduction that does not need the token. When that completes
// the game list, the list stands, the token is dropped and the following
// tokens are read as a new text; a new list completed later replaces it.
// Otherwise (inside a tag pair, after a number without a dot, after "$",
// inside a variation, at a text that does not begin with "[") the parser
// fails. A stack that would grow past its 100 entries discards everything
// read so far and starts a new text.

#include "core/pgn/PgnParseTree.h"

#include <array>
#include <functional>
#include <vector>

namespace talvorn {

class PgnParser {
public:
    enum Status { kContinue, kAccepted, kFailed };

    static constexpr int kStackSize = 100;

    // `gameSink`, when given, receives every completed game in order.
    explicit PgnParser(std::function<void(PgnGameTree&&)> gameSink = {});

    // Takes one token; its value is moved from.
    Status Parse(int kind, PgnToken& value);

    // A game list was completed; the first game of the latest one.
    bool HasGameList() const { return m_hasGameList; }
    PgnGameTree& GetFirstGame() { return m_firstGame; }

    // Starts reading a new text, keeping the result read so far.
    void Restart();
    // Number of times a token ended a complete game list early.
    int GetRecoveryCount() const { return m_recoveries; }
    // Number of tag pairs closed for want of their "]".
    int GetRepairCount() const { return m_repairs; }
    // Number of times nesting overflowed the stack.
    int GetOverflowCount() const { return m_overflows; }
    // The parser stands between games: nothing of a game has been read.
    bool IsBetweenGames() const { return m_top == 1 || (m_top == 2 && m_stack[1].state == 1); }

private:
    struct Value {
        int32_t number = 0;
        PgnMoveParts move;
        std::wstring text;
        std::wstring text2;
        std::vector<PgnElement> elements;
        std::vector<PgnTag> tags;
        PgnElement element;
    };
    struct Entry {
        int state = 0;
        int kind = 0;
        Value value;
    };

    bool Push(int state, int kind);
    // Finishes a move or move number that `kind` cannot continue; false
    // when the top of the stack holds none.
    bool CompleteElement(int kind);
    // False when the stack had no room: everything read was discarded.
    bool Reduce(int rule);
    void DiscardAll();

    std::vector<Entry> m_stack;
    int m_top = 0; // number of entries in use
    std::function<void(PgnGameTree&&)> m_gameSink;
    PgnGameTree m_firstGame;
    // The comment texts and variations of the game being read, which its
    // elements index.
    std::vector<std::wstring> m_comments;
    std::vector<std::vector<PgnElement>> m_variations;
    bool m_hasGameList = false;
    // The next completed game replaces the first game kept.
    bool m_replaceFirst = true;
    // A game without tag pairs may start here.
    bool m_taglessAllowed = true;
    int m_recoveries = 0;
    int m_overflows = 0;
    int m_repairs = 0;
};

} // namespace talvorn
