#include "core/pgn/PgnParser.h"

#include <algorithm>
#include <utility>

namespace talvorn {

namespace {

// Nonterminals of the grammar.
enum Symbol : int {
    kGameList,
    kGame,
    kTagList,
    kTag,
    kMoveText,
    kElementList,
    kElement,
    kMoveNumberSymbol,
    kGlyph,
    kCommentSymbol,
    kVariation,
    kMoveSymbolNt,
    kCheck,
    kResult,
    kSymbolCount
};

// Rules: left side and length of the right side.
struct Rule {
    int lhs;
    int length;
};

constexpr Rule kRules[] = {
    {0, 0},                 // unused
    {kGameList, 2},         // 1  game list -> game list game
    {kGameList, 1},         // 2  game list -> game
    {kGame, 2},             // 3  game -> tag list movetext
    {kTagList, 2},          // 4  tag list -> tag list tag
    {kTagList, 1},          // 5  tag list -> tag
    {kTag, 4},              // 6  tag -> "[" name string "]"
    {kMoveText, 2},         // 7  movetext -> element list result
    {kElementList, 2},      // 8  element list -> element list element
    {kElementList, 0},      // 9  element list -> (empty)
    {kElement, 1},          // 10 element -> move
    {kElement, 1},          // 11 element -> move number
    {kElement, 1},          // 12 element -> glyph
    {kElement, 1},          // 13 element -> comment
    {kElement, 1},          // 14 element -> variation
    {kMoveNumberSymbol, 2}, // 15 move number -> number "."
    {kMoveNumberSymbol, 3}, // 16 move number -> number "." "."
    {kMoveNumberSymbol, 4}, // 17 move number -> number "." "." "."
    {kGlyph, 2},            // 18 glyph -> "$" number
    {kGlyph, 1},            // 19 glyph -> move symbol
    {kCommentSymbol, 1},    // 20 comment -> comment token
    {kVariation, 3},        // 21 variation -> "(" element list ")"
    {kMoveSymbolNt, 2},     // 22 move -> move token check
    {kMoveSymbolNt, 2},     // 23 move -> "O-O" check
    {kMoveSymbolNt, 2},     // 24 move -> "O-O-O" check
    {kMoveSymbolNt, 2},     // 25 move -> "--" check
    {kCheck, 1},            // 26 check -> "+"
    {kCheck, 1},            // 27 check -> "#"
    {kCheck, 0},            // 28 check -> (empty)
    {kResult, 1},           // 29 result -> "1-0"
    {kResult, 1},           // 30 result -> "0-1"
    {kResult, 1},           // 31 result -> "1/2-1/2"
    {kResult, 1},           // 32 result -> "*"
    {kResult, 0},           // 33 result -> (empty)
};

constexpr int kStateCount = 45;
constexpr int kAccept = 1000;
constexpr int kGameListState = 1;

struct Tables {
    // > 0 shift to that state, kAccept accept, 0 none.
    int action[kStateCount][kPgnTerminalCount] = {};
    // The reduction made when the token has no action; 0 none (an error).
    int defaultRule[kStateCount] = {};
    int next[kStateCount][kSymbolCount] = {};

    constexpr Tables()
    {
        auto elementStarts = [&](int s) {
            action[s][kPgnNumber] = 15;
            action[s][kPgnDollar] = 16;
            action[s][kPgnMoveSymbol] = 17;
            action[s][kPgnComment] = 18;
            action[s][kPgnVariationOpen] = 19;
            action[s][kPgnMove] = 20;
            action[s][kPgnShortCastling] = 21;
            action[s][kPgnLongCastling] = 22;
            action[s][kPgnNullMove] = 23;
            next[s][kElement] = 25;
            next[s][kMoveSymbolNt] = 26;
            next[s][kMoveNumberSymbol] = 27;
            next[s][kGlyph] = 28;
            next[s][kCommentSymbol] = 29;
            next[s][kVariation] = 30;
        };
        auto checkSigns = [&](int s, int target) {
            action[s][kPgnCheck] = 34;
            action[s][kPgnMate] = 35;
            defaultRule[s] = 28;
            next[s][kCheck] = target;
        };

        action[0][kPgnTagOpen] = 4;
        next[0][kGameList] = 1;
        next[0][kGame] = 2;
        next[0][kTagList] = 3;
        next[0][kTag] = 5;

        action[1][kPgnEnd] = kAccept;
        action[1][kPgnTagOpen] = 4;
        next[1][kGame] = 6;
        next[1][kTagList] = 3;
        next[1][kTag] = 5;

        defaultRule[2] = 2;

        action[3][kPgnTagOpen] = 4;
        defaultRule[3] = 9;
        next[3][kMoveText] = 7;
        next[3][kTag] = 8;
        next[3][kElementList] = 9;

        action[4][kPgnTagName] = 10;
        defaultRule[5] = 5;
        defaultRule[6] = 1;
        defaultRule[7] = 3;
        defaultRule[8] = 4;

        action[9][kPgnWhiteWins] = 11;
        action[9][kPgnBlackWins] = 12;
        action[9][kPgnDraw] = 13;
        action[9][kPgnUnknownResult] = 14;
        elementStarts(9);
        defaultRule[9] = 33;
        next[9][kResult] = 24;

        action[10][kPgnTagString] = 43;
        defaultRule[11] = 29;
        defaultRule[12] = 30;
        defaultRule[13] = 31;
        defaultRule[14] = 32;
        action[15][kPgnDot] = 31;
        action[16][kPgnNumber] = 32;
        defaultRule[17] = 19;
        defaultRule[18] = 20;
        defaultRule[19] = 9;
        next[19][kElementList] = 33;
        checkSigns(20, 36);
        checkSigns(21, 37);
        checkSigns(22, 38);
        checkSigns(23, 39);
        defaultRule[24] = 7;
        defaultRule[25] = 8;
        for (int s = 26; s <= 30; ++s)
            defaultRule[s] = 10 + (s - 26);
        action[31][kPgnDot] = 40;
        defaultRule[31] = 15;
        defaultRule[32] = 18;
        action[33][kPgnVariationClose] = 41;
        elementStarts(33);
        defaultRule[34] = 26;
        defaultRule[35] = 27;
        for (int s = 36; s <= 39; ++s)
            defaultRule[s] = 22 + (s - 36);
        action[40][kPgnDot] = 42;
        defaultRule[40] = 16;
        defaultRule[41] = 21;
        defaultRule[42] = 17;
        action[43][kPgnTagClose] = 44;
        defaultRule[44] = 6;
    }
};

constexpr Tables kTables;

const Tables& GetTables() { return kTables; }

// Makes the element an empty one of the kind.
void ResetElement(PgnElement& element, PgnElement::Kind kind)
{
    element.kind = kind;
    element.move = PgnMoveParts{};
    element.number = 0;
}

} // namespace

PgnParser::PgnParser(std::function<void(PgnGameTree&&)> gameSink) : m_stack(kStackSize), m_gameSink(std::move(gameSink))
{
    GetTables();
    Restart();
    m_taglessAllowed = true;
}

void PgnParser::Restart()
{
    m_top = 0;
    m_comments.clear();
    m_variations.clear();
    m_replaceFirst = true;
    m_taglessAllowed = false;
    Push(0, kPgnEnd);
}

namespace {

bool IsResultToken(int kind) { return kind >= kPgnWhiteWins && kind <= kPgnUnknownResult; }

bool StartsMoveText(int kind)
{
    return IsResultToken(kind) || (kind >= kPgnNumber && kind <= kPgnNullMove && kind != kPgnDot) || kind == kPgnMove ||
        kind == kPgnVariationOpen;
}

// Tokens read over where they cannot stand: periods apart from a move
// number, and inside a variation a second check sign or a result.
bool IsDroppable(int state, int kind)
{
    if (kind == kPgnDot) return state == 9 || state == 33 || state == 42;
    return state == 33 && (kind == kPgnCheck || kind == kPgnMate || IsResultToken(kind));
}

bool HasMove(const std::vector<PgnElement>& elements)
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const PgnElement& e) { return e.kind == PgnElement::kMove; });
}

} // namespace

bool PgnParser::Push(int state, int kind)
{
    if (m_top >= kStackSize) return false;
    Entry& entry = m_stack[m_top++];
    entry.state = state;
    entry.kind = kind;
    entry.value.elements.clear();
    entry.value.tags.clear();
    return true;
}

PgnParser::Status PgnParser::Parse(int kind, PgnToken& token)
{
    const Tables& tables = GetTables();
    if (kind < 0 || kind >= kPgnTerminalCount) return kContinue;
    for (;;) {
        if (CompleteElement(kind)) continue;
        const int state = m_stack[m_top - 1].state;
        const int action = tables.action[state][kind];
        if (action == kAccept) return kAccepted;
        if (action == 0 && (state == 0 || state == kGameListState) && m_taglessAllowed && StartsMoveText(kind)) {
            // A game without tag pairs: at the start of the text or after a
            // game that ended with its result.
            if (!Push(tables.next[state][kTagList], -1)) return kFailed;
            m_stack[m_top - 1].value.text.clear();
            m_stack[m_top - 1].value.text2.clear();
            m_taglessAllowed = false;
            continue;
        }
        if (action == 0 && IsDroppable(state, kind)) return kContinue;
        if (state == 43 && kind == kPgnTagOpen) {
            // A tag pair without its "]" before the next one: closed here.
            ++m_repairs;
            PgnToken close;
            if (Parse(kPgnTagClose, close) != kContinue) return kFailed;
            continue;
        }
        if (action > 0) {
            m_taglessAllowed = IsResultToken(kind);
            if (!Push(action, kind)) {
                DiscardAll();
                return kContinue;
            }
            Value& value = m_stack[m_top - 1].value;
            value.number = token.number;
            value.move = token.move;
            value.text = std::move(token.text);
            return kContinue;
        }
        const int rule = tables.defaultRule[state];
        if (rule != 0) {
            if (!Reduce(rule)) return kContinue;
            continue;
        }
        if (state == kGameListState) {
            // The game list is complete: drop the token, read on as a new text.
            ++m_recoveries;
            Restart();
            return kContinue;
        }
        return kFailed;
    }
}

bool PgnParser::CompleteElement(int kind)
{
    // The reductions that finish a move or a move number and append it to
    // its element list run through states that only reduce; they are made
    // here in one step, with the same result as one reduction at a time.
    const int state = m_stack[m_top - 1].state;
    int moveRule = 0;
    int popped = 0;
    if (state >= 20 && state <= 23) {
        // A move without a check sign: the empty check needs a stack entry,
        // so a full stack takes the long way, which discards it.
        if (kind == kPgnCheck || kind == kPgnMate || m_top >= kStackSize) return false;
        moveRule = 22 + (state - 20);
        popped = 1;
    } else if (state >= 36 && state <= 39) {
        moveRule = 22 + (state - 36);
        popped = 2;
    } else if ((state == 31 || state == 40) && kind != kPgnDot) {
        popped = state == 31 ? 2 : 3;
    } else if (state == 42) {
        popped = 4;
    } else {
        return false;
    }
    Entry* first = &m_stack[m_top - popped];
    Value& list = m_stack[m_top - popped - 1].value;
    if (list.elements.capacity() == 0) list.elements.reserve(16);
    PgnElement& element = list.elements.emplace_back();
    if (moveRule != 0) {
        element.kind = PgnElement::kMove;
        if (moveRule == 22) element.move = first->value.move;
        element.move.shortCastling = moveRule == 23;
        element.move.longCastling = moveRule == 24;
        element.move.nullMove = moveRule == 25;
    } else {
        element.kind = PgnElement::kMoveNumber;
        element.number = state == 31 ? first->value.number : -first->value.number;
    }
    m_top -= popped;
    Entry& listEntry = m_stack[m_top - 1];
    listEntry.state = GetTables().next[m_stack[m_top - 2].state][kElementList];
    listEntry.kind = -1;
    return true;
}

bool PgnParser::Reduce(int rule)
{
    const Tables& tables = GetTables();
    const int length = kRules[rule].length;
    if (length == 0) {
        // An empty right side needs a new entry.
        if (m_top >= kStackSize) {
            DiscardAll();
            return false;
        }
        ++m_top;
        Entry& slot = m_stack[m_top - 1];
        slot.value.elements.clear();
        slot.value.tags.clear();
        slot.value.number = rule == 33 ? -1 : 0;
    }
    const int base = m_top - (length == 0 ? 1 : length);
    Entry* e = &m_stack[base];
    Value& v = e->value;
    switch (rule) {
    case 1:
    case 2: {
        Value& game = rule == 1 ? e[1].value : v;
        PgnGameTree tree{std::move(game.tags), std::move(game.elements), game.number, std::move(m_comments),
                         std::move(m_variations)};
        m_comments.clear();
        m_variations.clear();
        // Text without tag pairs is a game only when it holds a move (a
        // comment before a file's first tag section is none).
        if (!tree.tags.empty() || HasMove(tree.elements)) {
            if (m_gameSink)
                m_gameSink(std::move(tree));
            else if (m_replaceFirst)
                m_firstGame = std::move(tree);
            m_hasGameList = true;
            m_replaceFirst = false;
        }
        v.tags.clear();
        v.elements.clear();
        break;
    }
    case 3:
        v.elements = std::move(e[1].value.elements);
        v.number = e[1].value.number;
        break;
    case 4: v.tags.push_back(PgnTag{std::move(e[1].value.text), std::move(e[1].value.text2)}); break;
    case 5: {
        PgnTag tag{std::move(v.text), std::move(v.text2)};
        v.tags.clear();
        v.tags.push_back(std::move(tag));
        break;
    }
    case 6:
        v.text = std::move(e[1].value.text);
        v.text2 = std::move(e[2].value.text);
        break;
    case 7: v.number = e[1].value.number; break;
    case 8:
        if (v.elements.capacity() == 0) v.elements.reserve(16);
        v.elements.push_back(std::move(e[1].value.element));
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: break;
    case 15:
    case 16:
    case 17:
        ResetElement(v.element, PgnElement::kMoveNumber);
        v.element.number = rule == 15 ? v.number : -v.number;
        break;
    case 18:
        ResetElement(v.element, PgnElement::kGlyph);
        v.element.number = e[1].value.number;
        break;
    case 19:
        ResetElement(v.element, PgnElement::kGlyph);
        v.element.number = v.number;
        break;
    case 20:
        ResetElement(v.element, PgnElement::kComment);
        v.element.number = static_cast<int32_t>(m_comments.size());
        m_comments.push_back(std::move(v.text));
        break;
    case 21:
        ResetElement(v.element, PgnElement::kVariation);
        v.element.number = static_cast<int32_t>(m_variations.size());
        m_variations.push_back(std::move(e[1].value.elements));
        break;
    case 22:
    case 23:
    case 24:
    case 25: {
        PgnMoveParts parts;
        if (rule == 22) parts = v.move;
        parts.shortCastling = rule == 23;
        parts.longCastling = rule == 24;
        parts.nullMove = rule == 25;
        ResetElement(v.element, PgnElement::kMove);
        v.element.move = parts;
        break;
    }
    case 29: v.number = 2; break;
    case 30: v.number = 0; break;
    case 31: v.number = 1; break;
    case 32: v.number = -1; break;
    default: break;
    }
    m_top = base + 1;
    const int below = m_stack[base - 1].state;
    e->state = tables.next[below][kRules[rule].lhs];
    e->kind = -1;
    return true;
}

void PgnParser::DiscardAll()
{
    // Nested too deeply: drop everything and read on as a new text.
    m_hasGameList = false;
    m_firstGame = PgnGameTree{};
    ++m_overflows;
    Restart();
}

} // namespace talvorn
