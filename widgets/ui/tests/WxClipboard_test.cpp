#include "widgets/ui/WxClipboard.h"
#include "widgets/ui/ClipboardWatch.h"

#include "core/chess/Game.h"
#include "platform/ui/testing/GuiTest.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/evtloop.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace talvorn;
namespace fs = std::filesystem;
using talvorn::testing::PumpUntil;

namespace {

// The other program on the display: this test executable started again with
// TALVORN_CLIPBOARD_PEER set. It writes the clipboard's plain text to
// <dir>/read.txt, then puts $TALVORN_CLIPBOARD_TEXT on the clipboard as 8-bit
// text only, says so in <dir>/ready and serves it until <dir>/done appears.
// One process for both: each start costs seconds under the sanitizers.
TEST(WxClipboardPeer, ActsAsTheOtherProgram)
{
    if (std::getenv("TALVORN_CLIPBOARD_PEER") == nullptr)
        GTEST_SKIP() << "runs only as the second process of the clipboard test";
    TALVORN_REQUIRE_GUI();
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    const fs::path dir = std::getenv("TALVORN_CLIPBOARD_DIR");
    const std::string text = std::getenv("TALVORN_CLIPBOARD_TEXT") ? std::getenv("TALVORN_CLIPBOARD_TEXT") : "";
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        wxTextDataObject data;
        std::string read = "(none)";
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
            read = data.GetText().utf8_string();
        std::ofstream(dir / "read.txt") << read;
        auto* ansi = new wxCustomDataObject(wxDataFormat(wxString("STRING")));
        ansi->SetData(text.size(), text.data());
        wxTheClipboard->SetData(ansi);
    }
    std::ofstream(dir / "ready") << "1";
    PumpUntil([&] { return fs::exists(dir / "done"); }, std::chrono::milliseconds(20000));
}

class WxClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TALVORN_REQUIRE_GUI();
        if (std::getenv("TALVORN_CLIPBOARD_PEER") != nullptr) GTEST_SKIP() << "the peer runs only its own test";
        // Selection requests of the other process are answered from the
        // toolkit's events, which an active loop lets the pump dispatch.
        m_loop = std::make_unique<wxEventLoop>();
        m_active = std::make_unique<wxEventLoopActivator>(m_loop.get());
        m_dir = fs::temp_directory_path() / ("talvorn-clipboard-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_watch = std::make_unique<CClipboardWatch>();
    }
    void TearDown() override
    {
        m_watch.reset();
        m_active.reset();
        m_loop.reset();
        fs::remove_all(m_dir);
    }

    pid_t StartPeer(const std::string& text)
    {
        fs::remove(m_dir / "ready");
        fs::remove(m_dir / "done");
        std::vector<std::string> variables{"TALVORN_CLIPBOARD_PEER=1", "TALVORN_CLIPBOARD_DIR=" + m_dir.string(),
                                           "TALVORN_CLIPBOARD_TEXT=" + text};
        for (char** entry = environ; *entry != nullptr; ++entry)
            variables.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=WxClipboardPeer.*";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        return pid;
    }
    // Serves this process's clipboard while the peer runs.
    bool WaitForPeer(pid_t pid)
    {
        int status = 0;
        const bool ended =
            PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::milliseconds(20000));
        if (!ended) ::kill(pid, SIGKILL), waitpid(pid, &status, 0);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    std::unique_ptr<wxEventLoop> m_loop;
    std::unique_ptr<wxEventLoopActivator> m_active;
    fs::path m_dir;
    // The text a paste of the program's clipboard gets, once it came.
    std::optional<CPastedText> FetchText(const std::wstring& privateFormat)
    {
        std::optional<CPastedText> pasted;
        m_watch->Snapshot().FetchText(privateFormat, [&](CPastedText text) { pasted = std::move(text); });
        PumpUntil([&] { return pasted.has_value(); }, std::chrono::milliseconds(20000));
        return pasted;
    }
    CWxClipboard m_clipboard;
    std::unique_ptr<CClipboardWatch> m_watch;
};

TEST_F(WxClipboardTest, AnotherProgramSeesTheCopyAndItsEightBitTextPastes)
{
    const std::wstring fen = L"8/8/8/8/8/8/8/K6k w - - 0 1";
    CPosition position;
    ASSERT_TRUE(position.ReadFEN(fen));
    ASSERT_TRUE(CopyPositionToClipboard(m_clipboard, position));
    EXPECT_TRUE(m_clipboard.IsFormatAvailable(kPositionTextFormat));
    EXPECT_EQ(m_clipboard.GetUnicodeText(), fen);

    // The program's clipboard follows without being asked, by the formats'
    // names alone.
    CClipboardSnapshot& program = m_watch->Snapshot();
    ASSERT_TRUE(PumpUntil([&] { return program.Offers(kPositionTextFormat); }, std::chrono::milliseconds(20000)));

    const pid_t peer = StartPeer("[White \"Anders\xe9n\"]\n\n1. e4 *\n");
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(m_dir / "ready"); }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(PumpUntil([&] { return program.Offers(kAnsiTextTarget); }, std::chrono::milliseconds(20000)));
    EXPECT_FALSE(program.Offers(kPositionTextFormat));
    EXPECT_FALSE(program.Offers(kUtf8TextTarget));
    std::ifstream in(m_dir / "read.txt");
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, "8/8/8/8/8/8/8/K6k w - - 0 1"); // plain text there

    // A paste fetches the text, answered from the event loop.
    const std::optional<CPastedText> pasted = FetchText(kGameTextFormat);
    ASSERT_TRUE(pasted && pasted->m_text);
    CGame game;
    std::wstring note;
    EXPECT_TRUE(ReadPastedGame(*pasted->m_text, game, note));
    EXPECT_EQ(game.GetHeader().m_white, L"Anders\u00e9n"); // code page 1252

    EXPECT_FALSE(m_clipboard.IsFormatAvailable(kPositionTextFormat));
    EXPECT_FALSE(m_clipboard.GetUnicodeText().has_value());
    EXPECT_FALSE(CanPastePosition(m_clipboard)); // a game's text is no position
    EXPECT_TRUE(CanPasteGame(m_clipboard));
    std::ofstream(m_dir / "done") << "1";
    EXPECT_TRUE(WaitForPeer(peer));
}

// xclip answers a request for any format with its text: the program's
// clipboard notes only what the owner lists, so the text is no position of
// the program's own format. A text longer than a game is refused when pasted.
TEST_F(WxClipboardTest, AProgramThatAnswersEveryFormatOffersOnlyItsText)
{
    if (std::system("command -v xclip > /dev/null") != 0) GTEST_SKIP() << "xclip is not installed";
    CClipboardSnapshot& program = m_watch->Snapshot();
    // xclip stays to serve the clipboard until another program takes it: its
    // output goes nowhere, so it never holds the test's.
    ASSERT_EQ(std::system("printf 'not a position' | xclip -selection clipboard >/dev/null 2>&1"), 0);
    ASSERT_TRUE(PumpUntil([&] { return program.Offers(kUtf8TextTarget); }, std::chrono::milliseconds(20000)));
    EXPECT_FALSE(program.Offers(kPositionTextFormat));
    EXPECT_FALSE(program.Offers(kGameTextFormat));
    EXPECT_EQ(FetchText(kPositionTextFormat)->m_text, L"not a position");

    const fs::path large = m_dir / "large.pgn";
    std::ofstream(large) << std::string(kLongestPastedText + 1, ' ');
    const std::string offer = "xclip -selection clipboard -t UTF8_STRING -i " + large.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(offer.c_str()), 0);
    // Until xclip holds the clipboard again, a paste reads nothing or the
    // short text.
    std::optional<CPastedText> pasted;
    EXPECT_TRUE(PumpUntil(
        [&] {
            pasted = FetchText(kGameTextFormat);
            return pasted && !pasted->m_refusal.empty();
        },
        std::chrono::milliseconds(20000)));
    EXPECT_FALSE(pasted->m_text);
    EXPECT_EQ(pasted->m_refusal, PastedTextTooLongMessage(kLongestPastedText + 1));
    EXPECT_EQ(std::system("xclip -selection clipboard -i /dev/null >/dev/null 2>&1"), 0);
}

} // namespace
