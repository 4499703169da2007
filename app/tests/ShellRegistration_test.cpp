/*
 * Checks how the program makes itself known to a Linux desktop: the MIME package with its own file
 * types, the desktop entry, the icon and the compiled MIME database. Some tests look only at the
 * generated texts; the others register into a fresh temporary folder, often several times in a
 * row, and read from the returned flags which parts that call wrote. Such a folder is removed at
 * the end of its test. What the entry claims is compared with what the program opens.
 */
#include "app/ShellRegistration.h"

#include "app/OpenedFileKind.h"
#include "databases/FileFormats.h"
#include "platform/Utf8.h"
#include "widgets/OwnFileTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdlib.h>

using namespace talvorn;

namespace {

// Test runs at once (two checkouts, two build folders) each get their own folder.
std::filesystem::path MakeUniqueFolder(const char* prefix)
{
    // mkdtemp puts the real name in place of the six X in the string itself, so the pattern has to
    // be a writable string, and what is returned afterwards is the folder that was created.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp: " << pattern;
    return pattern;
}

TEST(ShellRegistration, DeclaresOnlyOwnTypesAndWritesOnlyWhenChanged)
{
    const std::string xml = MakeMimeInfoXml();
    EXPECT_NE(xml.find("*.tbk"), std::string::npos);
    EXPECT_EQ(xml.find("x-chess-pgn"), std::string::npos); // other programs' types stay theirs
    EXPECT_EQ(xml.find("*.pgn"), std::string::npos);
    EXPECT_EQ(xml.find("*.bin"), std::string::npos);
    // A path with a space and quotes: the entry puts the whole path in quotes and a backslash
    // before each inner quote, while %f stays outside them. With false as the second argument no
    // Icon line appears.
    const std::string entry = MakeDesktopEntry("/opt/my \"chess\"/talvorn", false);
    EXPECT_NE(entry.find("application/x-chess-pgn;"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/my \\\"chess\\\"/talvorn\" %f"), std::string::npos);
    EXPECT_EQ(entry.find("Icon="), std::string::npos);

    const std::filesystem::path folder = MakeUniqueFolder("talvorn-shell-registration");
    // The first call finds an empty folder and writes both files, the second finds the same
    // contents and writes neither. A changed program path touches the entry alone, since the MIME
    // package is made without any path.
    const auto first = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", "");
    EXPECT_TRUE(first.m_mimeWritten && first.m_desktopWritten);
    EXPECT_TRUE(std::filesystem::exists(folder / "applications/talvorn.desktop"));
    const auto again = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", "");
    EXPECT_FALSE(again.m_mimeWritten || again.m_desktopWritten);
    const auto moved = RegisterShellFileTypes(folder.string(), "/usr/games/talvorn", "");
    EXPECT_FALSE(moved.m_mimeWritten);
    EXPECT_TRUE(moved.m_desktopWritten);
    std::filesystem::remove_all(folder);
}

TEST(ShellRegistration, TheIconGoesWithTheEntry)
{
    const std::filesystem::path folder = MakeUniqueFolder("talvorn-shell-registration-icon");
    // The hex escape ends at P, which is no hex digit, so the picture starts with the single byte
    // 0x89. That byte is not plain text, which makes the comparison below one of raw bytes.
    const std::string picture = "\x89PNG picture";
    const auto first = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", picture);
    EXPECT_TRUE(first.m_iconWritten && first.m_desktopWritten);
    std::ifstream icon(folder / kDesktopIconPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(icon), {}), picture);
    std::ifstream entry(folder / "applications/talvorn.desktop");
    const std::string text(std::istreambuf_iterator<char>(entry), {});
    // The line breaks on both sides make this match the whole line: the icon is given by bare
    // name, with neither folder nor extension.
    EXPECT_NE(text.find("\nIcon=talvorn\n"), std::string::npos) << text;
    EXPECT_FALSE(RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", picture).m_iconWritten);
    std::filesystem::remove_all(folder);
}

// The entry claims exactly what `talvorn FILE` opens: every extension of a
// claimed type opens, every other extension of the program's own types is
// refused with a message (and so not claimed).
TEST(ShellRegistration, TheEntryClaimsExactlyWhatTheProgramOpens)
{
    // Registration takes no object, so it changes state that outlives this test; ClearFileFormats
    // at the end takes it back.
    RegisterFileFormats();
    const std::vector<std::string> claimed = ClaimedFileExtensions();
    for (const char* expected : {"pgn", "pgi", "krh", "krv", "krz", "krhtm", "wma", "nut"})
        EXPECT_NE(std::find(claimed.begin(), claimed.end(), expected), claimed.end()) << expected;
    for (const std::string& extension : claimed)
        EXPECT_NE(GetOpenedFileKind(Utf8ToWide("/files/x." + extension)), OpenedFileKind::None) << extension;
    const std::string entry = MakeDesktopEntry("/opt/talvorn/talvorn", false);
    const std::string xml = MakeMimeInfoXml();
    for (const COwnFileType& type : GetOwnFileTypes()) {
        // The semicolon keeps a type from matching as the beginning of a longer type name. The
        // opened flag has to agree with the entry here and with each single extension below.
        EXPECT_EQ(entry.find(std::string(type.mime) + ";") != std::string::npos, type.opened) << type.mime;
        EXPECT_TRUE(std::string(type.comment).starts_with("Talvorn ")) << type.comment;
        for (const char* extension : type.extensions) {
            const bool opens =
                GetOpenedFileKind(Utf8ToWide(std::string("/files/x.") + extension)) != OpenedFileKind::None;
            EXPECT_EQ(opens, type.opened) << extension;
        }
    }
    // Every comment the desktop shows names the program.
    const std::regex comment("<comment>([^<]*)</comment>");
    // Without the count the loop would also pass if the expression matched nothing; the total asks
    // for one comment per own type.
    int comments = 0;
    for (std::sregex_iterator it(xml.begin(), xml.end(), comment), end; it != end; ++it, ++comments)
        EXPECT_TRUE((*it)[1].str().starts_with("Talvorn ")) << (*it)[1].str();
    EXPECT_EQ(comments, static_cast<int>(GetOwnFileTypes().size()));
    ClearFileFormats();
}

// A first start ended between writing the MIME package and compiling the
// user's MIME database leaves the package unchanged: a later start compiles
// the database when it does not list the types.
TEST(ShellRegistration, CompilesTheMimeDatabaseWhileItDoesNotKnowTheTypes)
{
    const std::filesystem::path folder = MakeUniqueFolder("talvorn-shell-mime");
    EXPECT_TRUE(RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", "").m_mimeDatabaseUpdated);
    // Taking away the compiled list gives the state of a start that ended too early: the package
    // is there and unchanged, the database does not know the types.
    std::filesystem::remove(folder / "mime/types");
    const auto killed = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", "");
    EXPECT_FALSE(killed.m_mimeWritten);
    EXPECT_TRUE(killed.m_mimeDatabaseUpdated);
    // Lists the first count types, one a line. Opening the stream empties the file, so each call
    // replaces the earlier list.
    const auto writeTypes = [&](size_t count) {
        std::ofstream types(folder / "mime/types");
        for (size_t i = 0; i < count; ++i)
            types << GetOwnFileTypes()[i].mime << "\n";
    };
    writeTypes(GetOwnFileTypes().size());
    EXPECT_TRUE(MimeDatabaseKnowsOwnTypes((folder / "mime").string()));
    EXPECT_FALSE(RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", "").m_mimeDatabaseUpdated);
    // A single type missing from the list is enough to have the database compiled again.
    writeTypes(GetOwnFileTypes().size() - 1);
    EXPECT_FALSE(MimeDatabaseKnowsOwnTypes((folder / "mime").string()));
    EXPECT_TRUE(RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", "").m_mimeDatabaseUpdated);
    std::filesystem::remove_all(folder);
}

} // namespace
