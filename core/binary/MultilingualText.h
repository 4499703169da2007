#pragma once
// Choosing one text among versions in several languages, and the two stored
// forms of such texts that database entries carry.

#include <string>

namespace talvorn {

class CFile;

// Keeps the best candidate offered so far: a candidate scores 2 when its
// language is the wanted one plus 1 when its language is 0; the first
// candidate is taken, a later one only with a strictly higher score.
class LanguageChoice {
public:
    explicit LanguageChoice(int wantedLanguage) : m_wanted(wantedLanguage) { }

    int Score(int language) const { return (language == m_wanted ? 2 : 0) + (language == 0 ? 1 : 0); }
    // Returns true when the candidate became the choice.
    bool Offer(int language);
    bool HasChoice() const { return m_index >= 0; }
    int GetIndex() const { return m_index; }
    int GetLanguage() const { return m_language; }
    bool IsWanted() const { return HasChoice() && m_language == m_wanted; }

private:
    int m_wanted;
    int m_index = -1;
    int m_language = 0;
    int m_score = -1;
    int m_offered = 0;
};

// A 16-bit count, then per entry a 16-bit language id and a string with a
// 16-bit byte count (terminating zero included) in the system code page, all
// little-endian. Gives the chosen entry's text with figurines restored; empty
// without entries.
void ReadMultilingualStrings(std::wstring& text, CFile& stream, int wantedLanguage);

// A reserved byte, a 16-bit version count, then per version its 16-bit
// language, the body's length (4 bytes with wideLengths, else 2) and bytes,
// and a second length and body that are skipped. Gives the chosen version's
// body bytes: a later version replaces the choice only when it scores higher
// and the chosen body is empty or the new one has content in its HTML body.
// Lengths are bounded by the bytes left in the stream. Returns false when the
// block was cut short: a length or a version ran past the stream's end.
bool ReadMultilingualText(std::string& bytes, CFile& stream, bool wideLengths, int wantedLanguage);

// The two forms written with a single entry or version of the given language
// (no second body). The title's figurines are stored as the reader restores
// them; it is refused with CInvalidArgException when the system code page
// cannot hold one of its characters, when one of them would read back as a
// chess symbol (the stored forms of the symbols, such as the plus-minus sign
// or an e with diaeresis), or when it is longer than the form allows; the
// body is refused when its length does not fit the length field.
void WriteMultilingualStrings(CFile& stream, const std::wstring& text, int language);
void WriteMultilingualText(CFile& stream, const std::string& body, bool wideLengths, int language);

} // namespace talvorn
