/*
 * Writes the thousands as repeated M, then applies one digit rule to each lower place with that
 * place's three letters: 1994 gives M, CM, XC, IV.
 */
#include "core/util/Roman.h"

namespace talvorn {

namespace {

void AppendDigit(std::wstring& text, int digit, wchar_t one, wchar_t five, wchar_t ten)
{
    if (digit == 9) {
        text.push_back(one);
        text.push_back(ten);
    } else if (digit == 4) {
        text.push_back(one);
        text.push_back(five);
    } else {
        // 8 becomes the five letter and three ones; 0 appends nothing.
        if (digit >= 5) text.push_back(five);
        text.append(static_cast<size_t>(digit % 5), one);
    }
}

} // namespace

void AppendRomanNumber(std::wstring& text, int n)
{
    if (n <= 0) return;
    text.append(static_cast<size_t>(n / 1000), L'M');
    AppendDigit(text, n / 100 % 10, L'C', L'D', L'M');
    AppendDigit(text, n / 10 % 10, L'X', L'L', L'C');
    AppendDigit(text, n % 10, L'I', L'V', L'X');
}

} // namespace talvorn
