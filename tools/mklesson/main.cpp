// mklesson SCRIPT OUT: writes an audio lesson from a script (see
// mediaplayer/lesson/LessonScript.h for its lines).

#include "mediaplayer/lesson/LessonWriter.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"
#include "tools/tool-arguments/ToolInput.h"

#include <cstdio>
#include <string>

// Reads the script named first, parses it and writes the lesson to the path named second;
// exceptions from any of these steps end in one message and exit code 1.
int main(int argc, char** argv)
{
    using namespace talvorn;
    using namespace talvorn::media;
    CheckStandardOutputAtExit("mklesson");
    constexpr char kUsage[] = "usage: mklesson SCRIPT OUT\n";
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "mklesson", kUsage, {}, line)) return *end;
    if (line.operands.size() != 2) return PrintUsage(kUsage);
    try {
        const LessonScript script = ParseLessonScript(ReadInputFile(line.operands[0]));
        // The script's own folder is passed on with the script: "a/b/x.txt" gives "a/b", and a
        // bare file name gives ".", the current folder.
        std::wstring folder = Utf8ToWide(line.operands[0]);
        const size_t slash = folder.rfind(L'/');
        folder = slash == std::wstring::npos ? L"." : folder.substr(0, slash);
        WriteLessonFromScript(script, folder, Utf8ToWide(line.operands[1]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mklesson: %s\n", error.what());
        return 1;
    }
    return 0;
}
