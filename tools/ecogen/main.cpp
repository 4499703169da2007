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
#include "platform/Utf8.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace talvorn;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ecogen OUT.krcod TABLE.tsv...\n");
        return 2;
    }
    try {
        const std::wstring out = Utf8ToWide(argv[1]);
        CEcoTableBuilder builder(EqualsNoCase(out.substr(FindFileExtension(out)), L"krcod"));
        for (int i = 2; i < argc; ++i) {
            CMappedFile table;
            if (!table.Open(Utf8ToWide(argv[i]))) {
                std::fprintf(stderr, "ecogen: %s: cannot be read\n", argv[i]);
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
