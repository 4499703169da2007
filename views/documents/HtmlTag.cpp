/*
 * Takes one HTML tag apart into its name and attributes and puts it together again. Parse stores
 * values as written, quotes included; GetAttribute strips the quotes on reading and SetAttribute
 * adds them on writing, so ToString can join the stored parts without quoting anything.
 */
#include "views/documents/HtmlTag.h"

#include "core/binary/HtmlTokens.h"

namespace talvorn {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }
// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return.
bool IsHtmlSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Like the other scanners, it moves the caller's position past what it read. The result is a view
// into the text, empty when no name character stands there.
std::string_view ScanHtmlName(std::string_view text, size_t& at)
{
    const size_t start = at;
    while (at < text.size() && IsNameChar(text[at]))
        ++at;
    return text.substr(start, at - start);
}

void SkipSpace(std::string_view text, size_t& at)
{
    while (at < text.size() && IsHtmlSpace(text[at]))
        ++at;
}

std::string_view ScanValue(std::string_view text, size_t& at)
{
    const size_t start = at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const size_t close = text.find(text[at], at + 1);
        // A quote that is never closed takes the rest of the token, its ">" included.
        at = close == std::string_view::npos ? text.size() : close + 1;
    } else {
        while (at < text.size() && !IsHtmlSpace(text[at]) && text[at] != '>')
            ++at;
    }
    return text.substr(start, at - start);
}

std::string_view StripQuotes(std::string_view value, char quote)
{
    while (!value.empty() && value.front() == quote)
        value.remove_prefix(1);
    while (!value.empty() && value.back() == quote)
        value.remove_suffix(1);
    return value;
}

} // namespace

bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Single quotes are stripped before double ones, so '"x"' gives x, but "'x'" keeps its inner
// single quotes.
std::string UnquoteHtmlValue(std::string_view value) { return std::string(StripQuotes(StripQuotes(value, '\''), '"')); }

void CHtmlTag::Parse(std::string_view token, int kind)
{
    m_kind = kind;
    m_attributes.clear();
    size_t at = 0;
    if (at < token.size() && token[at] == '<') ++at;
    if (at < token.size() && token[at] == '/') ++at;
    m_name = ScanHtmlName(token, at);
    SkipSpace(token, at);
    // Parsing ends at the first character that cannot begin an attribute name, such as ">" or "/";
    // what follows it is not stored.
    while (at < token.size() && IsAsciiLetter(token[at])) {
        CHtmlAttribute attribute;
        attribute.m_name = ScanHtmlName(token, at);
        SkipSpace(token, at);
        if (at < token.size() && token[at] == '=') {
            ++at;
            SkipSpace(token, at);
            attribute.m_value = ScanValue(token, at);
            // Tells an attribute with an empty value from one without "=", which ToString writes
            // as a bare name.
            attribute.m_hasValue = true;
        }
        m_attributes.push_back(std::move(attribute));
        SkipSpace(token, at);
    }
}

int CHtmlTag::FindAttribute(std::string_view name) const
{
    for (size_t i = 0; i < m_attributes.size(); ++i)
        if (EqualsAsciiNoCase(m_attributes[i].m_name, name)) return static_cast<int>(i);
    return -1;
}

bool CHtmlTag::GetAttribute(std::string_view name, std::string& value) const
{
    const int index = FindAttribute(name);
    if (index < 0) return false;
    value = UnquoteHtmlValue(m_attributes[static_cast<size_t>(index)].m_value);
    return true;
}

void CHtmlTag::SetAttribute(std::string_view name, std::string_view value)
{
    CHtmlAttribute attribute;
    attribute.m_name = name;
    attribute.m_hasValue = true;
    const bool hasDouble = value.find('"') != std::string_view::npos;
    const bool hasSingle = value.find('\'') != std::string_view::npos;
    std::string& quoted = attribute.m_value;
    quoted.reserve(value.size() + 2);
    // A value such as a"b is put in single quotes unchanged, because the double quote would end it
    // early.
    if (hasDouble && !hasSingle) {
        quoted.push_back('\'');
        quoted.append(value);
        quoted.push_back('\'');
    } else {
        // A value with both quote characters would end early in either
        // quote: its double quotes become character references.
        quoted.push_back('"');
        for (char c : value) {
            if (c == '"')
                quoted += "&quot;";
            else
                quoted += c;
        }
        quoted += '"';
    }
    // Removes every attribute of that name, duplicates included, since GetAttribute returns the
    // first and would find an old value. The new one goes to the end, so the order may change.
    for (int index = FindAttribute(name); index >= 0; index = FindAttribute(name))
        m_attributes.erase(m_attributes.begin() + index);
    m_attributes.push_back(std::move(attribute));
}

std::string CHtmlTag::ToString() const
{
    std::string text = "<";
    if (m_kind == HtmlTokenEndTag) text += '/';
    text += m_name;
    // Written even when there are no attributes: a p tag comes out as "<p >".
    text += ' ';
    for (size_t i = 0; i < m_attributes.size(); ++i) {
        if (i > 0) text += ' ';
        text += m_attributes[i].m_name;
        if (m_attributes[i].m_hasValue) text += '=' + m_attributes[i].m_value;
    }
    text += '>';
    return text;
}

} // namespace talvorn
