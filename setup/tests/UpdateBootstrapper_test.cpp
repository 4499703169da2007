// Restivo in a program folder of its own, with a fake CAB installer that
// records its arguments and a fake program that records how it was started.
// A CAB whose signature cannot be checked (too large, not a regular file, a
// device) is never installed, and the program is still started again.
#include "setup/DetachedSignature.h"
#include "setup/tests/SetupTestSupport.h"
#include "platform/tests/TestChild.h"

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

using namespace talvorn;
using namespace talvorn::testing;

namespace {

// Restivo runs as a copy in a folder of the test, where the installer and the key beside it can be
// replaced or spoiled. One fake binary plays both the installer and the program, and what it
// records is the evidence of the tests.
class UpdateBootstrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CopyInto(SetupProgram("Restivo"), m_program / "Setup/Restivo");
        CopyInto(FakeProgram(), m_program / "Setup/cabinstall");
        CopyInto(FakeProgram(), m_program / "talvorn");
        MakeKeyPair(m_temp / "private.pem", m_temp / "public.pem");
        fs::create_directories(m_record);
        SignedDownload();
    }

    // The downloaded CAB, signed with the key whose public half Restivo has.
    void SignedDownload()
    {
        // Copied again at each call, since some cases remove or replace the installed key.
        CopyInto(m_temp / "public.pem", m_program / "Setup/UpdateKey.pem");
        WriteTextFile(m_cab, "a downloaded update");
        std::string error;
        // Signed after the cab is written, because the signature covers its contents.
        ASSERT_TRUE(SignFile((m_temp / "private.pem").string(), m_cab.string(), m_cab.string() + ".sig", error))
            << error;
    }

    // Restivo takes the process id as hexadecimal digits without a prefix: 6699 becomes "1A2B".
    static std::string Hex(pid_t pid)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(pid));
        return text;
    }

    CProcessResult Restivo(std::vector<std::string> arguments)
    {
        return RunProgram(m_program / "Setup/Restivo", std::move(arguments));
    }
    CProcessResult Restivo(pid_t pid) { return Restivo({Hex(pid), m_cab.string(), (m_program / "talvorn").string()}); }

    // A process of the program that has already ended.
    pid_t FinishedProgram()
    {
        int error = 0;
        const std::string program = (m_program / "talvorn").string();
        const auto pid = SpawnProcess(program, {program, "--sleep", "0"}, {}, error);
        EXPECT_TRUE(pid);
        EXPECT_TRUE(testsupport::WaitForProcess(*pid, testsupport::kChildTimeOut)) << "the program did not end";
        // This run has left its own mark of having ended. It is removed so that it does not count
        // for the run under test.
        fs::remove(m_record / "ended");
        return *pid;
    }

    // The record of a started fake, waited for since the program is started
    // detached.
    std::optional<std::string> Record(const std::string& name, std::chrono::milliseconds patience)
    {
        // A patience of 0 looks once without waiting, which is enough for the installer, as
        // Restivo runs it to its end before returning. The program is started detached and needs
        // real patience.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!fs::exists(m_record / name) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // nullopt means that the fake was not started, while an empty text means that it was
        // started without arguments. The tests depend on this difference.
        if (!fs::exists(m_record / name)) return std::nullopt;
        return ReadTextFile(m_record / name);
    }

    // Declared first, because the paths below are built from it, and destroyed last.
    CTempFolder m_temp;
    fs::path m_program = m_temp / "program";
    fs::path m_record = m_temp / "record";
    fs::path m_cab = m_temp / "download/update.cab";
    // Tells the fakes where to write; they get it through Restivo, which inherits it from the
    // test.
    CEnvironment m_environment{{"TALVORN_FAKE_RECORD", m_record.string()}};
};

TEST_F(UpdateBootstrapperTest, WaitsForTheProgramInstallsAndRestartsItUpdated)
{
    int error = 0;
    const std::string program = (m_program / "talvorn").string();
    // The program sleeps for 700 ms, so it should still be running when Restivo starts and has to
    // be waited for.
    const auto sleeping = SpawnProcess(program, {program, "--sleep", "700"}, {}, error);
    ASSERT_TRUE(sleeping);
    EXPECT_EQ(Restivo(*sleeping).m_exitCode, 0);
    EXPECT_TRUE(testsupport::WaitForProcess(*sleeping, testsupport::kChildTimeOut)) << "the program did not end";

    // The first two lines are the installer's arguments. The third shows that the program had
    // ended before the installer ran.
    EXPECT_EQ(Record("installer", std::chrono::milliseconds(0)), "--nodelete\n" + m_cab.string() + "\nprogram-ended\n");
    // The installer was told --nodelete, so removing the cab and its signature falls to Restivo
    // once the installation has succeeded.
    EXPECT_FALSE(fs::exists(m_cab));
    EXPECT_FALSE(fs::exists(m_cab.string() + ".sig"));
    EXPECT_EQ(Record("program", std::chrono::seconds(20)), "/Update\n");
}

TEST_F(UpdateBootstrapperTest, AFailedInstallationKeepsTheCabAndRestartsPlainly)
{
    // Gives the fake installer an exit code of 1, which Restivo has to take as a failed
    // installation.
    CEnvironment failing{{"TALVORN_FAKE_EXIT", "1"}};
    EXPECT_EQ(Restivo(FinishedProgram()).m_exitCode, 0); // a finished program is not waited for
    EXPECT_TRUE(Record("installer", std::chrono::milliseconds(0)));
    EXPECT_TRUE(fs::exists(m_cab));
    EXPECT_TRUE(fs::exists(m_cab.string() + ".sig"));
    // Started again, but without /Update, since nothing was updated.
    EXPECT_EQ(Record("program", std::chrono::seconds(20)), "");
}

TEST_F(UpdateBootstrapperTest, AWrongCommandLineStartsNothing)
{
    const std::string cab = m_cab.string();
    const std::string program = (m_program / "talvorn").string();
    // Too few and too many arguments, then process ids that are zero, negative, too large for a
    // positive pid_t, not hexadecimal or empty.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"1A2B", cab},
                                                      {},
                                                      {"1A2B", cab, program, "more"},
                                                      {"0", cab, program},
                                                      {"-1", cab, program},
                                                      {"FFFFFFFF", cab, program},
                                                      {"12G", cab, program},
                                                      {"", cab, program}}) {
        EXPECT_EQ(Restivo(arguments).m_exitCode, 255) << arguments.size();
    }
    // This wait gives a detached child time to show up, so the next check needs none of its own.
    EXPECT_FALSE(Record("installer", std::chrono::milliseconds(300)));
    EXPECT_FALSE(Record("program", std::chrono::milliseconds(0)));
    EXPECT_TRUE(fs::exists(m_cab));
}

TEST_F(UpdateBootstrapperTest, AnotherProgramsProcessIsNotWaitedFor)
{
    int error = 0;
    // A live process whose executable is not the program named on the command line, as happens
    // when an id has been given out again.
    const auto other = SpawnProcess("/bin/sleep", {"/bin/sleep", "60"}, {}, error);
    ASSERT_TRUE(other);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Restivo(*other).m_exitCode, 0);
    // The other process sleeps for 60 seconds, so a return within 30 shows that Restivo did not
    // wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // Signal 0 sends nothing and only asks whether the process exists.
    EXPECT_EQ(kill(*other, 0), 0); // still running when Restivo went on
    kill(*other, SIGKILL);
    int status = 0;
    // Collects the killed child, so that it does not stay behind as a zombie.
    waitpid(*other, &status, 0);
    EXPECT_TRUE(Record("installer", std::chrono::milliseconds(0)));
    EXPECT_EQ(Record("program", std::chrono::seconds(20)), "/Update\n");
}

TEST_F(UpdateBootstrapperTest, AnUncheckedCabIsNeverInstalled)
{
    struct Case {
        const char* what;
        // Runs after a fresh signed download, so each case has exactly one thing wrong.
        std::function<void()> spoil;
    };
    const std::string signature = m_cab.string() + ".sig";
    // Sparse files and devices: nothing is read beyond the checks of size
    // and kind, and the program is still started again.
    auto replaceBy = [](const fs::path& path, const fs::path& target) {
        // The old file goes first, since create_symlink fails on an existing path.
        fs::remove(path);
        fs::create_symlink(target, path);
    };
    auto grow = [](const fs::path& path, uintmax_t size) { fs::resize_file(path, size); };
    // The tampered cab differs in one letter and keeps its length, so only the signature can tell.
    // An Ed25519 signature has 64 bytes, which makes 65 the smallest excess. The pipes have no
    // writer, so an ordinary open for reading would block; their kind has to be noticed without
    // that.
    const Case cases[] = {
        {"tampered", [&] { WriteTextFile(m_cab, "a downloaded updatE"); }},
        {"unsigned", [&] { fs::remove(signature); }},
        {"short signature", [&] { WriteTextFile(signature, "0123"); }},
        {"no key", [&] { fs::remove(m_program / "Setup/UpdateKey.pem"); }},
        {"another key", [&] { MakeKeyPair(m_temp / "other.pem", m_program / "Setup/UpdateKey.pem"); }},
        {"2 GB signature", [&] { grow(signature, uintmax_t{2} << 30); }},
        {"signature of 65 bytes", [&] { grow(signature, 65); }},
        {"3 GB CAB", [&] { grow(m_cab, uintmax_t{3} << 30); }},
        {"CAB beyond the bound", [&] { grow(m_cab, kMaxSignedFileSize + 1); }},
        {"/dev/zero as signature", [&] { replaceBy(signature, "/dev/zero"); }},
        {"/dev/zero as CAB", [&] { replaceBy(m_cab, "/dev/zero"); }},
        {"a pipe as CAB", [&] { fs::remove(m_cab), mkfifo(m_cab.c_str(), 0600); }},
        {"a pipe as signature", [&] { fs::remove(signature), mkfifo(signature.c_str(), 0600); }},
        {"a folder as CAB", [&] { fs::remove(m_cab), fs::create_directory(m_cab); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away the link, pipe or folder of the previous case. symlink_status looks at the
        // link itself; otherwise SignedDownload would write through it into the device, or block
        // on a pipe.
        for (const fs::path& path : {m_cab, fs::path(signature)})
            if (!fs::is_regular_file(fs::symlink_status(path))) fs::remove(path);
        SignedDownload();
        // Without this Record would find the previous case's start and return at once.
        fs::remove(m_record / "program");
        c.spoil();
        EXPECT_EQ(Restivo(FinishedProgram()).m_exitCode, 0);
        EXPECT_EQ(Record("program", std::chrono::seconds(20)), "");
        // No patience is needed: an installer would have run before the program was started again.
        EXPECT_FALSE(Record("installer", std::chrono::milliseconds(0)));
        // The refused cab is left in place. The link itself is examined, so a link to a device
        // counts as present.
        EXPECT_TRUE(fs::exists(fs::symlink_status(m_cab)));
    }
}

// A CAB cut and grown again while its signature is checked: a refusal, never
// a crash, and the program is started again each time.
TEST_F(UpdateBootstrapperTest, ACabCutWhileItIsCheckedIsRefused)
{
    // Bytes that a cut and grown file (zeros past the cut) never has again.
    constexpr size_t kLarge = size_t{48} << 20;
    WriteTextFile(m_cab, std::string(kLarge, 'x'));
    std::string error;
    ASSERT_TRUE(SignFile((m_temp / "private.pem").string(), m_cab.string(), m_cab.string() + ".sig", error)) << error;
    std::atomic<bool> done{false};
    // Each round cuts the file to 4096 bytes and grows it back to 48 MiB, so its size can change
    // between Restivo's check and its reading. A reader that maps the file would be ended by
    // SIGBUS when it touches a page past the cut.
    std::thread cutter([&] {
        while (!done) {
            fs::resize_file(m_cab, 4096);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fs::resize_file(m_cab, kLarge);
        }
    });
    // Several runs, as the cut falls at a different moment in each. Only EXPECT is used until the
    // join: an ASSERT would return with the thread still joinable, which ends the whole test
    // program.
    for (int run = 0; run < 4; ++run) {
        fs::remove(m_record / "program");
        EXPECT_EQ(Restivo(FinishedProgram()).m_exitCode, 0) << "run " << run;
        EXPECT_EQ(Record("program", std::chrono::seconds(20)), "") << "run " << run;
    }
    done = true;
    cutter.join();
    // The installer's record is not removed between the runs, so one look covers all four.
    EXPECT_FALSE(Record("installer", std::chrono::milliseconds(0)));
}

} // namespace
