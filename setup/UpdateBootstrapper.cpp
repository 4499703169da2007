/*
 * Takes an update through in a fixed order: parse the arguments, wait for the program to end,
 * verify the CAB and run the installer on it, then start the program again. A wrong command line
 * returns before anything is waited for or started. A failed or throwing installation changes only
 * whether the restarted program gets the update flag. The steps share no state; the result of the
 * installation is what links them.
 */
#include "setup/UpdateBootstrapper.h"

#include "setup/ChildProcess.h"
#include "setup/DetachedSignature.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

namespace talvorn {
namespace {

constexpr int kBadCommandLine = 255;

// The process id as the program writes it ("%X"): hexadecimal digits only.
std::optional<pid_t> ParseProcessId(const std::string& text)
{
    // Eight hex digits are at most 0xFFFFFFFF, so stoul cannot overflow; the character check keeps
    // out signs, spaces and "0x", which stoul would accept.
    if (text.empty() || text.size() > 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text, nullptr, 16);
    // A larger value would turn negative as a pid_t: "1A2B" gives 6699, "80000000" gives nothing.
    if (value == 0 || value > 0x7FFFFFFFul) return std::nullopt;
    return static_cast<pid_t>(value);
}

std::string Canonical(const std::string& path)
{
    // Makes two spellings of one executable compare equal; a path that cannot be resolved is
    // compared as it stands.
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

// Waits only for the program itself: a reused pid names another process.
void WaitForProgram(pid_t pid, const std::string& program)
{
    const std::string running = ProcessExecutable(pid);
    if (running.empty() || Canonical(running) != Canonical(program)) return;
    WaitForProcessEnd(pid);
}

int InstallUpdate(const std::string& cab, const std::string& setupFolder)
{
    std::string error;
    if (!VerifyFileSignature(setupFolder + "/" + kUpdateKeyName, cab, cab + kSignatureSuffix, error)) {
        std::fprintf(stderr, "Restivo: %s; the update is not installed\n", error.c_str());
        return -1;
    }
    const std::string installer = setupFolder + "/" + kCabInstallerName;
    // With --nodelete the CAB stays until the exit code is known; after a failure it and its
    // signature are kept.
    const CProcessResult result = RunProcess(installer, {installer, "--nodelete", cab}, std::nullopt);
    // No failure may come back as 0, which the caller takes for success.
    if (!result.m_started) return result.m_startError != 0 ? result.m_startError : -1;
    if (!result.m_exitCode) return -1;
    if (*result.m_exitCode == 0) {
        // The installed download and its signature are of no further use.
        std::remove(cab.c_str());
        std::remove((cab + kSignatureSuffix).c_str());
    }
    return *result.m_exitCode;
}

} // namespace

int RunUpdateBootstrapper(const std::vector<std::string>& arguments, const std::string& setupFolder)
{
    if (arguments.size() != 3) return kBadCommandLine;
    const std::optional<pid_t> pid = ParseProcessId(arguments[0]);
    if (!pid) return kBadCommandLine;
    const std::string& cab = arguments[1];
    const std::string& program = arguments[2];

    WaitForProgram(*pid, program);
    // Whatever goes wrong, the program is started again below.
    int result = -1;
    try {
        result = InstallUpdate(cab, setupFolder);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "Restivo: %s; the update is not installed\n", exception.what());
    }

    std::vector<std::string> argv = {program};
    if (result == 0) argv.push_back(kUpdatedFlag);
    CSpawnOptions options;
    options.m_newSession = true;
    int error = 0;
    if (!SpawnProcess(program, argv, options, error))
        std::fprintf(stderr, "Restivo: cannot start %s (errno %d)\n", program.c_str(), error);
    // Failures of the installation or the restart show on stderr only, not in the exit code.
    return 0;
}

} // namespace talvorn
