#pragma once
// A single-pass tokenizer for 8-bit HTML text, and the handler that tells
// whether a document's body holds anything to show.

#include <cstddef>

namespace talvorn {

enum HtmlTokenKind : int {
    HtmlTokenOther = 0,       // "<>" and tags whose second character is not listed here
    HtmlTokenStartTag = 1,    // "<" followed by a letter
    HtmlTokenEndTag = 2,      // "</"
    HtmlTokenText = 4,        // a run of text up to the next "<"
    HtmlTokenDeclaration = 8, // "<!"
    HtmlTokenDash = 16,       // "<-"
};

class CHtmlTokenHandler {
public:
    virtual ~CHtmlTokenHandler() = default;
    // Returns false to stop the scan.
    virtual bool OnToken(const char* start, size_t length, int kind) = 0;
};

// Scans the zero-terminated text once: a tag runs from "<" through the next
// ">" (or to the end of the text), text runs up to the next "<". Returns 0
// when the handler stopped the scan, else 1. The text is not changed.
int ParseHtmlTokens(const char* text, CHtmlTokenHandler& handler);
// The same over a byte range that need not be terminated; a zero byte ends
// the text as in the terminated form.
int ParseHtmlTokens(const char* text, size_t length, CHtmlTokenHandler& handler);

// Finds a "body" start tag followed by another start tag or by text before
// the "body" end tag.
class CHtmlBodyContentTest : public CHtmlTokenHandler {
public:
    bool OnToken(const char* start, size_t length, int kind) override;
    bool HasContent() const { return m_bodySeen && m_contentSeen; }

    bool m_bodySeen = false;
    bool m_contentSeen = false;
};

} // namespace talvorn
