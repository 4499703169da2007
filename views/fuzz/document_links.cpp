// Splits arbitrary link texts (UTF-8) into numbers and a path, parses them as
// "fen:" image sources, and hands them to the viewer's model as tapped links
// with a window and frame that only count. Nothing may crash; a link taken
// by the model reaches the frame, the browser or a navigation at most once.

#include "core/util/CodePage.h"
#include "views/documents/ChessTextModel.h"
#include "views/documents/FenImageSource.h"

#include <cstdint>
#include <cstdlib>

using namespace talvorn;

namespace {

class CCounter : public IChessTextFrame, public IChessTextView {
public:
    void PlayMedia(const std::wstring&) override { ++m_calls; }
    void NewGameFromFen(const std::wstring&) override { ++m_calls; }
    void OpenFileLater(const std::wstring&) override { ++m_calls; }
    CGameDatabase* GetCurrentDatabase() override { return nullptr; }
    void LoadDatabaseGame(int, int, const std::wstring&) override { ++m_calls; }
    void NavigateTo(const std::wstring&) override { ++m_calls; }
    void EndViewer() override { }
    void OpenInBrowser(const std::wstring&) override { ++m_calls; }
    std::wstring RenderText(CGameDatabase*, const std::wstring&, int) override { return L"/cache/tmp.krhtm"; }
    void ReportLinkProblem(const std::wstring&) override { ++m_calls; }
    int m_calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring link =
        CodePageToWide(std::string_view(reinterpret_cast<const char*>(data), size), kCodePageUtf8);
    CLinkTarget target;
    if (SplitLinkObject(link, target) && target.m_path.empty()) std::abort();
    CFenImageSource source;
    if (ParseFenImageSource(link, source) && source.m_fen.empty()) std::abort();
    CCounter counter;
    CChessTextModel model(counter, counter, L"file:///prog/HTML/default.krhtm");
    model.OnDocumentComplete(L"file:///docs/a%20b/doc.krhtm");
    model.HandleLink(link);
    if (counter.m_calls > 1) std::abort();
    return 0;
}
