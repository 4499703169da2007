#include "core/pgn/PgnReader.h"

#include "core/chess/BoardGeometry.h"
#include "core/chess/SetupProblem.h"

#include "core/pgn/PgnCommentCommands.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnTagForms.h"
#include "core/pgn/PgnTimeControl.h"
#include "core/pgn/PgnWriter.h"
#include "core/util/Language.h"
#include "core/util/ParseInt.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>

namespace talvorn {

namespace {

wchar_t LowerCase(wchar_t c)
{
    if (c < 0x80) return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
    return static_cast<wchar_t>(std::towlower(c));
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    return a.size() == b.size() &&
        std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return LowerCase(x) == LowerCase(y); });
}

bool Matches(const ChessMove& move, const PgnMoveParts& parts, int promotion)
{
    return move.to == parts.toSquare && move.promotion == promotion &&
        (parts.fromFile == kPgnNone || FileOf(move.from) == parts.fromFile) &&
        (parts.fromRank == kPgnNone || RankOf(move.from) == parts.fromRank);
}

// Runs of blanks, carriage returns and line feeds become one blank, the
// ends trimmed: a single line break is where a writer wrapped the line. A
// run that holds an empty line is the comment's own line breaks, one fewer
// than the run's, as the writer writes them (PgnWriter's AppendComment).
std::wstring NormalizeComment(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    bool blank = false;
    int lineBreaks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L' ' || c == L'\r' || c == L'\n') {
            blank = true;
            if (c == L'\n' || (c == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n'))) ++lineBreaks;
            continue;
        }
        if (blank && !out.empty()) {
            if (lineBreaks > 1)
                out.append(static_cast<size_t>(lineBreaks - 1), L'\n');
            else
                out += L' ';
        }
        blank = false;
        lineBreaks = 0;
        out += c;
    }
    return out;
}

// The squares of the men equal to `piece` (a knight, bishop, rook or queen)
// that the generator moves to `to`, in square order. None when `to` holds a
// man of the piece's colour.
int FindMoversTo(const CPosition& position, int piece, int to, int out[64])
{
    const int target = position.GetPiece(to);
    if (target != kEmpty && ColourOf(target) == ColourOf(piece)) return 0;
    int squares[64];
    const int found = position.FindPieces(piece, squares);
    int count = 0;
    for (int i = 0; i < found; ++i) {
        if (position.PieceAttacks(squares[i], to)) out[count++] = squares[i];
    }
    return count;
}

// Whether the generator gives the pawn `piece` on `from` the move to `to`
// with `promotion`: the generator's pawn rules for one target.
bool PawnGenerates(const CPosition& position, int piece, int from, int to, int promotion)
{
    const int side = ColourOf(piece);
    const int forward = side == 0 ? 1 : -1;
    const int file = FileOf(from), rank = RankOf(from);
    if (rank == (side == 0 ? 7 : 0)) return false;
    const bool promotes = rank == (side == 0 ? 6 : 1);
    const int promotionKind = promotion & 7;
    const bool promotionFits = promotes
        ? promotion == (side * 8 | promotionKind) && promotionKind >= kQueen && promotionKind <= kRook
        : promotion == 0;
    const int front = from + forward;
    if (to == front) return position.GetPiece(front) == kEmpty && promotionFits;
    if (to == front + forward)
        return rank == (side == 0 ? 1 : 6) && position.GetPiece(front) == kEmpty && position.GetPiece(to) == kEmpty &&
            promotion == 0;
    if (RankOf(to) != rank + forward || (FileOf(to) != file - 1 && FileOf(to) != file + 1)) return false;
    const int target = position.GetPiece(to);
    if (target != kEmpty) return ColourOf(target) != side && promotionFits;
    // En passant: onto the empty square behind an enemy pawn beside it.
    return rank == (side == 0 ? 4 : 3) && position.GetEnPassantFile() == FileOf(to) &&
        position.GetPiece(SquareOf(FileOf(to), rank)) == ((side ^ 1) * 8 | kPawn) && promotion == 0;
}

} // namespace

void SetPgnTag(std::wstring_view name, std::wstring_view value, CGameHeader& h)
{
    if (name.empty()) return;
    const std::wstring_view asRead = value;
    if (value == L"?") value = {};
    const std::wstring text(value);
    auto is = [&](std::wstring_view tag) { return EqualsNoCase(name, tag); };
    auto clock = [&] {
        if (const std::optional<int> milliseconds = ReadClockMilliseconds(value)) return *milliseconds;
        const int seconds = ParseClockText(value);
        return seconds > INT_MAX / 1000 ? INT_MAX : seconds < INT_MIN / 1000 ? INT_MIN : seconds * 1000;
    };
    if (is(L"White"))
        h.m_white = text;
    else if (is(L"Black"))
        h.m_black = text;
    else if (is(L"WhiteElo"))
        h.m_whiteElo = ParseInt32Saturating(value);
    else if (is(L"BlackElo"))
        h.m_blackElo = ParseInt32Saturating(value);
    else if (is(L"WhiteClock"))
        h.m_whiteClock = clock();
    else if (is(L"BlackClock"))
        h.m_blackClock = clock();
    else if (is(L"WhiteTeam"))
        h.m_whiteTeam.m_name = text;
    else if (is(L"BlackTeam"))
        h.m_blackTeam.m_name = text;
    else if (is(L"Result")) {
        h.SetResult(GameResultFromText(value));
        h.m_resultReason = 0;
    } else if (is(L"Date"))
        h.m_date.Parse(value, kDateOrderYearMonthDay, L'.');
    else if (is(L"EventDate"))
        h.m_event.m_date.Parse(value, kDateOrderYearMonthDay, L'.');
    else if (is(kRoundTag)) {
        h.SetRoundText(value);
        // A round the numbers do not give back ("1.2.3.4", "A", "-") is kept whole.
        KeepTagForm(h, kRoundTag, value);
    } else if (is(L"Event"))
        h.m_event.m_name = text;
    else if (is(L"Site"))
        h.m_event.m_site = text;
    else if (is(L"ECO"))
        h.m_eco = text;
    else if (is(L"EventRounds"))
        h.m_event.m_rounds = ParseInt32Saturating(value);
    else if (is(L"EventCategoty"))
        h.m_event.m_category = ParseInt32Saturating(value);
    else if (is(kEventCategoryTag)) {
        // Other programs' name of the category: read into it, and kept under
        // that name so that it is written back so.
        h.m_event.m_category = ParseInt32Saturating(value);
        KeepTagForm(h, kEventCategoryTag, asRead);
    } else if (is(L"EventType"))
        ParseTournamentType(h.m_event, value);
    else if (is(kTimeControlTag)) {
        ParseTimeControlText(h.m_timeControl, value);
        // "G/90", "*60", "-", "?", "300+0" are kept as they were written.
        KeepTagForm(h, kTimeControlTag, asRead);
    } else if (is(L"Tags"))
        h.m_medals = ParseMedalKeywords(value);
    else if (is(L"SetUp"))
        return;
    else
        // A tag of no field is kept as written, "?" included, so that it is
        // written back as it was read.
        h.m_extraTags[name] = std::wstring(asRead);
}

void ParsePgnHeader(std::wstring_view text, CGameHeader& header)
{
    InitSanCharClasses();
    PgnLexer lexer(text);
    PgnToken token;
    std::optional<std::wstring> name;
    std::optional<std::wstring> value;
    for (;;) {
        const int kind = lexer.NextToken(token);
        if (kind == kPgnTagOpen || kind == kPgnSkip) continue;
        if (kind == kPgnTagName)
            name = std::move(token.text);
        else if (kind == kPgnTagString)
            value = std::move(token.text);
        else if (kind == kPgnTagClose) {
            if (name && value) SetPgnTag(*name, *value, header);
        } else
            break;
    }
}

size_t PgnMoveTextStart(std::wstring_view text)
{
    InitSanCharClasses();
    PgnLexer lexer(text);
    PgnToken token;
    for (;;) {
        const size_t start = lexer.GetPosition();
        const int kind = lexer.NextToken(token);
        if (kind != kPgnTagOpen && kind != kPgnSkip && kind != kPgnTagName && kind != kPgnTagString &&
            kind != kPgnTagClose) {
            size_t at = std::min(start, text.size());
            while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])))
                ++at;
            return at;
        }
    }
}

namespace {

// The squares of all men of the mover's code that attack the target, when
// resolving found them (count -1: not found).
struct SameCodeAttackers {
    int squares[64];
    int count = -1;
};

// `outOfCheck`: the side to move is known to have one king, not in check.
std::optional<ChessMove> ResolveMove(const PgnMoveParts& parts, CPosition& position, bool outOfCheck,
                                     SameCodeAttackers* attackers = nullptr)
{
    const int side = position.GetSideToMove();
    const int colour = side == 0 ? 0 : kBlack;
    if (parts.nullMove) return ChessMove(0, 0, 0);
    if (parts.shortCastling || parts.longCastling) {
        const int rank = side == 0 ? 0 : 7;
        ChessMove castling(SquareOf(4, rank), SquareOf(parts.shortCastling ? 6 : 2, rank));
        // The king must stand there and the move must be legal, or playing it
        // would break the position.
        if (position.GetPiece(castling.from) != (kKing | colour) || !position.IsLegalMove(castling))
            return std::nullopt;
        return castling;
    }
    if (parts.toSquare < 0 || parts.toSquare > 63 || parts.piece < 1 || parts.piece > 6) return std::nullopt;
    int piece;
    if (parts.fromFile != kPgnNone && parts.fromRank != kPgnNone) {
        piece = position.GetPiece(SquareOf(parts.fromFile, parts.fromRank));
        if (piece == kEmpty) return std::nullopt;
    } else {
        piece = parts.piece | colour;
    }
    const int promotion = parts.promotion != 0 ? (parts.promotion | colour) : 0;

    // Only the men that can reach the target are looked at, in the
    // generator's square order, and only the moves that match are tested for
    // legality; the legal ones keep their order, so the last is the last in
    // generation order. Each square gives at most one matching move, and at
    // most 15 squares are looked at.
    ChessMove candidates[16];
    int count = 0;
    const int to = parts.toSquare;
    const int kind = KindOf(piece);
    if (kind == kKnight || kind == kBishop || kind == kRook || kind == kQueen) {
        int movers[64];
        const int found = promotion == 0 ? FindMoversTo(position, piece, to, movers) : 0;
        if (attackers) {
            std::copy(movers, movers + found, attackers->squares);
            attackers->count = found;
        }
        for (int i = 0; i < found && count < 16; ++i) {
            if ((parts.fromFile == kPgnNone || FileOf(movers[i]) == parts.fromFile) &&
                (parts.fromRank == kPgnNone || RankOf(movers[i]) == parts.fromRank))
                candidates[count++] = ChessMove(movers[i], to, 0);
        }
    } else {
        // Kings move one square or castle two files; pawns go at most one
        // file aside and two ranks on: the men further away are not asked.
        const int fileReach = kind == kPawn ? 1 : 2;
        const int rankReach = kind == kPawn ? 2 : 1;
        int firstFile = std::max(FileOf(to) - fileReach, 0), lastFile = std::min(FileOf(to) + fileReach, 7);
        int firstRank = std::max(RankOf(to) - rankReach, 0), lastRank = std::min(RankOf(to) + rankReach, 7);
        if (parts.fromFile != kPgnNone)
            firstFile = std::max<int>(firstFile, parts.fromFile), lastFile = std::min<int>(lastFile, parts.fromFile);
        if (parts.fromRank != kPgnNone)
            firstRank = std::max<int>(firstRank, parts.fromRank), lastRank = std::min<int>(lastRank, parts.fromRank);
        ChessMove moves[16];
        for (int file = firstFile; file <= lastFile; ++file) {
            for (int rank = firstRank; rank <= lastRank; ++rank) {
                const int square = SquareOf(file, rank);
                if (position.GetPiece(square) != piece) continue;
                if (kind == kPawn) {
                    if (count < 16 && PawnGenerates(position, piece, square, to, promotion))
                        candidates[count++] = ChessMove(square, to, promotion);
                    continue;
                }
                if (kind == kKing && std::abs(FileOf(to) - file) <= 1) {
                    // A king's step: onto any square but one of its own men.
                    const int target = position.GetPiece(to);
                    if (count < 16 && promotion == 0 && square != to &&
                        (target == kEmpty || ColourOf(target) != ColourOf(piece)))
                        candidates[count++] = ChessMove(square, to, 0);
                    continue;
                }
                ChessMove* end = position.GeneratePieceMoves(piece, square, false, moves, moves + 16);
                for (ChessMove* m = moves; m != end && count < 16; ++m) {
                    if (Matches(*m, parts, promotion)) candidates[count++] = *m;
                }
            }
        }
    }
    if (count == 0) return std::nullopt;
    if (count == 1 && outOfCheck && ColourOf(position.GetPiece(candidates[0].from)) == side) {
        if (!position.IsLegalMoveOutOfCheck(candidates[0])) return std::nullopt;
        return candidates[0];
    }
    ChessMove* legalEnd = position.FilterLegalMoves(candidates, candidates + count);
    if (legalEnd == candidates) return std::nullopt;
    return *(legalEnd - 1);
}

// What is known of the position a line has reached from the moves played on
// it, so that the rules need not find it again.
struct LineFacts {
    std::optional<bool> inCheck; // the side to move is in check
    bool otherKingSafe = false;  // the other side's king is not attacked
};

bool HasOneKingEach(const CPosition& position)
{
    return position.GetPieceCount(kKing) == 1 && position.GetPieceCount(kKing | kBlack) == 1;
}

} // namespace

std::optional<ChessMove> ResolvePgnMove(const PgnMoveParts& parts, CPosition& position)
{
    return ResolveMove(parts, position, false);
}

std::optional<ChessMove> ParseSanMoveText(std::wstring_view text, CPosition& position)
{
    PgnMoveParts parts;
    if (text == L"0-0" || text == L"O-O")
        parts.shortCastling = true;
    else if (text == L"0-0-0" || text == L"O-O-O")
        parts.longCastling = true;
    else if (auto parsed = ParseSanToken(text.data(), text.size()))
        parts = *parsed;
    else
        return std::nullopt;
    return ResolvePgnMove(parts, position);
}

namespace {

// A move's number and side and its text: "2.Bc4", "2...Nc6".
std::wstring NumberedMoveText(const PgnMoveParts& parts, const CPosition& position)
{
    return std::to_wstring(position.GetMoveNumber()) + (position.GetSideToMove() != 0 ? L"..." : L".") +
        WritePgnMoveParts(parts);
}

// What building a game's lines gathers: the first move of the main line
// that matches no legal move, where the reading ends, and those of the
// variations, where each of them ends.
struct LineBuild {
    const PgnGameTree& tree;
    std::optional<PgnUnreadMove> firstUnresolved;
    std::vector<PgnUnreadMove> cutVariations;

    // `variation`: the first move of the variation the move stands in,
    // empty in the main line.
    void Unresolved(const PgnMoveParts& parts, const CPosition& position, const std::wstring& variation)
    {
        PgnUnreadMove unread{
            position.GetMoveNumber(), position.GetSideToMove() != 0, WritePgnMoveParts(parts), false, {}, variation, 0};
        if (variation.empty())
            firstUnresolved = std::move(unread);
        else
            cutVariations.push_back(std::move(unread));
    }
};

// Builds the elements into the line, playing its moves on `position`;
// `startMove` is the node that counts as played before the line's first move
// (none for a variation).
void BuildPgnLine(LineBuild& build, const std::vector<PgnElement>& elements, CPosition& position, CMoveLine& line,
                  CMoveNode* startMove)
{
    // A variation is named by its first move.
    const bool inVariation = startMove == nullptr;
    std::wstring variationName;
    bool cut = false;
    const PgnGameTree& tree = build.tree;
    // A comment before the line's first move, or one after a variation: it
    // belongs in front of the move that follows, where the writer puts a
    // comment before a move.
    std::optional<std::wstring> waiting;
    bool afterVariation = false;
    CMoveUndo lastUndo;
    LineFacts facts;
    // Room for every move of a game as long as real games run. A longer line
    // takes room for all its remaining moves once that many have resolved,
    // so that a huge text of moves that do not resolve reserves nothing for
    // them, and a huge game grows only once.
    constexpr std::ptrdiff_t kFirstReservedMoves = 2048;
    std::ptrdiff_t movesLeft = std::count_if(elements.begin(), elements.end(),
                                             [](const PgnElement& e) { return e.kind == PgnElement::kMove; });
    std::ptrdiff_t reserved = line.GetSize() + std::min(movesLeft, kFirstReservedMoves);
    line.Reserve(static_cast<int>(reserved));
    auto lastMove = [&]() -> CMoveNode* { return line.IsEmpty() ? startMove : &line[line.GetSize() - 1]; };

    for (const PgnElement& element : elements) {
        if (cut) break;
        switch (element.kind) {
        case PgnElement::kMove: {
            --movesLeft;
            if (inVariation && variationName.empty()) variationName = NumberedMoveText(element.move, position);
            const bool oneKingEach = HasOneKingEach(position);
            if (oneKingEach && !facts.inCheck) facts.inCheck = position.IsInCheck();
            SameCodeAttackers attackers;
            std::optional<ChessMove> move =
                ResolveMove(element.move, position, oneKingEach && !*facts.inCheck, &attackers);
            if (!move) {
                build.Unresolved(element.move, position, variationName);
                cut = true;
                break;
            }
            CMoveNode node(*move);
            if (waiting) {
                ApplyCommentText(std::move(*waiting), position, node.m_annotations, false);
                waiting.reset();
            }
            afterVariation = false;
            if (oneKingEach && !move->IsNull() && ColourOf(position.GetPiece(move->from)) == position.GetSideToMove()) {
                // A legal move of the side to move: its king is safe afterwards,
                // and a check can only come from the move itself.
                node.CompleteMoveInfo(attackers.count >= 0
                                          ? position.DescribeMove(node.GetMove(), attackers.squares, attackers.count)
                                          : position.DescribeMove(node.GetMove()));
                position.MakeMove(node.GetMove(), lastUndo);
                node.m_check =
                    facts.otherKingSafe ? position.IsInCheckAfterMove(node.GetMove(), lastUndo) : position.IsInCheck();
                facts.inCheck = node.m_check != 0;
                facts.otherKingSafe = true;
            } else {
                position.PlayMove(node, lastUndo, false);
                facts = LineFacts{};
            }
            if (node.m_check) node.SetResultFlags(position, true);
            if (line.GetSize() >= reserved) {
                reserved = line.GetSize() + 1 + movesLeft;
                line.Reserve(static_cast<int>(reserved));
            }
            line.AppendNode(std::move(node));
            break;
        }
        case PgnElement::kMoveNumber: break;
        case PgnElement::kGlyph:
            if (CMoveNode* last = lastMove(); last && element.number > 0 && element.number < 256)
                last->m_annotations.AddSymbol(element.number);
            break;
        case PgnElement::kComment: {
            std::wstring text = NormalizeComment(tree.Text(element));
            if (afterVariation) {
                // Several comments between the variations and the move are
                // all kept, in their order.
                if (!waiting || waiting->empty())
                    waiting = std::move(text);
                else if (!text.empty())
                    *waiting += L' ' + text;
            } else if (CMoveNode* last = lastMove()) {
                ApplyCommentText(std::move(text), position, last->m_annotations, true);
            } else {
                waiting = std::move(text);
            }
            break;
        }
        case PgnElement::kVariation: {
            if (line.IsEmpty() || tree.Variation(element).empty()) break;
            afterVariation = true;
            const int index = line.GetSize() - 1;
            CMoveNode& node = line[index];
            CPosition before(position);
            before.UnmakeMove(node, lastUndo);
            CMoveLine* variation = node.AddVariation(&line, index);
            BuildPgnLine(build, tree.Variation(element), before, *variation, nullptr);
            if (variation->IsEmpty()) node.RemoveVariation(node.IndexOfVariation(variation));
            break;
        }
        }
    }
    // A comment after the line's last variation with no move following
    // stays with the line's last move, after it.
    if (waiting && afterVariation)
        if (CMoveNode* last = lastMove()) ApplyCommentText(std::move(*waiting), position, last->m_annotations, true);
}

} // namespace

void BuildPgnGame(const PgnGameTree& tree, PgnGameParts& parts)
{
    for (const PgnTag& tag : tree.tags) {
        if (tag.name == L"FEN") {
            CPosition position;
            parts.startProblem = ReadSetupPosition(tag.value, position);
            if (parts.startProblem.empty()) {
                parts.start = position;
                parts.mainLine.RemoveAll();
                parts.setUp = !(position == CPosition());
            } else {
                // Moves read from the wrong start would be a different game.
                parts.badStart = true;
            }
        } else {
            SetPgnTag(tag.name, tag.value, parts.header);
        }
    }
    // The termination marker stands in for a missing or unknown result.
    if (parts.header.GetResult() == GameResult::Ongoing) parts.header.SetResult(GameResultFromNumber(tree.result));
    if (parts.badStart) return;
    CPosition position(parts.start);
    LineBuild build{tree, std::nullopt, {}};
    BuildPgnLine(build, tree.elements, position, parts.mainLine, &parts.root);
    parts.unresolvedMoves = build.firstUnresolved ? 1 : 0;
    const int variationsCut = static_cast<int>(build.cutVariations.size());
    for (PgnUnreadMove& unread : build.cutVariations)
        unread.variationsCut = variationsCut;
    if (build.firstUnresolved) build.firstUnresolved->variationsCut = variationsCut;
    parts.firstUnresolved = std::move(build.firstUnresolved);
    parts.cutVariations = std::move(build.cutVariations);
    if (!parts.mainLine.IsEmpty() && !parts.mainLine[0].m_annotations.HasTextBefore() &&
        parts.root.m_annotations.HasTextAfter()) {
        parts.mainLine[0].m_annotations.SetText(AnnotationTextBefore, parts.root.m_annotations.GetTextAfter(),
                                                GetUILanguage());
        parts.root.m_annotations.RemoveTextAfter();
    }
}

bool ParsePgnGameParts(std::wstring_view text, PgnGameParts& parts)
{
    PgnGameTree tree;
    if (!ParsePgnGameTree(text, &tree)) return false;
    BuildPgnGame(tree, parts);
    return !parts.badStart;
}

void WritePgnGameParts(std::wstring& text, const PgnGameParts& parts)
{
    WritePgnTags(text, parts.header, parts.start, parts.setUp, CollectPgnMedals(parts.root, parts.mainLine));
    WritePgnMoveText(text, parts.root, parts.mainLine, parts.start, parts.header.GetResult());
}

} // namespace talvorn
