/*
 * Rewrites a stored document token by token into the output file. Start tags are parsed, and
 * images, anchors and style sheet links go to their own handlers, which look up files beside the
 * database or search it for the linked record. Text has its figurine bytes replaced, some tags are
 * dropped, and the rest is copied as it came. RenderHtmlDocument drives this and must call Init
 * before the first token, because Init fills the folder and the figurine table that the handlers
 * use. Only the style flag carries over from one token to the next.
 */
#include "views/documents/HtmlRewriter.h"

#include "core/chess/FigurineChars.h"
#include "core/util/CodePage.h"
#include "core/util/FileSystem.h"
#include "core/util/ParseInt.h"
#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "databases/HeaderSearchMask.h"
#include "views/documents/DocumentUrl.h"
#include "views/documents/HtmlTag.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace talvorn {
namespace {

constexpr std::string_view kScriptLink = "javascript:KRLink";
constexpr std::string_view kStyleSheetLink = "<link rel='stylesheet' type='text/css' href='zn.css'>";

// A script call may have fewer arguments than its kind expects; the missing ones read as empty
// text instead of running past the vector.
std::wstring Argument(const std::vector<std::wstring>& arguments, size_t index)
{
    return index < arguments.size() ? arguments[index] : std::wstring();
}

int NumberArgument(const std::vector<std::wstring>& arguments, size_t index)
{
    return ParseInt32Saturating(std::wstring_view(Argument(arguments, index)));
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

std::wstring NumberedLink(const wchar_t* scheme, std::initializer_list<int> numbers, const std::wstring& path)
{
    std::wstring link = scheme;
    bool first = true;
    for (int number : numbers) {
        if (!first) link += L':';
        link += std::to_wstring(number);
        first = false;
    }
    return link + L'@' + path;
}

bool IsNotEmpty(const std::unique_ptr<CGameIndexList>& list) { return list && list->GetCount() > 0; }

} // namespace

std::vector<CFigurineReplacement> BuildFigurineReplacements()
{
    std::vector<CFigurineReplacement> table;
    for (const auto& [glyph, stored] : kFigurineCharMap) {
        // The value becomes an unsigned char below, where 256 would wrap to 0 and replace the
        // wrong byte.
        if (stored < 1 || stored > 255) continue;
        CFigurineReplacement entry;
        entry.m_byte = static_cast<unsigned char>(stored);
        entry.m_markup = "<span class='FigNbSp'>&nbsp;</span><span class='Fig'>&#" +
            std::to_string(static_cast<unsigned>(glyph)) + ";</span><span class='FigNbSp'>&nbsp;</span>";
        table.push_back(std::move(entry));
    }
    return table;
}

CHtmlRewriter::CHtmlRewriter(const CDatabaseText& text, int textIndex, CGameDatabase& database, CFile& output)
    : m_text(text), m_textIndex(textIndex), m_database(database), m_output(output)
{ }

void CHtmlRewriter::Init()
{
    m_documentPath = m_database.GetPath();
    m_documentFolder = GetDirectoryPart(m_documentPath);
    // The separator lets file names be appended directly. An empty folder stays empty, since a
    // lone "/" would turn relative names into paths from the root.
    if (!m_documentFolder.empty() && m_documentFolder.back() != L'/' && m_documentFolder.back() != L'\\')
        m_documentFolder += L'/';
    m_figurines = BuildFigurineReplacements();
}

bool CHtmlRewriter::OnToken(const char* start, size_t length, int kind)
{
    const std::string_view token(start, length);
    std::string out(token);
    if (kind == HtmlTokenStartTag) {
        CHtmlTag tag;
        tag.Parse(token, kind);
        const std::string_view name = tag.m_name;
        bool changed = false;
        // The document's own html tags go because RenderHtmlDocument writes the one outer pair.
        // Font and br tags are dropped with them, while the text between them stays.
        if (EqualsAsciiNoCase(name, "html") || EqualsAsciiNoCase(name, "font") || EqualsAsciiNoCase(name, "br")) {
            out.clear();
        } else if (EqualsAsciiNoCase(name, "style")) {
            m_insideStyle = true;
            out.clear();
        } else if (EqualsAsciiNoCase(name, "img")) {
            changed = RewriteImage(tag);
        } else if (EqualsAsciiNoCase(name, "a")) {
            changed = RewriteAnchor(tag);
        } else if (EqualsAsciiNoCase(name, "link")) {
            changed = RewriteStyleSheetLink(tag);
        }
        // An unchanged tag keeps its original bytes. Rebuilding is not exact: the parser stops at
        // a "/", so the slash of "<img src=a />" would be lost.
        if (changed) out = tag.ToString();
    } else if (kind == HtmlTokenEndTag) {
        CHtmlTag tag;
        tag.Parse(token, kind);
        if (EqualsAsciiNoCase(tag.m_name, "style")) {
            // The flag is cleared before the write below, so the end tag must be emptied here or
            // it would appear without its start tag.
            m_insideStyle = false;
            out.clear();
        } else if (EqualsAsciiNoCase(tag.m_name, "html") || EqualsAsciiNoCase(tag.m_name, "font")) {
            out.clear();
        } else if (EqualsAsciiNoCase(tag.m_name, "head")) {
            // Set just before the head closes, the program's sheet follows those the document
            // links in its head, so its rules win over theirs where both weigh the same.
            out = std::string(kStyleSheetLink) + out;
        }
    } else if (kind == HtmlTokenText) {
        out = ReplaceFigurines(token);
    }
    if (!m_insideStyle && !out.empty()) m_output.Write(out.data(), out.size());
    return true;
}

std::string CHtmlRewriter::ReplaceFigurines(std::string_view text) const
{
    // Every markup is plain ASCII, so one pass by the first entry of each
    // byte gives what replacing entry after entry gives.
    std::array<const std::string*, 256> markup{};
    // Going backwards writes the first entry of a byte last, so that one wins. The pointers stay
    // valid because the table does not change during the call.
    for (auto it = m_figurines.rbegin(); it != m_figurines.rend(); ++it)
        markup[it->m_byte] = &it->m_markup;
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
        const std::string* replacement = markup[static_cast<unsigned char>(c)];
        if (replacement != nullptr)
            out += *replacement;
        else
            out += c;
    }
    return out;
}

bool CHtmlRewriter::RewriteImage(CHtmlTag& tag)
{
    std::string value;
    // Tested before src, so a diagram replaces the picture even when the picture file exists
    // beside the document.
    if (tag.GetAttribute("alt", value) && StartsWithAsciiNoCase(value, "fen")) {
        tag.SetAttribute("class", "Dia");
        tag.SetAttribute("src", value);
        return true;
    }
    std::string resolved;
    if (tag.GetAttribute("src", value) && ResolveDocumentPath(value, resolved)) {
        tag.SetAttribute("src", resolved);
        return true;
    }
    return false;
}

bool CHtmlRewriter::RewriteStyleSheetLink(CHtmlTag& tag)
{
    std::string value, resolved;
    if (!tag.GetAttribute("href", value) || !ResolveDocumentPath(value, resolved)) return false;
    tag.SetAttribute("href", resolved);
    return true;
}

bool CHtmlRewriter::RewriteAnchor(CHtmlTag& tag)
{
    std::string href;
    if (!tag.GetAttribute("href", href) || !StartsWithAsciiNoCase(href, kScriptLink)) return false;
    // For "javascript:KRLink(tag_stream,intro)" this leaves "(tag_stream,intro)". Without the
    // parentheses it splits into the kind "tag_stream" and the single argument "intro".
    std::wstring call = CodePageToWide(std::string_view(href).substr(kScriptLink.size()), kCodePageAnsi);
    std::erase_if(call, [](wchar_t c) { return c == L'(' || c == L')'; });
    std::vector<std::wstring> arguments;
    SplitAtCommas(call, arguments);
    // Relies on the split giving at least one item, even for an empty call.
    const std::wstring kind = arguments.front();
    arguments.erase(arguments.begin());
    std::wstring link;
    if (kind == L"tag_game")
        link = MakeGameLink(arguments);
    else if (kind == L"tag_text")
        link = MakeTextLink(arguments);
    else if (kind == L"tag_stream")
        link = MakeStreamLink(arguments);
    // An unknown kind or a search without a hit leaves the link empty. The href is then set to
    // empty text, so the script call is not kept in either case.
    tag.SetAttribute("href", WideToCodePage(link, kCodePageAnsi));
    return true;
}

std::wstring CHtmlRewriter::MakeGameLink(const std::vector<std::wstring>& arguments)
{
    CHeaderSearchMask mask;
    mask.Reset();
    // Each player comes as two arguments: "A" and "B" give "A, B". If the second is empty,
    // trimming leaves "A,".
    mask.m_white = TrimWhitespace(Argument(arguments, 0) + L", " + Argument(arguments, 1));
    mask.m_black = TrimWhitespace(Argument(arguments, 2) + L", " + Argument(arguments, 3));
    mask.m_ignoreColours = false;
    mask.SetEvent(Argument(arguments, 4));
    mask.m_site = TrimWhitespace(Argument(arguments, 5));
    const int year = NumberArgument(arguments, 6);
    mask.m_yearFrom = mask.m_yearTo = mask.m_eventDate = year;
    mask.m_round = NumberArgument(arguments, 7);
    mask.m_subRound = NumberArgument(arguments, 8);
    // The first search uses all the details, so that a game between the same players at another
    // event is not taken while an exact match exists.
    std::unique_ptr<CGameIndexList> list = m_database.Search(mask);
    if (!IsNotEmpty(list)) {
        // The two players alone, when the event details find nothing.
        mask.SetEvent(L"");
        mask.m_site.clear();
        mask.m_yearFrom = mask.m_yearTo = mask.m_eventDate = 0;
        mask.m_exactEvent = false;
        mask.m_round = mask.m_subRound = 0;
        list = m_database.Search(mask);
    }
    // Of several hits the first is linked. Index 7 with a tenth argument of 17 gives "gm:8:17@"
    // and the path.
    if (!IsNotEmpty(list)) return {};
    // Links number records from 1, as the games list does.
    return NumberedLink(L"gm:", {list->GetAt(0) + 1, NumberArgument(arguments, 9)}, m_database.GetPath());
}

std::wstring CHtmlRewriter::MakeTextLink(const std::vector<std::wstring>& arguments)
{
    CHeaderSearchMask mask;
    mask.Reset();
    // Texts are searched with the same kind of mask as games; the first argument goes into the
    // field that holds White's name for a game.
    mask.m_white = TrimWhitespace(Argument(arguments, 0));
    mask.SetEvent(Argument(arguments, 1));
    mask.m_site = TrimWhitespace(Argument(arguments, 2));
    mask.m_eventDate = NumberArgument(arguments, 3);
    const std::unique_ptr<CGameIndexList> list = m_database.FindText(mask);
    if (!IsNotEmpty(list)) return {};
    return NumberedLink(L"txt:", {list->GetAt(0) + 1}, m_database.GetPath());
}

std::wstring CHtmlRewriter::MakeStreamLink(const std::vector<std::wstring>& arguments)
{
    if (arguments.empty()) return {};
    // The extension is changed before the lookup, so the file beside the document has to carry the
    // new one. If none is there, the link keeps the bare name with that extension.
    const std::wstring name = ChangeFileExtension(arguments[0], L"wma");
    std::wstring full;
    return L"cms:" + (ResolveStreamPath(name, full) ? full : name);
}

bool CHtmlRewriter::FindBesideDocument(const std::wstring& value, std::wstring& path) const
{
    // The empty test comes first because front() needs a character. The path is set only on
    // success, so callers must not use it after false.
    if (value.empty() || IsInternetUrl(value) || value.front() == L'\\' || value.front() == L'/') return false;
    const std::wstring candidate = NativePath(m_documentFolder + value);
    if (!FileExists(candidate)) return false;
    path = candidate;
    return true;
}

bool CHtmlRewriter::ResolveDocumentPath(std::string_view value, std::string& resolved) const
{
    std::wstring path;
    // Values in the document are 8-bit text, while the file lookup needs wide characters.
    if (!FindBesideDocument(CodePageToWide(value, kCodePageAnsi), path)) return false;
    // The URL is ASCII: its escapes carry the path's UTF-8 bytes.
    resolved = WideToCodePage(PathToFileUrl(path), kCodePageAnsi);
    return true;
}

bool CHtmlRewriter::ResolveStreamPath(const std::wstring& name, std::wstring& resolved) const
{
    return FindBesideDocument(name, resolved);
}

void RenderHtmlDocument(const CDatabaseText& text, int textIndex, CFile& output, CGameDatabase& database)
{
    static constexpr std::string_view kOpen = "<html>", kClose = "</html>";
    output.Write(kOpen.data(), kOpen.size());
    // The rewriter holds references to the text, the database and the output, not copies, so it
    // must not outlive them; here it ends with the call.
    CHtmlRewriter rewriter(text, textIndex, database, output);
    rewriter.Init();
    ParseHtmlTokens(reinterpret_cast<const char*>(text.m_document.data()), text.m_document.size(), rewriter);
    output.Write(kClose.data(), kClose.size());
}

} // namespace talvorn
