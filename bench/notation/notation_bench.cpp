// The notation's items and their layout for two long games: the longest of
// the masters' games (shared data folder) and a generated one of 300 moves
// with 100 comments and 50 variations. Text is measured at a fixed width per
// character, so the figures are those of the notation's own work (building
// the items, wrapping them into lines), not of the toolkit's text measure.

#include "core/chess/Game.h"
#include "core/chess/MoveEntryAction.h"
#include "core/chess/MoveTextFormatter.h"
#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnReader.h"
#include "core/util/StringTable.h"
#include "platform/Utf8.h"
#include "views/GameNotifier.h"
#include "views/NotationModel.h"
#include "views/testing/QuietTextItemHost.h"

#include <benchmark/benchmark.h>

#ifdef TALVORN_BENCH_PANGO
#include <pango/pangocairo.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {
namespace {

const std::string kMasters = TALVORN_SOURCE_DIR "/../shared/data/pgn/masters.pgn";

class CFixedMeasurer : public ITextMeasurer {
public:
    CTextMeasure Measure(std::wstring_view text, int maxWidth, std::vector<int>& positions) override
    {
        if (positions.size() < text.size()) positions.resize(text.size());
        CTextMeasure measure;
        for (size_t i = 0; i < text.size(); ++i) {
            positions[i] = static_cast<int>(i + 1) * 7;
            if (positions[i] <= maxWidth) measure.m_fit = static_cast<int>(i + 1);
        }
        measure.m_size = {static_cast<int>(text.size()) * 7, 15};
        return measure;
    }
};

// The longest main line of the masters' games, read once.
const PgnGameParts* LongestMastersGame()
{
    static std::unique_ptr<PgnGameParts> longest;
    static bool read = false;
    if (!read) {
        read = true;
        if (!std::filesystem::exists(kMasters)) return nullptr;
        const std::string bytes = ReadPgnFileBytes(kMasters);
        ReadPgnFileGameTrees(bytes, [&](PgnStreamGame&& game) {
            auto parts = std::make_unique<PgnGameParts>();
            BuildPgnGame(game.tree, *parts);
            if (!longest || parts->mainLine.GetSize() > longest->mainLine.GetSize()) longest = std::move(parts);
        });
    }
    return longest.get();
}

// 300 moves, a comment on every third move and a one-move variation on
// every sixth.
void Generate(CGame& game)
{
    game.SetNotifications(false);
    for (int ply = 0; ply < 600; ++ply) {
        std::vector<ChessMove> moves;
        CPosition position = game.GetCurrentPosition();
        position.GetLegalMoves(moves);
        if (moves.size() < 2) break;
        // A move after which the game goes on (the other side keeps two
        // moves at least), so the game reaches its length.
        ChessMove main = moves[(ply * 7) % moves.size()];
        for (size_t k = 0; k < moves.size(); ++k) {
            CPosition after = position;
            CMoveUndo undo;
            const ChessMove candidate = moves[(ply * 7 + k) % moves.size()];
            after.MakeMove(candidate, undo);
            std::vector<ChessMove> replies;
            after.GetLegalMoves(replies);
            if (replies.size() >= 2 && !after.IsInsufficientMaterial()) {
                main = candidate;
                break;
            }
        }
        game.EnterMove(main);
        if (ply % 12 == 6) {
            const ChessMove other = moves[(ply * 7 + 1) % moves.size()].from == main.from &&
                    moves[(ply * 7 + 1) % moves.size()].to == main.to
                ? moves[(ply * 7 + 2) % moves.size()]
                : moves[(ply * 7 + 1) % moves.size()];
            game.GoBack();
            game.EnterMoveWithAction(other, MoveEntryAction::NewVariation, 0);
            game.GoToNode(game.GetMainLine(), ply + 1);
        }
        if (ply % 6 == 0) {
            CAnnotationList list = game.GetCurrentMove().m_annotations;
            list.SetTextAfter(L"A comment of some length that wraps over a line or two of the notation pane.", 0);
            game.SetCurrentMoveAnnotations(list);
        }
    }
}

// The notation of a game with its window-free surroundings: a fixed-width
// measure, a host without a window and the game's notifier.
struct CNotationOfGame {
    explicit CNotationOfGame(CGame& game) : notifier(game, queue) { }
    // Lays the items out at the width and follows the game.
    void Show(int width)
    {
        model.Initialise(width, 400);
        model.SetGame(&notifier);
    }

    CFixedMeasurer measurer;
    CQuietTextItemHost host;
    CMessageQueue queue;
    CGameNotifier notifier;
    CNotationModel model{measurer, host, nullptr};
};

void RunRebuild(benchmark::State& state, CGame& game)
{
    RegisterNotationStrings();
    CNotationOfGame notation(game);
    CNotationModel& model = notation.model;
    model.SetLineGap(1);
    model.SetLeftMargin(2);
    notation.Show(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        model.Rebuild();
        benchmark::DoNotOptimize(model.GetDocumentHeight());
    }
    state.counters["items"] = model.GetItemCount();
    state.counters["plies"] = game.GetMainLine().GetSize();
    state.counters["lines"] = static_cast<double>(model.GetLines().size());
}

void BM_RebuildLongestMastersGame(benchmark::State& state)
{
    const PgnGameParts* parts = LongestMastersGame();
    if (!parts) {
        state.SkipWithError("masters.pgn is absent (../shared/data/pgn)");
        return;
    }
    CGame game;
    CMoveLine moves;
    moves.DeepCopy(parts->mainLine);
    game.ReplaceMoves(std::move(moves));
    RunRebuild(state, game);
}
BENCHMARK(BM_RebuildLongestMastersGame)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RebuildGeneratedGame(benchmark::State& state)
{
    CGame game;
    Generate(game);
    RunRebuild(state, game);
}
BENCHMARK(BM_RebuildGeneratedGame)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Layout alone: every item measured and wrapped anew (a width change).
void BM_LayoutGeneratedGame(benchmark::State& state)
{
    RegisterNotationStrings();
    CGame game;
    Generate(game);
    CNotationOfGame notation(game);
    notation.Show(300);
    CNotationModel& model = notation.model;
    for (auto _ : state) {
        model.ResetLayout();
        benchmark::DoNotOptimize(model.GetDocumentHeight());
    }
    state.counters["items"] = model.GetItemCount();
}
BENCHMARK(BM_LayoutGeneratedGame)->Unit(benchmark::kMicrosecond);

#ifdef TALVORN_BENCH_PANGO
// The generated game's item texts as one text: items that start a line
// after a line break, the others after a space.
std::string NotationText()
{
    RegisterNotationStrings();
    CGame game;
    Generate(game);
    CNotationOfGame notation(game);
    notation.Show(300);
    const CNotationModel& model = notation.model;
    std::wstring text;
    for (int i = 0; i < model.GetItemCount(); ++i) {
        const CTextItem& item = model.GetItem(i);
        if (i > 0) text += (item.m_flags & TextItemFlag::NewLine) != 0 ? L'\n' : L' ';
        text += item.m_text;
    }
    return WideToUtf8(text);
}

// Pango wrapping the same texts at the same width in DejaVu Sans 8: the
// measure of every glyph included, which the notation's figures leave out.
void BM_PangoWrapGeneratedGame(benchmark::State& state)
{
    const std::string text = NotationText();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cairo = cairo_create(surface);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 8");
    int lines = 0;
    for (auto _ : state) {
        // A new layout each time: Pango keeps a wrapped layout until its text or width changes.
        PangoLayout* layout = pango_cairo_create_layout(cairo);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, static_cast<int>(state.range(0)) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
        lines = pango_layout_get_line_count(layout);
        g_object_unref(layout);
    }
    state.counters["lines"] = lines;
    state.counters["bytes"] = static_cast<double>(text.size());
    pango_font_description_free(font);
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PangoWrapGeneratedGame)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
} // namespace talvorn

BENCHMARK_MAIN();
