#pragma once
// Small text helpers of the engine views: printf-style formats from the
// string table and positional "%1".."%9" insertion.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace talvorn {

class CMoveTextFormatter;
struct CEngineLine;

// The resources' formats are written for wide printf where "%s" and "%c"
// take wide arguments; the C library's wide printf wants "%ls" and "%lc".
// The format with those conversions marked wide.
std::wstring WideFormat(const wchar_t* format);
// The format (as WideFormat makes it) applied to the arguments.
std::wstring FormatText(const wchar_t* format, ...);

// A line's evaluation seen from White, or the book sign.
std::wstring LineEvalText(const CMoveTextFormatter& formatter, const CEngineLine& line);

// Each "%n" (n from 1) replaced by the n-th argument, in one pass; other
// text stays.
std::wstring InsertArguments(const std::wstring& format, std::initializer_list<std::wstring> arguments);

// Elapsed milliseconds as "mm:ss": minutes modulo 1000 (three digits from
// 100), seconds with two digits.
std::wstring FormatElapsed(int64_t milliseconds);

} // namespace talvorn
