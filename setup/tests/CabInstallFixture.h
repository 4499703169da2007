#pragma once
// The fixture of the CAB installer's tests: a program folder with the
// resource libraries and a picture in three resolutions, packed by mkcab and
// installed by cabinstall at 128 dpi.

#include "setup/tests/SetupTestSupport.h"

#include <map>
#include <optional>

namespace talvorn::testing {

inline constexpr const char* kResolutions[] = {"096", "128", "192"};

class CabInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(BuiltProgram("bin/mkcab")))
            GTEST_SKIP() << "bin/mkcab is not built: the build was configured without the tools";
    }

    // A program folder with the resource libraries and a picture in three
    // resolutions, the setup library and (unless left out) the probe.
    void MakeProgramFolder(bool withProbe)
    {
        CopyInto(SetupProgram("libSetup.so"), m_program / "Setup/libSetup.so");
        if (withProbe) CopyInto(SetupProgram("setup"), m_program / "Setup/setup");
        for (const std::string dpi : kResolutions) {
            CopyInto(BuiltProgram("lib/libParvelle." + dpi + ".so"), m_program / ("libParvelle." + dpi + ".so"));
            CopyInto(BuiltProgram("lib/libZNTextures." + dpi + ".so"), m_program / ("libZNTextures." + dpi + ".so"));
            WriteTextFile(m_program / ("ZN4." + dpi + ".png"), "picture " + dpi);
        }
        CopyInto(FakeProgram(), m_program / "talvorn");
        WriteTextFile(m_program / "registry.txt",
                      "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\n"
                      "\"Default\"=\"Quendra 13\"\n");
    }

    // Packs the program folder; without a games folder the shortcut goes to
    // the user's applications folder.
    CProcessResult Pack(const std::optional<std::string>& gamesFolder, const fs::path& cab)
    {
        std::vector<std::string> arguments{m_program.string(), cab.string()};
        if (gamesFolder) arguments.insert(arguments.end(), {"--games-folder", *gamesFolder});
        return RunProgram(BuiltProgram("bin/mkcab"), arguments);
    }
    CProcessResult Pack(const std::string& gamesFolder) { return Pack(gamesFolder, m_cab); }

    static std::vector<std::string> InstallArguments(std::vector<std::string> options, const fs::path& folder,
                                                     const fs::path& cab)
    {
        options.insert(options.end(), {"--target", folder.string(), cab.string()});
        return options;
    }

    CProcessResult Install(std::vector<std::string> options = {}, const fs::path& cab = {})
    {
        CEnvironment screen{{"TALVORN_SCREEN", "240x320@128"}};
        return RunProgram(SetupProgram("cabinstall"), InstallArguments(options, m_install, cab.empty() ? m_cab : cab));
    }

    // Every file below the folder with its contents.
    static std::map<std::string, std::string> Contents(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files[entry.path().lexically_relative(folder).string()] =
                entry.is_regular_file() ? ReadTextFile(entry.path()) : "<folder>";
        return files;
    }

    CTempFolder m_temp;
    fs::path m_program = m_temp / "program";
    fs::path m_install = m_temp / "installed";
    fs::path m_games = m_temp / "Games";
    fs::path m_cab = m_temp / "talvorn.cab";
};

} // namespace talvorn::testing
