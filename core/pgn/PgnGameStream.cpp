/*
 * Turns PGN text or bytes into game trees by feeding lexer tokens to a PgnParser. ReadGameTrees
 * serves both the wide-text and the byte lexer: a completed tree waits in `pending` until the next
 * game, a loss or the end of reading flushes it to the sink, and counters compared around each
 * token decide its flags. ParsePgnGameTree is the strict counterpart, which stops at the first
 * failure instead of reading on.
 */
#include "core/pgn/PgnGameStream.h"

#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnParser.h"
#include "core/pgn/PgnTextDecoder.h"
#include "core/util/CodePage.h"
#include "core/util/TextEncoding.h"

#include <optional>

namespace talvorn {

namespace {

template <class Lexer>
int ReadGameTrees(Lexer& lexer, const std::function<void(PgnStreamGame&&)>& sink)
{
    InitSanCharClasses();
    int count = 0;
    // Held back by one game, because a token read after the game was completed can still mark it
    // cutShort.
    std::optional<PgnStreamGame> pending;
    // Damage read since the last game was completed: it belongs to the game
    // being read.
    bool damaged = false;
    bool cutOff = false;
    auto flush = [&] {
        if (pending) {
            ++count;
            sink(std::move(*pending));
            pending.reset();
        }
    };
    PgnParser parser([&](PgnGameTree&& tree) {
        flush();
        pending.emplace();
        pending->tree = std::move(tree);
        pending->damaged = damaged;
        pending->cutOff = cutOff;
        damaged = cutOff = false;
    });

    PgnToken token;
    for (;;) {
        // The counts run on over the whole text, so they are taken before each token; a difference
        // afterwards ties the damage or open comment to this token.
        const int damage = lexer.GetDamageCount();
        const int openComments = lexer.GetOpenCommentCount();
        const int kind = lexer.NextToken(token);
        const bool tokenDamaged = lexer.GetDamageCount() != damage;
        const bool tokenCutOff = lexer.GetOpenCommentCount() != openComments;
        if (kind == kPgnSkip) continue;
        const bool wasBetweenGames = parser.IsBetweenGames();
        const int recoveries = parser.GetRecoveryCount();
        const int overflows = parser.GetOverflowCount();
        const int repairs = parser.GetRepairCount();
        const PgnParser::Status status = parser.Parse(kind, token);
        if (parser.GetRecoveryCount() != recoveries && pending) pending->cutShort = true;
        // Games completed by this token were done before it.
        damaged = damaged || tokenDamaged || parser.GetRepairCount() != repairs;
        cutOff = cutOff || tokenCutOff;
        bool lost = parser.GetOverflowCount() != overflows;
        // A failure that finds the parser between games and leaves it there costs no game, so no
        // rejected entry is sent for it.
        if (status == PgnParser::kFailed) lost = !wasBetweenGames || !parser.IsBetweenGames();
        if (lost) {
            // The game completed earlier goes out first, which keeps the sink's calls in text
            // order.
            flush();
            PgnStreamGame rejected;
            rejected.rejected = true;
            damaged = cutOff = false;
            ++count;
            sink(std::move(rejected));
        }
        if (status == PgnParser::kAccepted || kind == kPgnEnd) break;
        if (status == PgnParser::kFailed || lost) {
            // Skip to the next tag pair and read on from there.
            parser.Restart();
            int next = kind;
            // When the failing token is itself a tag opening, nothing is skipped and it starts the
            // next game.
            while (next != kPgnTagOpen && next != kPgnEnd)
                next = lexer.NextToken(token);
            if (next == kPgnEnd) break;
            parser.Parse(next, token);
        }
    }
    flush();
    return count;
}

} // namespace

int ReadPgnGameTrees(std::wstring_view text, const std::function<void(PgnStreamGame&&)>& sink)
{
    PgnLexer lexer(text);
    return ReadGameTrees(lexer, sink);
}

int ReadPgnFileGameTrees(std::string_view bytes, const std::function<void(PgnStreamGame&&)>& sink,
                         std::optional<unsigned> fileCodePage)
{
    size_t markLength = 0;
    unsigned codePage = DetectTextCodePage(bytes, markLength);
    // A byte-order mark outranks the caller's code page.
    if (markLength == 0 && fileCodePage) codePage = *fileCodePage;
    bytes.remove_prefix(markLength);
    if (IsUtf16CodePage(codePage)) return ReadPgnGameTrees(Utf16ToWide(bytes, codePage == kCodePageUtf16Be), sink);
    const PgnTextDecoder decoder = PgnTextDecoder::ForCodePage(codePage);
    PgnByteLexer lexer(bytes, &decoder);
    return ReadGameTrees(lexer, sink);
}

void BuildStreamedGame(const PgnStreamGame& streamed, PgnGameParts& parts)
{
    BuildPgnGame(streamed.tree, parts);
    // Set after the build, so that it replaces whatever result the tags gave.
    if (streamed.cutOff) parts.header.SetResult(GameResult::Ongoing);
}

bool ParsePgnGameTree(std::wstring_view text, PgnGameTree* tree)
{
    InitSanCharClasses();
    PgnParser parser;
    PgnLexer lexer(text);
    PgnToken token;
    for (;;) {
        const int kind = lexer.NextToken(token);
        if (kind == kPgnSkip) continue;
        const PgnParser::Status status = parser.Parse(kind, token);
        if (status != PgnParser::kContinue || kind == kPgnEnd) break;
    }
    // A failure after a completed game list still counts as success.
    if (!parser.HasGameList()) return false;
    if (tree) *tree = std::move(parser.GetFirstGame());
    return true;
}

} // namespace talvorn
