#pragma once
// One tag of an 8-bit HTML document, parsed far enough to read and replace
// its attributes and to write it back. Values are kept as the document wrote
// them, quotes included.

#include <string>
#include <string_view>
#include <vector>

namespace talvorn {

struct CHtmlAttribute {
    std::string m_name;
    std::string m_value;     // as written, quotes included
    bool m_hasValue = false; // "=" followed the name
};

class CHtmlTag {
public:
    // Reads a token that starts with "<" (or "</"): the name, then attributes
    // while each starts with an ASCII letter; anything else ends the list.
    void Parse(std::string_view token, int kind);

    // Index of the first attribute of that name (case ignored), or -1.
    int FindAttribute(std::string_view name) const;
    // The value without its surrounding quotes; false when the attribute is
    // missing.
    bool GetAttribute(std::string_view name, std::string& value) const;
    // Replaces the attribute of that name by a new last one with the value
    // quoted: in double quotes, in single quotes when the value holds a double
    // quote, and with "&quot;" for the double quotes when it holds both.
    void SetAttribute(std::string_view name, std::string_view value);
    // "<", "/" for an end tag, the name, one blank, the attributes separated
    // by blanks, ">".
    std::string ToString() const;

    std::vector<CHtmlAttribute> m_attributes;
    std::string m_name;
    int m_kind = 0;
};

// The value with leading and trailing single quotes removed, then leading and
// trailing double quotes.
std::string UnquoteHtmlValue(std::string_view value);
// Equal ignoring ASCII case.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

} // namespace talvorn
