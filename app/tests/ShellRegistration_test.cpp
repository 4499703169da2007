#include "app/ShellRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace talvorn;

namespace {

TEST(ShellRegistration, DeclaresOnlyOwnTypesAndWritesOnlyWhenChanged)
{
    const std::string xml = MakeMimeInfoXml();
    EXPECT_NE(xml.find("*.tbk"), std::string::npos);
    EXPECT_EQ(xml.find("x-chess-pgn"), std::string::npos); // other programs' types stay theirs
    EXPECT_EQ(xml.find("*.pgn"), std::string::npos);
    EXPECT_EQ(xml.find("*.bin"), std::string::npos);
    const std::string entry = MakeDesktopEntry("/opt/my \"chess\"/talvorn");
    EXPECT_NE(entry.find("application/x-chess-pgn;"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/my \\\"chess\\\"/talvorn\" %f"), std::string::npos);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "talvorn-shell-registration";
    std::filesystem::remove_all(folder);
    const auto first = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn");
    EXPECT_TRUE(first.m_mimeWritten && first.m_desktopWritten);
    EXPECT_TRUE(std::filesystem::exists(folder / "applications/talvorn.desktop"));
    const auto again = RegisterShellFileTypes(folder.string(), "/opt/talvorn/talvorn");
    EXPECT_FALSE(again.m_mimeWritten || again.m_desktopWritten);
    const auto moved = RegisterShellFileTypes(folder.string(), "/usr/games/talvorn");
    EXPECT_FALSE(moved.m_mimeWritten);
    EXPECT_TRUE(moved.m_desktopWritten);
    std::filesystem::remove_all(folder);
}

} // namespace
