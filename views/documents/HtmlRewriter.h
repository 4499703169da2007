#pragma once
// Turns a chess document stored as a text record of a game database into a
// self-contained HTML file the view control shows: script-call links become
// the program's link schemes ("gm:", "txt:", "cms:"), images whose alt text
// is a FEN become diagrams ("fen:" sources), figurine bytes become glyphs of
// the figurine font, paths relative to the database's folder become "file:"
// URLs, and the program's style sheet is linked in. The stored document is
// 8-bit text in the system code page; so is the output.

#include "core/binary/HtmlTokens.h"
#include "databases/GameDatabase.h"
#include "platform/File.h"

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

class CHtmlTag;

struct CFigurineReplacement {
    unsigned char m_byte = 0;
    std::string m_markup;
    int m_flag = 1;
};

// One entry per pair of the figurine table whose stored character is a byte
// (1-255), in table order: three spans around the glyph's character reference.
std::vector<CFigurineReplacement> BuildFigurineReplacements();

class CHtmlRewriter : public CHtmlTokenHandler {
public:
    CHtmlRewriter(const CDatabaseText& text, int textIndex, CGameDatabase& database, CFile& output);

    // The document's path and folder from the database, and the figurine table.
    void Init();
    // Rewrites one token and writes it (nothing inside a style element).
    bool OnToken(const char* start, size_t length, int kind) override;

    // Each returns true when it changed the tag.
    bool RewriteImage(CHtmlTag& tag);
    bool RewriteAnchor(CHtmlTag& tag);
    bool RewriteStyleSheetLink(CHtmlTag& tag);

    // Links for the arguments of a script call (the kind removed); empty when
    // nothing matches.
    std::wstring MakeGameLink(const std::vector<std::wstring>& arguments);
    std::wstring MakeTextLink(const std::vector<std::wstring>& arguments);
    std::wstring MakeStreamLink(const std::vector<std::wstring>& arguments);

    // A value naming a file beside the document, as a "file:" URL in 8 bits;
    // false for internet addresses, absolute paths and missing files.
    bool ResolveDocumentPath(std::string_view value, std::string& resolved) const;
    // The same rules; the full path.
    bool ResolveStreamPath(const std::wstring& name, std::wstring& resolved) const;

    const std::wstring& GetDocumentFolder() const { return m_documentFolder; }

private:
    bool FindBesideDocument(const std::wstring& value, std::wstring& path) const;
    std::string ReplaceFigurines(std::string_view text) const;

    // The record and its number in the database, as given.
    [[maybe_unused]] const CDatabaseText& m_text;
    [[maybe_unused]] int m_textIndex;
    CGameDatabase& m_database;
    CFile& m_output;
    std::wstring m_documentFolder;
    std::wstring m_documentPath;
    bool m_insideStyle = false;
    std::vector<CFigurineReplacement> m_figurines;
};

// Writes "<html>", every token of the document through a rewriter, "</html>".
void RenderHtmlDocument(const CDatabaseText& text, int textIndex, CFile& output, CGameDatabase& database);

} // namespace talvorn
