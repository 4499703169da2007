#include "core/pgn/PgnCommentCommands.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/ColourCodes.h"
#include "core/chess/EvalValue.h"
#include "core/chess/GameHeader.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnQuestionCommands.h"
#include "core/util/Language.h"
#include "core/util/NextSetBit.h"
#include "core/util/ParseInt.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwctype>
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

size_t SkipWhiteSpace(std::wstring_view text, size_t pos)
{
    while (pos < text.size() && IsWhiteSpace(text[pos]))
        ++pos;
    return pos;
}

// The text between the quotes of a quoted argument; a doubled double quote
// stands for one (the writer doubles them, so that the quotes stay paired).
std::wstring Unquote(std::wstring_view quoted)
{
    std::wstring text;
    text.reserve(quoted.size());
    for (size_t i = 0; i < quoted.size(); ++i) {
        text += quoted[i];
        if (quoted[i] == L'"' && i + 1 < quoted.size() && quoted[i + 1] == L'"') ++i;
    }
    return text;
}

// Reads up to the first "," or "]" outside double quotes, or the end.
std::wstring ReadCommandArgument(std::wstring_view text, size_t& pos)
{
    pos = SkipWhiteSpace(text, pos);
    const size_t start = pos;
    bool quoted = false;
    while (pos < text.size()) {
        const wchar_t c = text[pos];
        if (c == L'"')
            quoted = !quoted;
        else if (!quoted && (c == L',' || c == L']'))
            break;
        ++pos;
    }
    std::wstring_view raw = text.substr(start, pos - start);
    if (raw.size() >= 2 && raw.front() == L'"' && raw.back() == L'"') return Unquote(raw.substr(1, raw.size() - 2));
    return std::wstring(Trim(raw));
}

int ToMilliseconds(int seconds) { return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000; }

void HandleMoveTimeCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    if (!command.arguments.empty()) annotations.SetMoveTime(ToMilliseconds(ParseClockText(command.arguments[0])));
}

// The time the mover has left after the move, as online sites write it.
void HandleClockCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    if (!command.arguments.empty())
        annotations.SetClockTime(std::max(ToMilliseconds(ParseClockText(command.arguments[0])), 0));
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
// gives it back in that form.
void HandleEvalCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    const auto& args = command.arguments;
    if (args.empty()) return;
    if (args.size() == 1) {
        if (const std::optional<int> score = ParsePawnScore(args[0])) annotations.SetEval(*score, 0, {});
        return;
    }
    const int score = ParseInt32Saturating(args[0]);
    const int depth = ParseInt32Saturating(args[1]);
    const std::wstring text = args.size() > 2 ? args[2] : std::wstring();
    if (depth > 0) annotations.SetEval(score, depth, text);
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

void HandleSquaresCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    std::vector<ColouredSquare> squares;
    for (const std::wstring& arg : command.arguments) {
        ColouredSquare square = ParseColouredSquare(arg);
        if (square.colour != ColourNone) squares.push_back(square);
    }
    annotations.SetColouredSquares(squares);
}

void HandleArrowsCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    std::vector<ArrowItem> arrows;
    for (const std::wstring& arg : command.arguments) {
        ArrowItem arrow = ParseArrow(arg);
        if (arrow.colour != ColourNone) arrows.push_back(arrow);
    }
    annotations.SetArrows(arrows);
}

void HandleDiagramCommand(const CommentCommand&, CPosition&, CAnnotationList& annotations)
{
    annotations.SetDiagram(true);
}

void HandleMedalsCommand(const CommentCommand& command, CPosition&, CAnnotationList& annotations)
{
    uint32_t bits = 0;
    for (const std::wstring& arg : command.arguments)
        bits |= static_cast<uint32_t>(MedalBitFromKeyword(arg));
    if (bits != 0)
        annotations.SetMedals(bits);
    else
        annotations.RemoveMedals();
}

using CommandHandler = void (*)(const CommentCommand&, CPosition&, CAnnotationList&);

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

int ParseClockText(std::wstring_view text)
{
    int64_t value = 0;
    size_t pos = 0;
    for (;;) {
        size_t colon = text.find(L':', pos);
        std::wstring_view part =
            text.substr(pos, colon == std::wstring_view::npos ? std::wstring_view::npos : colon - pos);
        const int64_t number = ParseInt32Saturating(part);
        value = std::min<int64_t>(std::max<int64_t>(value * 60 + number, INT_MIN), INT_MAX);
        if (colon == std::wstring_view::npos) break;
        pos = colon + 1;
    }
    return static_cast<int>(value);
}

bool ParseCommentCommand(std::wstring_view text, size_t start, CommentCommand& command, size_t& end)
{
    size_t pos = start;
    while (pos < text.size() && !IsWhiteSpace(text[pos]) && text[pos] != L']')
        ++pos;
    command.name.assign(Trim(text.substr(start, pos - start)));
    command.arguments.clear();
    if (command.name.empty()) return false;
    pos = SkipWhiteSpace(text, pos);
    if (pos >= text.size()) return false;
    if (text[pos] == L']') {
        end = pos + 1;
        return true;
    }
    for (;;) {
        std::wstring argument = ReadCommandArgument(text, pos);
        if (pos >= text.size()) return false;
        command.arguments.push_back(std::move(argument));
        if (text[pos] == L']') {
            end = pos + 1;
            return true;
        }
        ++pos; // the ","
        if (pos >= text.size()) {
            end = pos;
            return true;
        }
    }
}

void ExtractCommentCommands(std::wstring& text, std::vector<CommentCommand>& commands)
{
    std::wstring kept;
    size_t searchFrom = 0;
    bool changed = false;
    for (;;) {
        const size_t open = text.find(L"[%", searchFrom);
        if (open == std::wstring::npos) break;
        kept.append(text, searchFrom, open - searchFrom);
        if (open + 2 < text.size() && text[open + 2] == L'%') {
            kept += L"[%";
            searchFrom = open + 3;
            changed = true;
            continue;
        }
        CommentCommand command;
        size_t end = 0;
        if (ParseCommentCommand(text, open + 2, command, end)) {
            commands.push_back(std::move(command));
            searchFrom = end;
            changed = true;
        } else {
            kept += L"[%";
            searchFrom = open + 2;
        }
    }
    if (!changed) return;
    kept.append(text, searchFrom, std::wstring::npos);
    text.assign(Trim(kept));
}

void ApplyCommentText(std::wstring text, CPosition& position, CAnnotationList& annotations, bool after)
{
    std::vector<CommentCommand> commands;
    ExtractCommentCommands(text, commands);
    for (const CommentCommand& command : commands) {
        for (const CommentCommandEntry& entry : kCommentCommandTable) {
            if (command.name == entry.name) {
                entry.handler(command, position, annotations);
                break;
            }
        }
    }
    if (text.empty()) return;
    if (after) {
        size_t consumed = 0;
        const int32_t seconds = ParseInt32Saturating(text, &consumed);
        bool allDigits = consumed == text.size();
        for (wchar_t c : text)
            allDigits = allDigits && c >= L'0' && c <= L'9';
        if (allDigits && seconds != INT32_MAX) {
            annotations.SetMoveTime(ToMilliseconds(seconds));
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

std::wstring FormatClockText(int milliseconds)
{
    const int64_t seconds = milliseconds < 0 ? 0 : milliseconds / 1000;
    const int64_t hours = (seconds / 3600) % 1000;
    wchar_t buffer[32];
    swprintf(buffer, 32, L"%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(seconds / 60 % 60),
             static_cast<int>(seconds % 60));
    return buffer;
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
        command.AddArgument(std::to_wstring(eval->score), false);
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
    size_t pos = 0;
    for (;;) {
        const size_t open = text.find(L"[%", pos);
        if (open == std::wstring_view::npos) break;
        out.append(text.substr(pos, open + 2 - pos));
        out += L'%';
        pos = open + 2;
    }
    out.append(text.substr(pos));
}

} // namespace talvorn
