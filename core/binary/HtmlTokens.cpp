/*
 * Cuts HTML text into tags and text runs and passes them in order to a handler, which can end the
 * scan. Tokens point into the caller's text and are not terminated, so a handler must go by the
 * length. CHtmlBodyContentTest uses this to stop as soon as the answer is known.
 */
#include "core/binary/HtmlTokens.h"

#include <cstring>

namespace talvorn {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int KindOfTag(const char* tag, size_t length)
{
    // A "<" that ends the text has no second character to look at.
    if (length < 2) return HtmlTokenOther;
    const char second = tag[1];
    if (IsAsciiLetter(second)) return HtmlTokenStartTag;
    switch (second) {
    case '/': return HtmlTokenEndTag;
    case '!': return HtmlTokenDeclaration;
    case '-': return HtmlTokenDash;
    default: return HtmlTokenOther;
    }
}

// True when the tag's name (after "<" or "</") is "body", in any case.
bool TagNameIsBody(const char* tag, size_t length, size_t nameStart)
{
    static const char kBody[] = "body";
    size_t i = nameStart;
    for (size_t k = 0; k < 4; ++k, ++i) {
        if (i >= length) return false;
        char c = tag[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kBody[k]) return false;
    }
    // The name must end here: "<bodyguard>" is refused, while "<BODY bgcolor=x>" and a cut-off
    // "<body" are accepted.
    if (i >= length) return true;
    const char next = tag[i];
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n';
}

} // namespace

int ParseHtmlTokens(const char* text, size_t length, CHtmlTokenHandler& handler)
{
    if (text == nullptr) return 1;
    const void* zero = std::memchr(text, 0, length);
    if (zero != nullptr) length = static_cast<size_t>(static_cast<const char*>(zero) - text);
    size_t pos = 0;
    while (pos < length) {
        const char* start = text + pos;
        size_t tokenLength;
        int kind;
        if (*start == '<') {
            const void* close = std::memchr(start, '>', length - pos);
            // The added 1 takes in the ">": "<b>hi" gives "<b>" with length 3, then "hi" with
            // length 2. The first ">" ends the tag, even inside a quoted attribute.
            tokenLength =
                close != nullptr ? static_cast<size_t>(static_cast<const char*>(close) - start) + 1 : length - pos;
            kind = KindOfTag(start, tokenLength);
        } else {
            const void* open = std::memchr(start, '<', length - pos);
            tokenLength = open != nullptr ? static_cast<size_t>(static_cast<const char*>(open) - start) : length - pos;
            kind = HtmlTokenText;
        }
        if (!handler.OnToken(start, tokenLength, kind)) return 0;
        // A token has at least one character, so the scan moves forward on each round.
        pos += tokenLength;
    }
    return 1;
}

int ParseHtmlTokens(const char* text, CHtmlTokenHandler& handler)
{
    return ParseHtmlTokens(text, text != nullptr ? std::strlen(text) : 0, handler);
}

// False means the answer is settled: "<body><p>" stops at "<p>" with content, "<body></body>"
// stops at the end tag without. The flags are not reset, so each document needs a new object.
bool CHtmlBodyContentTest::OnToken(const char* start, size_t length, int kind)
{
    if (kind == HtmlTokenStartTag) {
        if (TagNameIsBody(start, length, 1)) {
            m_bodySeen = true;
            return true;
        }
        if (m_bodySeen) {
            m_contentSeen = true;
            return false;
        }
        return true;
    }
    if (kind == HtmlTokenText) {
        if (m_bodySeen) {
            m_contentSeen = true;
            return false;
        }
        return true;
    }
    if (kind == HtmlTokenEndTag && TagNameIsBody(start, length, 2)) return false;
    return true;
}

} // namespace talvorn
