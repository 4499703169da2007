#include "app/ShellRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace talvorn;

namespace {

TEST(ShellRegistration, DeclaresOnlyOwnTypesAndWritesOnlyWhenChanged)
{
    const std::string xml = MakeMimeInfoXml();
    EXPECT_NE(xml.find("*.tbk"), std::string::npos);
    EXPECT_EQ(xml.find("x-chess-pgn"), std::string::npos); // other programs' types stay theirs
    EXPECT_EQ(xml.find("*.pgn"), std::string::npos);
    EXPECT_EQ(xml.find("*.bin"), std::string::npos);
    const std::string entry = MakeDesktopEntry("/opt/my \"chess\"/talvorn", false);
    EXPECT_NE(entry.find("application/x-chess-pgn;"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/my \\\"chess\\\"/talvorn\" %f"), std::string::npos);
    EXPECT_EQ(entry.find("Icon="), std::string::npos);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvorn-shell-registration";
    std::filesystem::remove_all(folder);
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
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvorn-shell-registration-icon";
    std::filesystem::remove_all(folder);
    const std::string picture = "\x89PNG picture";
    const auto first = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", picture);
    EXPECT_TRUE(first.m_iconWritten && first.m_desktopWritten);
    std::ifstream icon(folder / kDesktopIconPath, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(icon), {}), picture);
    std::ifstream entry(folder / "applications/talvorn.desktop");
    const std::string text(std::istreambuf_iterator<char>(entry), {});
    EXPECT_NE(text.find("\nIcon=talvorn\n"), std::string::npos) << text;
    EXPECT_FALSE(RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn", picture).m_iconWritten);
    std::filesystem::remove_all(folder);
}

} // namespace
