// Cuts the input into the files of a native database family (header, name
// files, team index, game data, annotations, cross index, booster, position
// index, game index), opens the family, reads every game, searches by name,
// tournament and position, reads and finds its text records, and appends a
// game and a text.

#include "databases/HeaderSearchMask.h"
#include "core/fuzz/FuzzScratchFolder.h"
#include "databases/native/NativeGameDatabase.h"
#include "core/util/ExceptionEx.h"
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace talvorn;

const char* const kExtensions[] = {"krh", "krp", "krt", "kre", "krs", "krc", "krj", "krg",
                                   "kra", "cit", "cib", "krb", "rb0", "rb1", "rb2", "krgi"};

const std::filesystem::path& Folder()
{
    static const fuzz::CFuzzScratchFolder folder("native_family_fuzz_");
    return folder.Path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t count = std::size(kExtensions);
    if (size < count * 2) return 0;
    // Two bytes per file give its length; the rest are the files' bytes.
    size_t offset = count * 2;
    for (size_t i = 0; i < count; ++i) {
        const size_t wanted = static_cast<size_t>(data[2 * i]) << 8 | data[2 * i + 1];
        const size_t length = std::min(wanted, size - offset);
        std::ofstream file(Folder() / (std::string("f.") + kExtensions[i]), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + offset), static_cast<std::streamsize>(length));
        offset += length;
    }
    try {
        CNativeGameDatabase database;
        database.Open((Folder() / "f.krh").wstring(), false, false);
        for (int i = 0; i < std::min(database.GetGameCount(), 50); ++i) {
            try {
                if (database.IsTextRecord(i)) {
                    std::wstring title;
                    database.GetTextTitle(title, i);
                    CDatabaseText text;
                    database.ReadText(text, i);
                    continue;
                }
                CGame game;
                database.ReadGame(game, i);
            } catch (const CInvalidArgException&) {
                // a text record or a game too damaged to read
            } catch (const CFileException&) {
            } catch (const CKRGException&) { // a text of the older format
            }
        }
        CHeaderSearchMask text;
        text.m_white = L"a";
        database.FindText(text);
        CHeaderSearchMask mask;
        mask.m_white = L"a";
        mask.m_ignoreColours = true;
        mask.m_ecoFrom = L"B00";
        database.Search(mask);
        mask.Reset();
        mask.SetEvent(L"o");
        mask.m_eventDate = 2000;
        database.Search(mask);
        mask.Reset();
        mask.m_positionSearch = true;
        database.Search(mask);
        mask.m_position = CPosition(L"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
        database.Search(mask);
        CGame game;
        database.AppendGame(game);
        CDatabaseText added;
        added.m_title = L"t";
        added.m_document = {'<', 'p', '>'};
        database.AppendText(added);
    } catch (const CFileException&) {
        // A damaged family is reported.
    } catch (const CInvalidArgException&) {
    } catch (const CExceptionEx&) { }
    return 0;
}
