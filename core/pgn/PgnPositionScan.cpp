#include "core/pgn/PgnPositionScan.h"

#include "core/chess/SetupProblem.h"
#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnReader.h"

#include <optional>
#include <vector>

namespace talvorn {

namespace {

// One line being walked: the main line or a variation.
struct LineState {
    CPosition position;
    // The position before the line's last move: where the variations that
    // follow that move start.
    std::optional<CPosition> beforeLast;
    // No later position of the line can be the target (a move ruled it out,
    // or the line started where it could not be reached).
    bool dead = false;
};

} // namespace

bool PgnGameReachesPosition(std::wstring_view text, const CPosition& target)
{
    InitSanCharClasses();
    PgnLexer lexer(text);
    PgnToken token;
    std::vector<LineState> lines;
    bool readingFen = false;
    std::optional<CPosition> start = CPosition();
    for (;;) {
        const int kind = lexer.NextToken(token);
        if (kind == kPgnEnd) return false;
        if (lines.empty()) {
            // The tag section: only the start position matters.
            if (kind == kPgnTagName) {
                readingFen = token.text == L"FEN";
                continue;
            }
            if (kind == kPgnTagString && readingFen) {
                CPosition position;
                if (ReadSetupPosition(token.text, position).empty())
                    start = position;
                else
                    start.reset(); // the game is not read at all
                readingFen = false;
                continue;
            }
            if (kind == kPgnTagOpen || kind == kPgnTagString || kind == kPgnTagClose || kind == kPgnSkip) continue;
            if (!start || !start->CouldReach(target)) return false;
            if (*start == target) return true;
            lines.push_back(LineState{*start, std::nullopt, false});
        }
        LineState& line = lines.back();
        switch (kind) {
        case kPgnMove:
        case kPgnShortCastling:
        case kPgnLongCastling:
        case kPgnNullMove: {
            if (line.dead) {
                line.beforeLast.reset();
                // A main line that is over has no variation left to walk.
                if (lines.size() == 1) return false;
                break;
            }
            PgnMoveParts parts = token.move;
            if (kind != kPgnMove) {
                parts = PgnMoveParts();
                parts.shortCastling = kind == kPgnShortCastling;
                parts.longCastling = kind == kPgnLongCastling;
                parts.nullMove = kind == kPgnNullMove;
            }
            const std::optional<ChessMove> move = ResolvePgnMove(parts, line.position);
            if (!move) break; // the reader leaves it out and reads on
            line.beforeLast = line.position;
            if (line.position.MoveRulesOutTarget(*move, target)) {
                line.dead = true;
                break;
            }
            CMoveUndo undo;
            line.position.MakeMove(*move, undo);
            if (line.position == target) return true;
            break;
        }
        case kPgnVariationOpen:
            if (line.beforeLast)
                lines.push_back(LineState{*line.beforeLast, std::nullopt, false});
            else
                lines.push_back(LineState{CPosition(), std::nullopt, true});
            break;
        case kPgnVariationClose:
            if (lines.size() > 1) lines.pop_back();
            break;
        case kPgnTagOpen:
            // The next game's tags.
            return false;
        default: break;
        }
    }
}

} // namespace talvorn
