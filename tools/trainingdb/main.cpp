// trainingdb OUTFOLDER [ECO-TABLE.tsv...]: writes the training databases the
// program ships into OUTFOLDER: Tactics.pgn (mate problems with their
// training questions, each solution proved by a mate search), Endgames.pgn
// (endgame start positions) and, from the ECO tables when given,
// Openings.pgn (the openings' main lines grouped by opening).

#include "platform/MappedFile.h"
#include "platform/RegularFile.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"
#include "tools/trainingdb/TrainingGames.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace talvorn;

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("trainingdb");
    constexpr char kUsage[] = "usage: trainingdb OUTFOLDER [ECO-TABLE.tsv...]\n";
    ToolCommandLine line;
    // A returned value is the exit code and ends the program here; otherwise the operands are in
    // `line`.
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "trainingdb", kUsage, {}, line)) return *end;
    const std::vector<const char*>& words = line.operands;
    if (words.empty()) return PrintUsage(kUsage);
    try {
        const std::string folder = words[0];
        std::vector<CGame> tactics, endgames;
        // Both sets are built before either is written, so a content error in one of them leaves
        // both files as they were.
        for (const TacticsProblem& problem : TacticsProblems())
            tactics.push_back(BuildTacticsGame(problem));
        for (const EndgamePosition& position : EndgamePositions())
            endgames.push_back(BuildEndgameGame(position));
        WritePgnFile(folder + "/Tactics.pgn", tactics);
        WritePgnFile(folder + "/Endgames.pgn", endgames);

        // The table views point into the mapped files, so `files` has to live until the openings
        // are built. Each file sits behind a pointer and keeps its address when the vector grows.
        std::vector<std::unique_ptr<CMappedFile>> files;
        std::vector<std::string_view> tables;
        for (size_t i = 1; i < words.size(); ++i) {
            auto& file = files.emplace_back(std::make_unique<CMappedFile>());
            if (int error = 0; !file->Open(Utf8ToWide(words[i]), &error)) {
                // The tactics and endgame files are already written at this point; only the
                // openings are missing after this error.
                std::fprintf(stderr, "trainingdb: %s\n", DescribeFileError(words[i], error).c_str());
                return 1;
            }
            tables.emplace_back(reinterpret_cast<const char*>(file->Data()), file->Size());
        }
        size_t openings = 0;
        // Without tables no Openings.pgn is written, and the count printed is 0.
        if (!tables.empty()) {
            const std::vector<CGame> games = BuildOpeningGames(tables);
            WritePgnFile(folder + "/Openings.pgn", games);
            openings = games.size();
        }
        std::printf("trainingdb: tactics %zu, endgames %zu, openings %zu\n", tactics.size(), endgames.size(), openings);
        return 0;
    } catch (const std::exception& error) {
        // Content errors and write errors both derive from std::exception and end here with exit
        // code 1; their text already names the entry or path.
        std::fprintf(stderr, "trainingdb: %s\n", error.what());
        return 1;
    }
}
