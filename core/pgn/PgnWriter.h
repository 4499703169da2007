#pragma once
// Writing a game as PGN text: the tag section in its fixed order, then the
// movetext with move numbers, glyphs, comments carrying the comment
// commands, variations, line breaks and the result. User text never changes
// the structure of what is written: tag values escape "\" and double quotes,
// and a comment that holds "}" is written as a comment to the end of the line.

#include "core/chess/GameHeader.h"

#include <string>
#include <string_view>

namespace talvorn {

class CMoveLine;
class CMoveNode;
class CMoveTextFormatter;
class CPosition;
class CAnnotationList;
class CDateRecord;

// "0-1", "1/2-1/2", "1-0", "?-?" for 3, "*" for anything else.
const wchar_t* PgnResultText(int result);

void WritePgnTag(std::wstring& text, std::wstring_view name, std::wstring_view value);
void WritePgnIntTag(std::wstring& text, std::wstring_view name, int value);
void WritePgnClockTag(std::wstring& text, std::wstring_view name, int milliseconds);
void WritePgnDateTag(std::wstring& text, std::wstring_view name, const CDateRecord& date);

// The tag section and the empty line after it. `setUp` marks a game that
// starts from `start` rather than the standard position; `medals` are the
// medal bits collected from the moves.
void WritePgnTags(std::wstring& text, const CGameHeader& header, const CPosition& start, bool setUp, uint32_t medals);
// The movetext, the result and an empty line.
void WritePgnMoveText(std::wstring& text, const CMoveNode& root, const CMoveLine& mainLine, const CPosition& start,
                      GameResult result);

void WriteMoveLine(std::wstring& text, const CMoveTextFormatter& formatter, int moveNumber, const CMoveLine& line);
// True when it wrote anything.
bool WriteMoveComments(std::wstring& text, const CAnnotationList& annotations);

// The OR of the medal bits of the node and every move below it.
uint32_t CollectPgnMedals(const CMoveNode& root, const CMoveLine& mainLine);

} // namespace talvorn
