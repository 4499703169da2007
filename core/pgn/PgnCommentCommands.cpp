#include "core/pgn/PgnCommentCommands.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/ColourCodes.h"
#include "core/chess/EvalValue.h"
#include "core/chess/GameHeader.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentSyntax.h"
#include "core/pgn/PgnQuestionCommands.h"
#include "core/util/Language.h"
#include "core/util/NextSetBit.h"
#include "core/util/ParseInt.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwctype>
#include <functional>
#include <optional>

namespace talvorn {

namespace {

bool IsWhiteSpace(wchar_t c) { return c == L' ' || (c >= 9 && c <= 13); }

std::wstring_view Trim(std::wstring_view text)
{
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A clock reading or a move time read from a command; nothing for a text
// that is no clock (a negative one, one beyond what a time holds).
bool HandleMoveTimeCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    if (command.arguments.empty()) return false;
    const std::optional<int> milliseconds = ReadClockMilliseconds(command.arguments[0]);
    if (!milliseconds) return false;
    annotations.SetMoveTime(*milliseconds);
    return true;
}

// The time the mover has left after the move, as online sites write it.
bool HandleClockCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    if (command.arguments.empty()) return false;
    const std::optional<int> milliseconds = ReadClockMilliseconds(command.arguments[0]);
    if (!milliseconds) return false;
    annotations.SetClockTime(*milliseconds);
    return true;
}

// A score in pawns as online sites write it ("0.31", "-1.5", "+2") in
// centipawns, or a mate in moves ("#3", "#-2") as a mate score; nothing for
// any other text.
std::optional<int> ParsePawnScore(std::wstring_view text)
{
    const bool mate = text.starts_with(L'#');
    if (mate) text.remove_prefix(1);
    const bool negative = text.starts_with(L'-');
    if (negative || text.starts_with(L'+')) text.remove_prefix(1);
    const size_t point = text.find(L'.');
    const std::wstring_view whole = text.substr(0, point);
    const std::wstring_view fraction = point == std::wstring_view::npos ? std::wstring_view() : text.substr(point + 1);
    const auto digits = [](std::wstring_view part) {
        return std::all_of(part.begin(), part.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    };
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!digits(whole) || !digits(fraction) || (mate && point != std::wstring_view::npos)) return std::nullopt;
    const int64_t units = whole.empty() ? 0 : std::min<int64_t>(ParseInt32Saturating(whole), kMateScoreThreshold);
    if (mate) return ScoreFromMateMoves(static_cast<int>(negative ? -units : units));
    int64_t centipawns = units * 100;
    if (fraction.size() >= 1) centipawns += (fraction[0] - L'0') * 10;
    if (fraction.size() >= 2) centipawns += fraction[1] - L'0';
    if (fraction.size() >= 3 && fraction[2] >= L'5') ++centipawns;
    centipawns = std::min<int64_t>(centipawns, kMateScoreThreshold);
    return static_cast<int>(negative ? -centipawns : centipawns);
}

// "[%eval 35,12]" is the program's own form: centipawns and the search
// depth. A single argument is the form of online sites, a score in pawns or
// a mate in moves without a depth: kept with depth 0, so that the writer
// gives it back in that form. Other programs write a score in pawns (one
// with a decimal point, or a mate in moves) before the depth:
// "[%eval 0.17,20]", kept with its depth and written back in that form.
bool HandleEvalCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    const auto& args = command.arguments;
    if (args.empty()) return false;
    if (args.size() == 1) {
        const std::optional<int> score = ParsePawnScore(args[0]);
        if (score) annotations.SetEval(*score, 0, {});
        return score.has_value();
    }
    const int depth = ParseInt32Saturating(args[1]);
    const std::wstring text = args.size() > 2 ? args[2] : std::wstring();
    if (depth <= 0) return false;
    const bool inPawns = args[0].find(L'.') != std::wstring::npos || args[0].starts_with(L'#');
    if (!inPawns) {
        annotations.SetEval(ParseInt32Saturating(args[0]), depth, text);
        return true;
    }
    const std::optional<int> score = ParsePawnScore(args[0]);
    if (!score) return false;
    EvalValue eval;
    eval.Assign(*score, depth, text);
    eval.inPawns = true;
    annotations.SetEval(eval);
    return true;
}

// The pawn form of a score without a depth: "0.31", "-1.50", "#3", "#-2".
std::wstring FormatPawnScore(const EvalValue& eval)
{
    if (eval.IsMate()) return L"#" + std::to_wstring(eval.GetMateMoves());
    const int64_t centipawns = eval.score < 0 ? -static_cast<int64_t>(eval.score) : eval.score;
    wchar_t buffer[32];
    swprintf(buffer, 32, L"%ls%lld.%02lld", eval.score < 0 ? L"-" : L"", static_cast<long long>(centipawns / 100),
             static_cast<long long>(centipawns % 100));
    return buffer;
}

bool HandleSquaresCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    std::vector<ColouredSquare> squares;
    for (const std::wstring& arg : command.arguments) {
        ColouredSquare square = ParseColouredSquare(arg);
        if (square.colour != ColourNone) squares.push_back(square);
    }
    annotations.SetColouredSquares(squares);
    return true;
}

bool HandleArrowsCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    std::vector<ArrowItem> arrows;
    for (const std::wstring& arg : command.arguments) {
        ArrowItem arrow = ParseArrow(arg);
        if (arrow.colour != ColourNone) arrows.push_back(arrow);
    }
    annotations.SetArrows(arrows);
    return true;
}

bool HandleDiagramCommand(const CommentCommand&, CPosition&, CAnnotationList& annotations)
{
    annotations.SetDiagram(true);
    return true;
}

bool HandleMedalsCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    uint32_t bits = 0;
    for (const std::wstring& arg : command.arguments)
        bits |= static_cast<uint32_t>(MedalBitFromKeyword(arg));
    if (bits != 0)
        annotations.SetMedals(bits);
    else
        annotations.RemoveMedals();
    return true;
}

// True when the command was taken into the annotations; a command a handler
// cannot read (a clock that is no time, an evaluation without a score) is
// kept in the comment's text as it was written.
using CommandHandler = bool (*)(const CommentCommand&, CPosition&, CAnnotationList&);

struct CommentCommandEntry {
    const wchar_t* name;
    CommandHandler handler;
};

const CommentCommandEntry kCommentCommandTable[] = {
    {L"emt", HandleMoveTimeCommand}, {L"clk", HandleClockCommand},  {L"eval", HandleEvalCommand},
    {L"csl", HandleSquaresCommand},  {L"cal", HandleArrowsCommand}, {L"tqu", HandleQuestionCommand},
    {L"dia", HandleDiagramCommand},  {L"tag", HandleMedalsCommand}, {L"tch", HandleChoiceCommand},
};

} // namespace

namespace {

CommandHandler FindCommandHandler(std::wstring_view name)
{
    for (const CommentCommandEntry& entry : kCommentCommandTable)
        if (name == entry.name) return entry.handler;
    return nullptr;
}

// Walks the commands of a comment as the reader does: `take` decides for
// each complete command whether it leaves the text; the rest, with "[%%"
// read as a plain "[%", is kept. Returns whether the text changed (then
// `kept` holds the rest).
bool TakeCommentCommands(std::wstring_view text, std::wstring& kept,
                         const std::function<bool(const CommentCommand&)>& take)
{
    CommentCommandFinder finder(text);
    CommentCommand command;
    bool changed = false;
    size_t from = 0;
    for (size_t open = text.find(L"[%"); open != std::wstring_view::npos; open = text.find(L"[%", from)) {
        if (open + 2 < text.size() && text[open + 2] == L'%') {
            kept.append(text.substr(from, open + 2 - from));
            from = open + 3;
            changed = true;
            continue;
        }
        size_t end = 0;
        if (!finder.Read(open + 2, command, end)) {
            kept.append(text.substr(from, open + 2 - from));
            from = open + 2;
            continue;
        }
        if (take(command)) {
            kept.append(text.substr(from, open - from));
            changed = true;
        } else {
            kept.append(text.substr(from, end - from));
        }
        from = end;
    }
    kept.append(text.substr(from));
    return changed;
}

} // namespace

void ExtractCommentCommands(std::wstring& text, std::vector<CommentCommand>& commands)
{
    std::wstring kept;
    const bool changed = TakeCommentCommands(text, kept, [&](const CommentCommand& command) {
        commands.push_back(command);
        return true;
    });
    if (changed) text.assign(Trim(kept));
}

void ApplyCommentText(std::wstring text, CPosition& position, CAnnotationList& annotations, bool after)
{
    // The commands of the table that their handlers can read go into the
    // annotations; any other stays in the text as it was written, so that
    // it is written back the same.
    std::wstring kept;
    if (TakeCommentCommands(text, kept, [&](const CommentCommand& command) {
            const CommandHandler handler = FindCommandHandler(command.name);
            return handler && handler(command, position, annotations);
        }))
        text.assign(Trim(kept));
    if (text.empty()) return;
    if (after) {
        // A comment of digits alone is the move's time in seconds.
        size_t consumed = 0;
        const int32_t seconds = ParseInt32Saturating(text, &consumed);
        bool allDigits = consumed == text.size();
        for (wchar_t c : text)
            allDigits = allDigits && c >= L'0' && c <= L'9';
        if (allDigits && seconds != INT32_MAX && seconds <= INT32_MAX / 1000) {
            annotations.SetMoveTime(seconds * 1000);
            return;
        }
        annotations.AppendTextAfter(text);
    } else {
        annotations.SetText(AnnotationTextBefore, text, GetUILanguage());
    }
}

CommentCommandBuilder::CommentCommandBuilder(std::wstring& out, std::wstring_view name) : m_out(out)
{
    m_out += L"[%";
    m_out += name;
}

void CommentCommandBuilder::AddArgument(std::wstring_view text, bool quote)
{
    m_out += m_count++ == 0 ? L' ' : L',';
    const bool needsQuotes = quote &&
        (text.find_first_of(L",]\"") != std::wstring_view::npos ||
         (!text.empty() && (IsWhiteSpace(text.front()) || IsWhiteSpace(text.back()))));
    if (!needsQuotes) {
        m_out += text;
        return;
    }
    m_out += L'"';
    for (wchar_t c : text) {
        m_out += c;
        if (c == L'"') m_out += L'"';
    }
    m_out += L'"';
}

void CommentCommandBuilder::AddClock(int milliseconds) { AddArgument(FormatClockText(milliseconds), false); }

void CommentCommandBuilder::End()
{
    if (!m_closed) m_out += L']';
    m_closed = true;
}

bool NeedsCommentCommands(const CAnnotationList& a)
{
    return !a.IsEmpty() &&
        (a.HasTextAfter() || a.HasMoveTime() || a.HasClockTime() || a.HasEval() || a.HasArrows() ||
         a.HasColouredSquares() || a.HasMedals() || a.HasDiagram() || a.HasTrainingQuestion());
}

void WriteEvalCommand(std::wstring& out, const CAnnotationList& annotations)
{
    if (auto eval = annotations.GetEval()) {
        CommentCommandBuilder command(out, L"eval");
        if (eval->depth <= 0) {
            command.AddArgument(FormatPawnScore(*eval), false);
            return;
        }
        command.AddArgument(eval->inPawns ? FormatPawnScore(*eval) : std::to_wstring(eval->score), false);
        command.AddArgument(std::to_wstring(eval->depth), false);
    }
}

void WriteSquaresCommand(std::wstring& out, const CAnnotationList& annotations)
{
    if (const auto* squares = annotations.GetColouredSquares()) {
        CommentCommandBuilder command(out, L"csl");
        std::wstring item;
        for (const ColouredSquare& square : *squares) {
            FormatColouredSquare(square, item);
            command.AddArgument(item, true);
        }
    }
}

void WriteArrowsCommand(std::wstring& out, const CAnnotationList& annotations)
{
    if (const auto* arrows = annotations.GetArrows()) {
        CommentCommandBuilder command(out, L"cal");
        std::wstring item;
        for (const ArrowItem& arrow : *arrows) {
            FormatArrow(arrow, item);
            command.AddArgument(item, true);
        }
    }
}

void WriteCommentCommands(std::wstring& out, const CAnnotationList& annotations)
{
    if (annotations.HasMoveTime()) CommentCommandBuilder(out, L"emt").AddClock(annotations.GetMoveTime());
    if (annotations.HasClockTime()) CommentCommandBuilder(out, L"clk").AddClock(annotations.GetClockTime());
    WriteEvalCommand(out, annotations);
    WriteSquaresCommand(out, annotations);
    WriteArrowsCommand(out, annotations);
    if (annotations.HasDiagram()) CommentCommandBuilder(out, L"dia");
    if (annotations.HasMedals()) {
        CommentCommandBuilder command(out, L"tag");
        const uint32_t medals = annotations.GetMedals();
        uint32_t cursor = 0;
        while (const uint32_t bit = NextSetBit(medals, cursor))
            command.AddArgument(MedalKeywordOfBit(static_cast<int>(bit)), true);
    }
    WriteQuestionCommands(out, annotations);
}

void AppendCommentText(std::wstring& out, std::wstring_view text)
{
    // Every "[%" that the reader would take out of the text is written
    // "[%%": one followed by "%" (the written form of a plain "[%") and one
    // that starts a command the reader would store. A command it keeps as
    // text (one it does not know or cannot read) is written as it stands,
    // and so is a "[%" that starts no complete command.
    CommentCommandFinder finder(text);
    CommentCommand command;
    std::optional<CPosition> scratchPosition;
    size_t from = 0;
    for (size_t open = text.find(L"[%"); open != std::wstring_view::npos; open = text.find(L"[%", from)) {
        size_t end = 0;
        bool escape = open + 2 < text.size() && text[open + 2] == L'%';
        bool whole = false;
        if (!escape && finder.Read(open + 2, command, end)) {
            const CommandHandler handler = FindCommandHandler(command.name);
            CAnnotationList scratch;
            if (handler && !scratchPosition) scratchPosition.emplace();
            escape = handler && handler(command, *scratchPosition, scratch);
            whole = !escape;
        }
        if (whole) {
            out.append(text.substr(from, end - from));
            from = end;
            continue;
        }
        out.append(text.substr(from, open + 2 - from));
        if (escape) out += L'%';
        from = open + 2;
    }
    out.append(text.substr(from));
}

} // namespace talvorn
