// Rewrites arbitrary bytes as a stored chess document against a database
// whose searches answer by the masks' contents. The output must be one html
// pair around the rewritten tokens.

#include "databases/HeaderSearchMask.h"
#include "databases/testing/StubGameDatabase.h"
#include "platform/MemFile.h"
#include "views/documents/HtmlRewriter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace talvorn;

namespace {

class CFuzzDatabase : public talvorn::testing::CStubGameDatabase {
public:
    int GetGameCount() override { return 3; }
    std::unique_ptr<CGameIndexList> Search(const CHeaderSearchMask& mask) override { return Answer(mask); }
    std::unique_ptr<CGameIndexList> FindText(const CHeaderSearchMask& mask) override { return Answer(mask); }
    std::wstring GetPath() override { return L"/nonexistent/fuzz/games.krh"; }

private:
    // Some masks find games, some an empty list, some no list at all.
    static std::unique_ptr<CGameIndexList> Answer(const CHeaderSearchMask& mask)
    {
        switch (mask.m_white.size() % 3) {
        case 0: return nullptr;
        case 1: return std::make_unique<CGameNumberArray>();
        default: return std::make_unique<CGameNumberArray>(std::vector<int32_t>{mask.m_eventDate, 1});
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDatabaseText text;
    text.m_document.assign(data, data + size);
    CMemFile output;
    CFuzzDatabase database;
    RenderHtmlDocument(text, 0, output, database);
    const std::vector<unsigned char>& bytes = output.Bytes();
    if (bytes.size() < 13 || std::memcmp(bytes.data(), "<html>", 6) != 0 ||
        std::memcmp(bytes.data() + bytes.size() - 7, "</html>", 7) != 0)
        std::abort();
    return 0;
}
