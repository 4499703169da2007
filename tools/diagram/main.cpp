// diagram "<FEN>" SIZE OUT.png [--flip] [--board N|-1] [--pieces N]
//         [--arrows e2e4,g8f6:red] [--squares e4:red,d5:00FF00]
// Draws the position with the program's board pictures and prints the square
// size used (the largest the textures carry that is not above SIZE).
#include "core/chess/Position.h"
#include "platform/ui/ColorRef.h"
#include "platform/ui/LeakSuppressions.h"
#include "platform/ui/ResourcesWx.h"
#include "platform/ui/WxPlatform.h"
#include "tools/diagram/DiagramOptions.h"
#include "tools/tool-arguments/ToolArguments.h"
#include "tools/tool-arguments/ToolOutput.h"
#include "views/board/ui/BmpManager.h"
#include "views/board/ui/BoardRender.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace talvorn::diagram {
namespace {

constexpr const char* kUsage =
    "usage: diagram \"<FEN>\" SIZE OUT.png [--flip] [--board N|-1] [--pieces N] [--arrows e2e4,g8f6:red] "
    "[--squares e4:red]\n";

// Returns the exit code of the program: 2 when the options or the FEN ask for something that does
// not exist, 1 when a picture cannot be had or written, 0 on success.
int Run(const CDiagramOptions& options)
{
    CPosition position;
    if (!position.ReadFEN(options.m_fen)) {
        std::fprintf(stderr, "diagram: not a valid FEN position\n");
        return 2;
    }
    CBmpManager manager;
    const int boardIndex = options.m_board.value_or(0);
    // The signed cast matters: against an unsigned count, -1 for the plain board would turn into a
    // huge number and be refused.
    if (boardIndex >= static_cast<int>(manager.m_boards.size())) {
        std::fprintf(stderr, "diagram: there are %zu board textures (use -1 for the plain board)\n",
                     manager.m_boards.size());
        return 2;
    }
    if (options.m_pieces >= static_cast<int>(manager.m_pieces.size())) {
        std::fprintf(stderr, "diagram: there are %zu piece sets\n", manager.m_pieces.size());
        return 2;
    }
    int size = options.m_size;
    // size goes in as the size asked for and comes back as the size found, so the message below
    // prints options.m_size instead.
    PictureHandle board = boardIndex < 0
        ? manager.AcquirePlainBoard(size)
        : manager.AcquireTexture(manager.m_boards[static_cast<size_t>(boardIndex)].m_sizes, size);
    if (!board) {
        std::fprintf(stderr, "diagram: no board picture is as small as %d pixels a square\n", options.m_size);
        return 1;
    }
    // The pieces are asked for at the board's size, not the user's, and through a separate
    // variable, so that the search for them cannot change the square size.
    int pieceSize = size;
    PictureHandle pieces =
        manager.AcquireTexture(manager.m_pieces[static_cast<size_t>(options.m_pieces)].m_sizes, pieceSize);
    uint8_t men[64];
    for (int square = 0; square < 64; ++square)
        men[square] = static_cast<uint8_t>(position.GetPiece(square));
    const CBoardArrows arrows{options.m_arrowMoves.data(), options.m_arrowColours.data(),
                              static_cast<int>(options.m_arrowColours.size())};
    // Eight squares a side: a square size of 40 gives a picture of 320 by 320.
    wxBitmap bitmap(8 * size, 8 * size, 24);
    {
        // The block ends the life of dc before the bitmap is converted: wx wants a bitmap
        // deselected from its memory DC before it is used elsewhere.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        DrawBoard(dc, men, options.m_flipped, size, options.m_squares, arrows, pieces, board);
    }
    manager.ReleaseTexture(pieces);
    manager.ReleaseTexture(board);
    if (!bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(options.m_output), wxBITMAP_TYPE_PNG)) {
        std::fprintf(stderr, "diagram: cannot write %s\n", options.m_output.c_str());
        return 1;
    }
    std::printf("square size: %d\n", size);
    return 0;
}

} // namespace
} // namespace talvorn::diagram

// LeakSanitizer looks this function up by its exact name, hence the C linkage.
extern "C" const char* __lsan_default_suppressions() { return talvorn::kDisplayLibraryLeaks; }

int main(int argc, char** argv)
{
    using namespace talvorn::diagram;
    talvorn::CheckStandardOutputAtExit("diagram");
    if (const std::optional<int> end = talvorn::AnswerHelpOrUnknownOption(
            argc, argv, "diagram", kUsage,
            {{"--flip"}, {"--board", true}, {"--pieces", true}, {"--arrows", true}, {"--squares", true}}))
        return *end;
    std::string error;
    // Arguments are checked before wx starts, so a mistake in them is reported even without a
    // display.
    const auto options = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "diagram: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // wx sees only the program name: the arguments are ours.
    int wxArgc = 1;
    // wxEntryStart uses an application object that is already set, and wxEntryCleanup deletes it,
    // so there is no delete here.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "diagram: needs a display (DISPLAY unset?); run under Xvfb\n");
        return 1;
    }
    talvorn::InstallWxScreenQuery();
    talvorn::EnsureImageHandlers();
    // Run holds its bitmaps and manager as locals, so they are gone before wxEntryCleanup takes
    // the toolkit down.
    const int result = Run(*options);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
