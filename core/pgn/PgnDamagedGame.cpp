// Reading a game whose text is damaged: everything up to the first part that
// cannot be read, and what that part was, so the user learns where the game
// was cut instead of getting an empty game.

#include "core/chess/BoardGeometry.h"
#include "core/chess/Position.h"
#include "core/chess/SetupProblem.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnParser.h"
#include "core/pgn/PgnReader.h"

#include <algorithm>
#include <array>
#include <cwctype>

namespace talvorn {

namespace {

// Token starts kept for cutting the text before a failure: the parser fails
// within a few tokens of where the damage lies.
constexpr size_t kCutCandidates = 12;
constexpr size_t kLongestReportedText = 40;

bool IsSpace(wchar_t c) { return c <= L' '; }

// The blank-delimited word of the text around `at`, cut at a readable length.
std::wstring WordAround(std::wstring_view text, size_t at)
{
    size_t begin = std::min(at, text.size());
    while (begin > 0 && !IsSpace(text[begin - 1]))
        --begin;
    size_t end = begin;
    while (end < text.size() && !IsSpace(text[end]) && end - begin < kLongestReportedText)
        ++end;
    return std::wstring(text.substr(begin, end - begin));
}

// The last word of the text.
std::wstring LastWord(std::wstring_view text)
{
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    return end == 0 ? std::wstring() : WordAround(text, end - 1);
}

// The move number and side that the movetext has reached, from its move
// numbers ("12." White, "12..." Black) and the moves after them.
class MoveCounter {
public:
    void Take(int kind, int32_t number)
    {
        if (kind == kPgnDot && m_pendingNumber >= 0) {
            ++m_dots;
            return;
        }
        if (m_pendingNumber >= 0 && m_dots > 0) {
            m_at = {m_pendingNumber, m_dots >= 2, true};
        }
        m_pendingNumber = -1;
        m_dots = 0;
        switch (kind) {
        // Within the move numbers a position can hold, so that counting on
        // from the largest never overflows.
        case kPgnNumber: m_pendingNumber = std::min(number, CPosition::kMaxMoveNumber); break;
        case kPgnMove:
        case kPgnShortCastling:
        case kPgnLongCastling:
        case kPgnNullMove:
            if (m_at.black) ++m_at.number;
            m_at.black = !m_at.black;
            break;
        case kPgnVariationOpen: m_outer.push_back(m_at); break;
        case kPgnVariationClose:
            if (!m_outer.empty()) {
                m_at = m_outer.back();
                m_outer.pop_back();
            }
            break;
        default: break;
        }
    }

    struct Place {
        int number = 1;
        bool black = false;
        bool known = false; // a move number was read
    };
    Place Current() const { return m_at; }
    int Depth() const { return static_cast<int>(m_outer.size()); }

private:
    Place m_at;
    std::vector<Place> m_outer;
    int32_t m_pendingNumber = -1;
    int m_dots = 0;
};

struct TokenStart {
    size_t offset = 0;
    int depth = 0; // variations open before the token
};

// Where a single reading of the text stopped.
struct ReadStop {
    bool failed = false;
    size_t failedAt = 0;
    bool atEnd = false;
    MoveCounter::Place place;
    // The latest token starts before the failing token, latest last.
    std::vector<TokenStart> starts;
};

ReadStop FindReadStop(std::wstring_view text)
{
    InitSanCharClasses();
    ReadStop stop;
    PgnParser parser;
    PgnLexer lexer(text);
    PgnToken token;
    MoveCounter counter;
    std::array<TokenStart, kCutCandidates> ring{};
    size_t seen = 0;
    for (;;) {
        size_t start = lexer.GetPosition();
        const int kind = lexer.NextToken(token);
        // Only what the token consumed: a run of characters the lexer skips
        // one at a time (control bytes) is then scanned once, not once per
        // character.
        const size_t consumed = lexer.GetPosition();
        while (start < consumed && IsSpace(text[start]))
            ++start;
        // A letter or digit that starts no token is a word of the movetext
        // the reader cannot take (a misspelt move), not punctuation around it.
        const bool unreadableWord = kind == kPgnSkip && !lexer.InTagMode() && start < text.size() &&
            std::iswalnum(static_cast<wint_t>(text[start])) && text[start] < 0x80;
        if (kind == kPgnSkip && !unreadableWord) continue;
        if (kind == kPgnEnd) start = text.size();
        const TokenStart here{start, counter.Depth()};
        const int32_t number = token.number;
        const PgnParser::Status status = unreadableWord ? PgnParser::kFailed : parser.Parse(kind, token);
        if (status == PgnParser::kFailed || (kind == kPgnEnd && !parser.HasGameList())) {
            stop.failed = true;
            stop.failedAt = start;
            stop.atEnd = kind == kPgnEnd;
            stop.place = counter.Current();
            for (size_t i = seen > kCutCandidates ? seen - kCutCandidates : 0; i < seen; ++i)
                stop.starts.push_back(ring[i % kCutCandidates]);
            stop.starts.push_back(here);
            return stop;
        }
        if (status == PgnParser::kAccepted || kind == kPgnEnd) return stop;
        counter.Take(kind, number);
        ring[seen++ % kCutCandidates] = here;
    }
}

} // namespace

std::wstring WritePgnMoveParts(const PgnMoveParts& parts)
{
    if (parts.nullMove) return L"--";
    if (parts.shortCastling) return L"O-O";
    if (parts.longCastling) return L"O-O-O";
    static constexpr wchar_t kPieceLetters[] = L"?KQNBR";
    std::wstring text;
    if (parts.piece >= 1 && parts.piece <= 5) text += kPieceLetters[parts.piece];
    if (parts.fromFile != kPgnNone) text += static_cast<wchar_t>(L'a' + parts.fromFile);
    if (parts.fromRank != kPgnNone) text += static_cast<wchar_t>(L'1' + parts.fromRank);
    if (parts.capture) text += L'x';
    if (parts.toSquare >= 0 && parts.toSquare < 64) {
        text += static_cast<wchar_t>(L'a' + FileOf(parts.toSquare));
        text += static_cast<wchar_t>(L'1' + RankOf(parts.toSquare));
    }
    if (parts.promotion >= 2 && parts.promotion <= 5) {
        text += L'=';
        text += kPieceLetters[parts.promotion];
    }
    return text;
}

std::optional<PgnUnreadMove> ReadPgnGameUpToDamage(std::wstring_view text, PgnGameParts& parts)
{
    const ReadStop stop = FindReadStop(text);
    PgnGameTree tree;
    bool read = false;
    size_t cutAt = stop.failedAt;
    if (!stop.failed) {
        read = ParsePgnGameTree(text, &tree);
    } else {
        // Cut before the failing token, or a little earlier where the cut
        // leaves a half-read element; close the variations open there.
        for (auto start = stop.starts.rbegin(); start != stop.starts.rend() && !read; ++start) {
            std::wstring cut(text.substr(0, start->offset));
            cut.append(static_cast<size_t>(start->depth), L')');
            cut += L" *";
            read = ParsePgnGameTree(cut, &tree);
            if (read) cutAt = start->offset;
        }
    }
    if (read) {
        BuildPgnGame(tree, parts);
        if (parts.firstUnresolved) return parts.firstUnresolved;
        if (!stop.failed && !parts.cutVariations.empty()) return parts.cutVariations.front();
    } else {
        ParsePgnHeader(text, parts.header);
    }
    if (parts.badStart) {
        const auto fen =
            std::find_if(tree.tags.begin(), tree.tags.end(), [](const PgnTag& tag) { return tag.name == L"FEN"; });
        return PgnUnreadMove{1,
                             false,
                             fen != tree.tags.end() ? fen->value : std::wstring(),
                             false,
                             parts.startProblem.empty() ? kUnreadableFenProblem : parts.startProblem,
                             {},
                             0};
    }
    if (!stop.failed) return std::nullopt;
    PgnUnreadMove unread;
    if (stop.place.known) {
        unread.moveNumber = stop.place.number;
        unread.blackMove = stop.place.black;
    } else {
        unread.moveNumber = parts.start.GetMoveNumber();
        unread.blackMove = parts.start.GetSideToMove() != 0;
    }
    unread.textEnds = stop.atEnd;
    unread.text = cutAt >= text.size() ? LastWord(text) : WordAround(text, cutAt);
    unread.variationsCut = static_cast<int>(parts.cutVariations.size());
    return unread;
}

std::wstring DescribeUnreadMove(const std::wstring& game, const PgnUnreadMove& unread)
{
    if (!unread.startProblem.empty()) return game + L": " + IllegalPositionMessage(unread.startProblem);
    const std::wstring move = L"move " + std::to_wstring(unread.moveNumber) + (unread.blackMove ? L"..." : L".") +
        L" \"" + unread.text + L"\"";
    if (!unread.variation.empty()) {
        std::wstring message = game + L": " + move + L" of the variation " + unread.variation +
            L" could not be read. The variation is loaded up to that move, the rest of the game whole.";
        if (unread.variationsCut > 1)
            message += L" " + std::to_wstring(unread.variationsCut - 1) +
                (unread.variationsCut == 2 ? L" more variation ends" : L" more variations end") + L" early.";
        return message;
    }
    std::wstring message = unread.textEnds
        ? game + L" ends early, at " + move + L": the game is loaded up to there."
        : game + L": " + move + L" could not be read. The game is loaded up to that move.";
    if (unread.variationsCut > 0)
        message += L" " + std::to_wstring(unread.variationsCut) +
            (unread.variationsCut == 1 ? L" variation ends" : L" variations end") +
            L" early before it, at a move that could not be read.";
    return message;
}

} // namespace talvorn
