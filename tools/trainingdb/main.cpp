// trainingdb OUTFOLDER [ECO-TABLE.tsv...]: writes the training databases the
// program ships into OUTFOLDER: Tactics.pgn (mate problems with their
// training questions, each solution proved by a mate search), Endgames.pgn
// (endgame start positions) and, from the ECO tables when given,
// Openings.pgn (the openings' main lines grouped by opening).

#include "platform/MappedFile.h"
#include "platform/Utf8.h"
#include "tools/trainingdb/TrainingGames.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using namespace talvorn;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: trainingdb OUTFOLDER [ECO-TABLE.tsv...]\n");
        return 2;
    }
    try {
        const std::string folder = argv[1];
        std::vector<CGame> tactics, endgames;
        for (const TacticsProblem& problem : TacticsProblems())
            tactics.push_back(BuildTacticsGame(problem));
        for (const EndgamePosition& position : EndgamePositions())
            endgames.push_back(BuildEndgameGame(position));
        WritePgnFile(folder + "/Tactics.pgn", tactics);
        WritePgnFile(folder + "/Endgames.pgn", endgames);

        std::vector<std::unique_ptr<CMappedFile>> files;
        std::vector<std::string_view> tables;
        for (int i = 2; i < argc; ++i) {
            auto& file = files.emplace_back(std::make_unique<CMappedFile>());
            if (!file->Open(Utf8ToWide(argv[i]))) {
                std::fprintf(stderr, "trainingdb: %s: cannot be read\n", argv[i]);
                return 1;
            }
            tables.emplace_back(reinterpret_cast<const char*>(file->Data()), file->Size());
        }
        size_t openings = 0;
        if (!tables.empty()) {
            const std::vector<CGame> games = BuildOpeningGames(tables);
            WritePgnFile(folder + "/Openings.pgn", games);
            openings = games.size();
        }
        std::printf("trainingdb: tactics %zu, endgames %zu, openings %zu\n", tactics.size(), endgames.size(), openings);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "trainingdb: %s\n", error.what());
        return 1;
    }
}
