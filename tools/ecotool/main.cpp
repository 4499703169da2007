// ecotool: classifies every game of a PGN file by the installed ECO table
// (ECO/eco.krcod, else ECO/eco.cod, in the program folder) the way the
// program's tracker does: per game "N<TAB>CODE<TAB>NAME" (N from 1; "-" and
// "(Unknown Opening)" when unclassified), then "games N, classified C".

#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "core/util/StringTable.h"
#include "core/util/TextUtilities.h"
#include "databases/eco/EcoNames.h"
#include "databases/eco/EcoTracker.h"
#include "platform/MappedFile.h"
#include "platform/RegularFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Utf8.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace talvorn;

namespace {

// Tag names match in either case. A FEN tag counts whatever its value, a SetUp tag only with the
// value 1, so a SetUp of 0 alone leaves the game open to classification.
bool StartsFromSetUp(const PgnGameTree& tree)
{
    for (const PgnTag& tag : tree.tags)
        if (EqualsNoCase(tag.name, L"FEN") || (EqualsNoCase(tag.name, L"SetUp") && tag.value == L"1")) return true;
    return false;
}

// The code of the game's main line, played until no later position can be
// found; 0 for none.
int ClassifyGame(const CECOClassifier& classifier, const PgnGameTree& tree)
{
    if (StartsFromSetUp(tree)) return 0;
    CEcoLineClassifier line(classifier);
    // Without a single resolved move the answer is 0, whatever code the classifier holds at the
    // start.
    bool moved = false;
    for (const PgnElement& element : tree.elements) {
        if (element.kind != PgnElement::kMove) continue;
        // Move text is read against the position reached so far, so each move must be played
        // before the next is resolved. A later move that does not resolve ends the walk, and the
        // code found up to there stands.
        const std::optional<ChessMove> move = ResolvePgnMove(element.move, line.GetPosition());
        if (!move) break;
        moved = true;
        if (!line.Play(*move)) break;
    }
    return moved ? line.GetCode() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    CheckStandardOutputAtExit("ecotool");
    constexpr char kUsage[] = "usage: ecotool FILE.pgn\n";
    ToolCommandLine line;
    if (const std::optional<int> end = ReadToolCommandLine(argc, argv, "ecotool", kUsage, {}, line)) return *end;
    if (line.operands.size() != 1) return PrintUsage(kUsage);
    const char* const path = line.operands[0];
    try {
        CECOClassifier classifier;
        const std::wstring table = OpenInstalledEcoClassifier(classifier, GetProgramFolder());
        // Checked before the PGN is opened: without a table the run ends with 1 instead of listing
        // games.
        if (!classifier.IsUsable()) {
            std::fprintf(stderr, "ecotool: no usable ECO table in %s/ECO\n", WideToUtf8(GetProgramFolder()).c_str());
            return 1;
        }
        CMappedFile file;
        if (int error = 0; !file.Open(Utf8ToWide(path), &error)) {
            std::fprintf(stderr, "ecotool: %s\n", DescribeFileError(path, error).c_str());
            return 1;
        }
        const std::string unknown = WideToUtf8(LoadResourceString(kStringUnknownOpening));
        int games = 0;
        int classified = 0;
        std::string out;
        // The text is a view of the mapped file, so file must stay open until this call returns.
        ReadPgnFileGameTrees(
            std::string_view(reinterpret_cast<const char*>(file.Data()), file.Size()), [&](PgnStreamGame&& game) {
                // A rejected game is still numbered and listed as unclassified, so N counts the
                // games handed over, not just the good ones.
                const int code = game.rejected ? 0 : ClassifyGame(classifier, game.tree);
                out += std::to_string(++games);
                if (code == 0) {
                    out += "\t-\t" + unknown + "\n";
                } else {
                    ++classified;
                    out += "\t" + WideToUtf8(FormatEcoCode(code)) + "\t" + WideToUtf8(GetEcoName(code)) + "\n";
                }
                // Output is gathered and written once it passes 65536 bytes, which keeps both
                // memory use and the number of writes low on large files.
                if (out.size() > (1 << 16)) {
                    std::fwrite(out.data(), 1, out.size(), stdout);
                    out.clear();
                }
            });
        // Writes what is left below that mark; it must come before the summary, which belongs
        // last.
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::printf("games %d, classified %d\n", games, classified);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ecotool: %s\n", error.what());
        return 1;
    }
}
