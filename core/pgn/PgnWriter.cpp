#include "core/pgn/PgnWriter.h"

#include "core/chess/AnnotationList.h"
#include "core/chess/MoveLine.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/chess/Position.h"
#include "core/pgn/PgnCommentCommands.h"
#include "core/pgn/PgnTagForms.h"
#include "core/pgn/PgnTimeControl.h"
#include "core/util/Date.h"

namespace talvorn {

namespace {

constexpr size_t kLineWidth = 75;

bool IsTagName(std::wstring_view name)
{
    if (name.empty()) return false;
    for (wchar_t c : name) {
        if (!((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))) return false;
    }
    return true;
}

// A comment as "{...}". A "}" in its text would end it early: it is written
// as ")", since a comment cannot hold one (readers know no escape for it).
// A single line break inside a comment is where a writer wrapped its line
// (BreakLines here, other programs alike), read as a blank: the comment's
// own line breaks are written with one more, an empty line, which the
// reader takes back as them. A line never starts with "[" or "%" (a tag
// pair, an escape line, whatever blanks stand before it): breaks before
// one are written as a blank.
void AppendComment(std::wstring& text, const std::wstring& content)
{
    text += L'{';
    for (size_t i = 0; i < content.size(); ++i) {
        const wchar_t c = content[i];
        if (c != L'\n' && c != L'\r') {
            text += c == L'}' ? L')' : c;
            continue;
        }
        size_t end = i;
        int breaks = 0;
        for (; end < content.size() && std::wstring_view(L" \t\r\n").find(content[end]) != std::wstring_view::npos;
             ++end)
            if (content[end] == L'\n' ||
                (content[end] == L'\r' && (end + 1 == content.size() || content[end + 1] != L'\n')))
                ++breaks;
        const bool safe = end == content.size() || (content[end] != L'[' && content[end] != L'%');
        text += safe ? std::wstring(static_cast<size_t>(breaks) + 1, L'\n') : L" ";
        i = end - 1;
    }
    text += L'}';
}

// Replaces a blank by a line feed where more than kLineWidth characters
// stand before it on its line. A line never starts with "[" (it may be
// taken for a tag pair, and the game read as two) nor with "%" (an escape
// line, which readers skip): the blanks and tabs before such a character
// are passed over, and a later blank breaks the line.
void BreakLines(std::wstring& text, size_t start)
{
    size_t column = 0;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == L'\n') {
            // A comment's own line break.
            column = 0;
            continue;
        }
        if (text[i] == L' ' && column > kLineWidth) {
            size_t next = i + 1;
            while (next < text.size() && (text[next] == L' ' || text[next] == L'\t'))
                ++next;
            // A break next to a comment's own one would make it one more.
            if (next < text.size() && (text[next] == L'[' || text[next] == L'%' || text[next] == L'\n')) {
                column += next - i;
                i = next - 1;
                continue;
            }
            text[i] = L'\n';
            column = 0;
            continue;
        }
        ++column;
    }
}

uint32_t CollectLineMedals(const CMoveLine& line)
{
    uint32_t medals = 0;
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        medals |= node.m_annotations.GetMedals();
        for (int v = 0; v < node.GetVariationCount(); ++v)
            medals |= CollectLineMedals(*node.GetVariation(v));
    }
    return medals;
}

} // namespace

const wchar_t* PgnResultText(int result)
{
    switch (result) {
    case 0: return L"0-1";
    case 1: return L"1/2-1/2";
    case 2: return L"1-0";
    case 3: return L"?-?";
    default: return L"*";
    }
}

void WritePgnTag(std::wstring& text, std::wstring_view name, std::wstring_view value)
{
    text += L'[';
    text += name;
    text += L" \"";
    for (wchar_t c : value) {
        if (c == L'\\' || c == L'"') text += L'\\';
        // A line break in a value reads as a blank; written as one, so that
        // no line of the tag section starts inside a value.
        text += c == L'\n' || c == L'\r' ? L' ' : c;
    }
    text += L"\"]\n";
}

void WritePgnIntTag(std::wstring& text, std::wstring_view name, int value)
{
    WritePgnTag(text, name, std::to_wstring(value));
}

void WritePgnClockTag(std::wstring& text, std::wstring_view name, int milliseconds)
{
    WritePgnTag(text, name, FormatClockText(milliseconds));
}

void WritePgnDateTag(std::wstring& text, std::wstring_view name, const CDateRecord& date)
{
    std::wstring value;
    date.AppendFormatted(value, kDateOrderYearMonthDay, L'.');
    WritePgnTag(text, name, value);
}

uint32_t CollectPgnMedals(const CMoveNode& root, const CMoveLine& mainLine)
{
    return root.m_annotations.GetMedals() | CollectLineMedals(mainLine);
}

void WritePgnTags(std::wstring& text, const CGameHeader& h, const CPosition& start, bool setUp, uint32_t medals)
{
    // The seven tags of the roster always stand, "?" for what is unknown.
    auto orUnknown = [](const std::wstring& value) {
        return value.empty() ? std::wstring_view(L"?") : std::wstring_view(value);
    };
    // Values kept as they were read while they still read as the field's.
    const std::optional<std::wstring> keptRound = KeptTagForm(h, kRoundTag);
    const std::wstring round = keptRound ? *keptRound : h.GetRoundText();
    const std::optional<std::wstring> keptTimeControl = KeptTagForm(h, kTimeControlTag);
    const bool keptCategory = KeptTagForm(h, kEventCategoryTag).has_value();
    WritePgnTag(text, L"Event", orUnknown(h.m_event.m_name));
    WritePgnTag(text, L"Site", orUnknown(h.m_event.m_site));
    WritePgnDateTag(text, L"Date", h.m_date);
    WritePgnTag(text, L"Round", orUnknown(round));
    WritePgnTag(text, L"White", orUnknown(h.m_white));
    WritePgnTag(text, L"Black", orUnknown(h.m_black));
    if (h.m_whiteElo != 0) WritePgnIntTag(text, L"WhiteElo", h.m_whiteElo);
    if (h.m_blackElo != 0) WritePgnIntTag(text, L"BlackElo", h.m_blackElo);
    WritePgnTag(text, L"Result", PgnResultText(GameResultNumber(h.GetResult())));
    if (setUp) {
        WritePgnTag(text, L"SetUp", L"1");
        WritePgnTag(text, L"FEN", start.WriteFEN());
    }
    if (keptTimeControl)
        WritePgnTag(text, kTimeControlTag, *keptTimeControl);
    else if (!h.m_timeControl.IsEmpty())
        WritePgnTag(text, kTimeControlTag, FormatTimeControlText(h.m_timeControl));
    if (h.m_whiteClock != 0) WritePgnClockTag(text, L"WhiteClock", h.m_whiteClock);
    if (h.m_blackClock != 0) WritePgnClockTag(text, L"BlackClock", h.m_blackClock);
    if (!h.m_eco.empty()) WritePgnTag(text, L"ECO", h.m_eco);
    if (medals != 0) WritePgnTag(text, L"Tags", FormatMedalKeywords(static_cast<int>(medals)));
    const CDateRecord& eventDate = h.m_event.m_date;
    if (eventDate.m_year != 0 || eventDate.m_month != 0 || eventDate.m_day != 0)
        WritePgnDateTag(text, L"EventDate", eventDate);
    if (h.m_event.m_rounds != 0) WritePgnIntTag(text, L"EventRounds", h.m_event.m_rounds);
    if (std::wstring type = FormatTournamentType(h.m_event); !type.empty()) WritePgnTag(text, L"EventType", type);
    if (h.m_event.m_category != 0 && !keptCategory) WritePgnIntTag(text, L"EventCategoty", h.m_event.m_category);
    if (std::wstring team = FormatTeamTitle(h.m_whiteTeam); !team.empty()) WritePgnTag(text, L"WhiteTeam", team);
    if (std::wstring team = FormatTeamTitle(h.m_blackTeam); !team.empty()) WritePgnTag(text, L"BlackTeam", team);
    // A name the reader could not read back as one tag name is left out.
    for (const auto& [name, value] : h.m_extraTags) {
        if (!IsTagName(name)) continue;
        if (name == kRoundTag || name == kTimeControlTag || (name == kEventCategoryTag && !keptCategory)) continue;
        WritePgnTag(text, name, value);
    }
    text += L'\n';
}

bool WriteMoveComments(std::wstring& text, const CAnnotationList& annotations)
{
    const size_t before = text.size();
    for (uint8_t code : annotations.GetSymbolsInTextOrder()) {
        text += L'$';
        text += std::to_wstring(code);
        text += L' ';
    }
    if (NeedsCommentCommands(annotations)) {
        std::wstring content;
        WriteCommentCommands(content, annotations);
        AppendCommentText(content, annotations.GetTextAfter());
        AppendComment(text, content);
    }
    return text.size() != before;
}

void WriteMoveLine(std::wstring& text, const CMoveTextFormatter& formatter, int moveNumber, const CMoveLine& line)
{
    bool numberNext = true;
    bool white = true;
    for (int i = 0; i < line.GetSize(); ++i) {
        const CMoveNode& node = line[i];
        if (i == 0) white = ColourOf(node.m_piece) == 0;
        if (node.m_annotations.HasTextBefore()) {
            std::wstring content;
            AppendCommentText(content, node.m_annotations.GetTextBefore());
            AppendComment(text, content);
            numberNext = true;
        }
        if (numberNext)
            formatter.FormatMoveWithNumber(node, moveNumber, text);
        else
            formatter.FormatMove(node, text);
        text += L' ';
        // A Black move after a comment, glyphs or variations is numbered
        // again (17... Qxf3), so that it reads on its own.
        const bool commented = WriteMoveComments(text, node.m_annotations);
        for (int v = 0; v < node.GetVariationCount(); ++v) {
            text += L'(';
            WriteMoveLine(text, formatter, moveNumber, *node.GetVariation(v));
            text += L')';
        }
        numberNext = !white || commented || node.GetVariationCount() > 0;
        if (!white) ++moveNumber;
        white = !white;
    }
}

void WritePgnMoveText(std::wstring& text, const CMoveNode& root, const CMoveLine& mainLine, const CPosition& start,
                      GameResult result)
{
    CMoveTextFormatter formatter;
    // Castling with the letter O, as PGN has it; the screen keeps its own form.
    formatter.m_shortCastling = L"O-O";
    formatter.m_longCastling = L"O-O-O";
    const size_t begin = text.size();
    WriteMoveComments(text, root.m_annotations);
    WriteMoveLine(text, formatter, start.GetMoveNumber(), mainLine);
    BreakLines(text, begin);
    text += PgnResultText(GameResultNumber(result));
    text += L"\n\n";
}

} // namespace talvorn
