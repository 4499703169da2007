// ecogen: builds the ECO classification table and its names file from
// opening tables ("eco<TAB>name<TAB>pgn" lines):
//   ecogen OUT.krcod TABLE.tsv...
// The names file is written beside the table (OUT.names). A table ending in
// anything but "krcod" ignores the side to move.

#include "core/util/PathHelpers.h"
#include "core/util/TextUtilities.h"
#include "databases/eco/EcoNames.h"
#include "databases/eco/EcoTableBuilder.h"
#include "platform/MappedFile.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace talvorn;

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("ecogen");
    constexpr char kUsage[] = "usage: ecogen OUT.krcod TABLE.tsv...\n";
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "ecogen", kUsage, {}, line)) return *end;
    const std::vector<const char*>& words = line.operands;
    if (words.size() < 2) return PrintUsage(kUsage);
    try {
        const std::wstring out = Utf8ToWide(words[0]);
        CEcoTableBuilder builder(EqualsNoCase(out.substr(FindFileExtension(out)), L"krcod"));
        for (size_t i = 1; i < words.size(); ++i) {
            CMappedFile table;
            if (int error = 0; !table.Open(Utf8ToWide(words[i]), &error)) {
                std::fprintf(stderr, "ecogen: %s\n", DescribeFileError(words[i], error).c_str());
                return 1;
            }
            builder.AddTable(std::string_view(reinterpret_cast<const char*>(table.Data()), table.Size()));
        }
        builder.Write(out, EcoNamesPath(out));
        const CEcoBuildReport& report = builder.GetReport();
        std::printf("ecogen: lines %d, rejected %d, merged %d, positions %d\n", report.read, report.rejected,
                    report.merged, report.read - report.rejected - report.merged);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ecogen: %s\n", error.what());
        return 1;
    }
}
