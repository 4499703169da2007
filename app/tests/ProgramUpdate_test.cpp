/*
 * Tests the update command from parsing the service's answer to starting the bootstrapper, and the
 * wording of transfer failures. The fixture serves a manifest, a CAB and its signature from a
 * local HTTPS server and points the command's paths into a fresh temporary folder. A scripted host
 * gives the user's answers and records messages, questions and progress. Run makes one pass of the
 * command and waits for the process it started, after which a test checks the record, the server's
 * requests and the files left on disk.
 */
#include "app/ProgramUpdate.h"
#include "app/UpdateManifest.h"
#include "core/util/ProgressSink.h"
#include "platform/Utf8.h"
#include "setup/DetachedSignature.h"
#include "LoopbackHttpsServer.h"
#include "platform/tests/TestChild.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>
#include <sys/wait.h>

namespace program_update_test {

using namespace talvorn;
using talvorn::testing::CLoopbackHttpsServer;
using talvorn::testing::CScriptedResponse;
namespace fs = std::filesystem;

namespace {

// ---- The service's answer ---------------------------------------------------

TEST(UpdateManifest, AcceptsTheThreeAnswers)
{
    // Lines may end in CR LF as well as in a bare line feed.
    const auto available = ParseUpdateManifest("status=available\r\nminor=3\r\ncab=https://example.org/t.cab\r\n");
    ASSERT_TRUE(available);
    EXPECT_EQ(available->m_status, UpdateStatus::Available);
    EXPECT_EQ(available->m_minor, 3);
    EXPECT_EQ(available->m_cabUrl, "https://example.org/t.cab");

    // A leading UTF-8 byte order mark and an empty line at the end are accepted, and a current
    // status needs neither minor nor cab.
    const auto current = ParseUpdateManifest("\xEF\xBB\xBF"
                                             "status=current\n\n");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->m_status, UpdateStatus::Current);
    // The keys may come in another order, and the last line needs no line break.
    const auto busy = ParseUpdateManifest("minor=0\nstatus=busy");
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->m_status, UpdateStatus::Busy);
}

TEST(UpdateManifest, RejectsMissingRepeatedAndMalformedKeys)
{
    const std::string cab = "cab=https://example.org/t.cab\n";
    // Apart from the empty text, each case departs from an accepted answer in one place, so a
    // wrongly accepted text points to the rule that was lost. The ten-digit minor would still fit
    // a 32-bit int, so it tests a limit on digits and not overflow. The last text is 15 bytes over
    // the limit and otherwise valid, since empty lines are allowed.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"no status", "minor=3\n" + cab},
        {"available without minor", "status=available\n" + cab},
        {"available without cab", "status=available\nminor=3\n"},
        {"status twice", "status=current\nstatus=current\n"},
        {"minor twice", "status=available\nminor=3\nminor=3\n" + cab},
        {"cab twice", "status=available\nminor=3\n" + cab + cab},
        {"unknown status", "status=later\n"},
        {"unknown key", "status=current\nmajor=4\n"},
        {"no equals sign", "status=current\nhello\n"},
        {"blank around the key", "status =current\n"},
        {"signed minor", "status=available\nminor=+3\n" + cab},
        {"negative minor", "status=available\nminor=-1\n" + cab},
        {"minor with letters", "status=available\nminor=3a\n" + cab},
        {"minor too long", "status=available\nminor=1234567890\n" + cab},
        {"empty minor", "status=available\nminor=\n" + cab},
        {"plain http", "status=available\nminor=3\ncab=http://example.org/t.cab\n"},
        {"no host", "status=available\nminor=3\ncab=https:///t.cab\n"},
        {"blank in the address", "status=available\nminor=3\ncab=https://example.org/a b.cab\n"},
        {"8-bit in the address", "status=available\nminor=3\ncab=https://example.org/\xC3\xA4.cab\n"},
        {"too long", "status=current\n" + std::string(kMaxUpdateManifestSize, '\n')},
    };
    for (const auto& [name, text] : cases)
        EXPECT_FALSE(ParseUpdateManifest(text)) << name;
}

TEST(UpdateProgramPieces, ArgumentsAndVersionNumbers)
{
    // The process id goes first, in upper-case hexadecimal without a prefix, then the CAB and the
    // program to update. The bootstrapper receives them in this order.
    EXPECT_EQ(UpdateInstallerArguments(0x1A2B, L"/data/Update.cab", L"/opt/talvorn/talvorn"),
              (std::vector<std::string>{"1A2B", "/data/Update.cab", "/opt/talvorn/talvorn"}));
    // Parts after the minor number are ignored: "4.2.1" gives 4 and 2. Both of the first two parts
    // must be there and be numeric.
    const auto version = ParseProductVersion(L"4.2.1");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->m_major, 4);
    EXPECT_EQ(version->m_minor, 2);
    for (const wchar_t* bad : {L"", L"4", L"4.", L".2", L"x.2"})
        EXPECT_FALSE(ParseProductVersion(bad)) << WideToUtf8(bad);
    // The version is joined with a question mark, or with an ampersand when the address already
    // has a query.
    EXPECT_EQ(UpdateQueryUrl("https://u.example/q", {4, 2}), "https://u.example/q?major=4&minor=2");
    EXPECT_EQ(UpdateQueryUrl("https://u.example/q?k=1", {4, 2}), "https://u.example/q?k=1&major=4&minor=2");
}

// ---- The command against a loopback HTTPS server ----------------------------

struct CShownMessage {
    std::wstring m_text;
    UpdateMessageIcon m_icon;
};

// A loopback server whose kernel accepts connections and that never answers.
class CSilentServer {
public:
    // Calling listen is enough for a client to connect, because the kernel completes connections
    // into the backlog. As accept is never called, the client's TLS greeting gets no reply.
    CSilentServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listener, 4) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no loopback listener";
        m_port = ntohs(address.sin_port);
    }
    ~CSilentServer() { close(m_listener); }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_port) + "/update"; }

private:
    int m_listener = -1;
    int m_port = 0;
};

// The windows of the command, scripted: texts are their numbers (940 with
// its version), Yes or No is given, the progress display is a sink that can
// cancel once bytes came in.
class CScriptedHost : public IUpdateHost {
public:
    std::wstring LoadText(unsigned id) override
    {
        return id == kStringUpdateAvailable ? L"940 (%d.%d)" : std::to_wstring(id);
    }
    void ShowMessage(const std::wstring& text, UpdateMessageIcon icon) override { m_messages.push_back({text, icon}); }
    bool AskYesNo(const std::wstring& question) override
    {
        m_questions.push_back(question);
        return m_answerYes;
    }
    // Calls the work directly and returns when it is done, so the recorded values are final once
    // the command goes on.
    void RunWithProgress(const CProgressJob::Work& work) override
    {
        class CSink : public CProgressSink {
        public:
            explicit CSink(CScriptedHost& host) : m_host(host) { }
            void SetRange(int64_t total) override { m_host.m_range = total; }
            // Returning false is the user's Cancel. With m_cancelOnData a position of 0 still
            // passes and 1 cancels; with m_cancelAlways even 0 cancels, which is needed where no
            // byte ever arrives.
            bool SetPos(int64_t position) override
            {
                m_host.m_position = position;
                return !(m_host.m_cancelOnData && position > 0) && !m_host.m_cancelAlways;
            }
            void Finish() override { m_host.m_finished = true; }
            CScriptedHost& m_host;
        } sink(*this);
        ++m_progressRuns;
        work(sink);
    }
    void CloseMainWindow() override { ++m_closes; }

    // The three switches are set by a test before Run, the members after them record what the
    // command did. Counts only grow, so tests with several passes assign a new host before each.
    bool m_answerYes = true;
    bool m_cancelOnData = false;
    bool m_cancelAlways = false;
    std::vector<CShownMessage> m_messages;
    std::vector<std::wstring> m_questions;
    int m_progressRuns = 0;
    int64_t m_range = 0;
    int64_t m_position = 0;
    bool m_finished = false;
    int m_closes = 0;
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison.
std::string ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // anyone reads or runs it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Overwrites both files with a new pair. Only the public key's folder is created; the private
// key's must exist already.
void MakeKeyPair(const fs::path& privateKey, const fs::path& publicKey)
{
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    ASSERT_NE(key, nullptr);
    fs::create_directories(publicKey.parent_path());
    FILE* file = std::fopen(privateKey.c_str(), "wb");
    PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(file);
    file = std::fopen(publicKey.c_str(), "wb");
    PEM_write_PUBKEY(file, key);
    std::fclose(file);
    EVP_PKEY_free(key);
}

class ProgramUpdateTest : public ::testing::Test {
protected:
    ProgramUpdateTest()
    {
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "talvorn-update-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_temp = pattern;
        // The server writes ca.pem while it is constructed, so the folder must exist by now.
        m_server = std::make_unique<CLoopbackHttpsServer>((m_temp / "ca.pem").string());
        MakeKeyPair(m_temp / "private.pem", m_temp / "program/Setup/UpdateKey.pem");
        // The bootstrapper stand-in writes its arguments beside itself.
        WriteFile(m_temp / "program/Setup/Restivo", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.started\"\n");
        // A newly written file has no execute permission, and the command could not start the
        // script without it.
        fs::permissions(m_temp / "program/Setup/Restivo", fs::perms::owner_all);
        fs::create_directories(m_temp / "data");
        m_settings.m_url = m_server->Url("/update");
        m_settings.m_caFile = (m_temp / "ca.pem").string();
    }
    ~ProgramUpdateTest() override
    {
        m_server.reset();
        // This form reports an error without throwing, which a destructor must not do.
        std::error_code error;
        fs::remove_all(m_temp, error);
    }

    void ServeManifest(const std::string& text) { m_server->Answer("/update", {200, text}); }
    void ServeAvailable(int minor) { ServeManifest(AvailableManifest(minor)); }
    std::string AvailableManifest(int minor)
    {
        return "status=available\nminor=" + std::to_string(minor) + "\ncab=" + m_server->Url("/t43.cab") + "\n";
    }
    // The CAB with the signature of `signedBytes` (default: the CAB itself).
    void ServeCab(const std::string& bytes, const std::string& signedBytes = {})
    {
        // Signing other bytes gives a genuine signature that does not fit the CAB: ServeCab(cab,
        // cab + "x") serves cab with the signature of a text one byte longer.
        WriteFile(m_temp / "signed.cab", signedBytes.empty() ? bytes : signedBytes);
        std::string error;
        ASSERT_TRUE(SignFile((m_temp / "private.pem").string(), (m_temp / "signed.cab").string(),
                             (m_temp / "signed.sig").string(), error))
            << error;
        // The command finds the signature at the CAB's address with ".sig" added, so both paths
        // are scripted together. A case that wants one of them to fail must override it after this
        // call.
        m_server->Answer("/t43.cab", {200, bytes});
        m_server->Answer("/t43.cab.sig", {200, ReadFile(m_temp / "signed.sig")});
    }

    // Returns what UpdateProgram returns: false when the service was busy or gave no usable
    // answer, true once it answered, even if the download then fails or is cancelled.
    bool Run(CProductVersion version = {4, 2})
    {
        CProgramUpdate update(m_host, m_settings, version);
        // These replace the command's own paths before it runs, so that the download and the
        // started program stay inside the temporary folder.
        update.m_downloadFolder = (m_temp / "data").wstring();
        update.m_publicKeyPath = (m_temp / "program/Setup/UpdateKey.pem").wstring();
        update.m_bootstrapperPath = (m_temp / "program/Setup/Restivo").wstring();
        update.m_programPath = (m_temp / "program/talvorn").wstring();
        update.m_processId = 0x1A2B;
        const bool answered = update.UpdateProgram();
        // Without the wait a test could look for the script's output before it is written, or
        // delete the folder while the script runs. m_started is only ever set here, so a test with
        // several passes must clear it.
        if (const auto child = update.LaunchedProcess()) {
            EXPECT_TRUE(testsupport::WaitForProcess(*child, testsupport::kChildTimeOut))
                << "the started bootstrapper did not end";
            m_started = true;
        }
        return answered;
    }

    // The messages' first lines (a failure's reason and advice follow).
    std::vector<std::wstring> MessageTexts() const
    {
        std::vector<std::wstring> texts;
        // Without a line break find gives npos, and substr then keeps the whole text.
        for (const CShownMessage& message : m_host.m_messages)
            texts.push_back(message.m_text.substr(0, message.m_text.find(L'\n')));
        return texts;
    }
    // A refused or cancelled download must remove the CAB and its signature, so either one counts.
    bool DownloadLeftBehind() const
    {
        return fs::exists(m_temp / "data/Update.cab") || fs::exists(m_temp / "data/Update.cab.sig");
    }

    fs::path m_temp;
    std::unique_ptr<CLoopbackHttpsServer> m_server;
    CUpdateSettings m_settings;
    CScriptedHost m_host;
    bool m_started = false;
};

TEST_F(ProgramUpdateTest, ANewerMinorVersionIsOfferedAnOlderOrEqualOneIsCurrent)
{
    ServeAvailable(3);
    // No ends the command after the question, so no CAB needs to be served; the single recorded
    // request below confirms that none was asked for.
    m_host.m_answerYes = false;
    EXPECT_TRUE(Run({4, 2}));
    EXPECT_EQ(m_host.m_questions, std::vector<std::wstring>{L"940 (4.3)"});
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_EQ(m_server->Requests(), std::vector<std::string>{"/update?major=4&minor=2"});

    // An available status alone is not enough: minors 2 and 1 are not above the running 4.2, so
    // they lead to the same message as a current status. The new host would answer Yes, so a wrong
    // offer would not go unnoticed.
    for (const std::string& manifest : {AvailableManifest(2), AvailableManifest(1), std::string("status=current\n")}) {
        ServeManifest(manifest);
        m_host = CScriptedHost();
        EXPECT_TRUE(Run({4, 2})) << manifest;
        EXPECT_TRUE(m_host.m_questions.empty()) << manifest;
        ASSERT_EQ(m_host.m_messages.size(), 1u) << manifest;
        EXPECT_EQ(m_host.m_messages[0].m_text, L"939");
        EXPECT_EQ(m_host.m_messages[0].m_icon, UpdateMessageIcon::Information);
    }
    EXPECT_EQ(m_host.m_progressRuns, 1); // the question, beside the window
}

TEST_F(ProgramUpdateTest, AnUnavailableBusyOrFailingServiceDownloadsNothing)
{
    // The message says what failed after its first line.
    const std::vector<std::tuple<const char*, std::function<void()>, std::wstring, std::wstring>> cases = {
        {"no address", [&] { m_settings.m_url.clear(); }, L"941", L"the setting Update:Url"},
        {"busy", [&] { ServeManifest("status=busy\n"); }, L"942", L""},
        {"server error",
         [&] {
             // The body is a valid answer, so the case fails if the command reads it without
             // looking at the status.
             m_server->Answer("/update", {500, "status=current\n"});
         },
         L"944", L"the server answered 500 (internal server error).\nThe update server may be busy or down"},
        {"not found",
         [&] {
             m_server->Answer("/update", {404, ""});
         },
         L"944", L"the server answered 404 (not found).\nThe update address may be wrong"},
        {"malformed answer", [&] { ServeManifest("status=available\nminor=3\n"); }, L"944", L"malformed"},
        {"answer cut short",
         [&] {
             // Only "status=ava" arrives of a longer announced body, and the connection then
             // drops.
             m_server->Answer("/update", {200, AvailableManifest(3), 10});
         },
         L"944", L"without a whole answer"},
        {"answer too long", [&] { ServeManifest("status=current\n" + std::string(kMaxUpdateManifestSize, '\n')); },
         L"944", L"too large"},
        {"untrusted certificate",
         [&] {
             ServeAvailable(3);
             // With no CA file named, the test CA is unknown to the client and the handshake
             // fails, although the answer is a good one.
             m_settings.m_caFile.clear();
         },
         L"944", L"the server's certificate was refused"},
        {"plain http address",
         [&] {
             ServeAvailable(3);
             // The reason must name the scheme, which shows that the address was refused for it
             // and not for a failed transfer.
             m_settings.m_url = "http://127.0.0.1:" + std::to_string(m_server->Port()) + "/update";
         },
         L"944", L"not an https address"},
    };
    const CUpdateSettings settings = m_settings;
    for (const auto& [name, arrange, expected, reason] : cases) {
        // The preparations change m_settings, so the saved copy is put back first; calling arrange
        // before this would lose its change.
        m_settings = settings;
        m_host = CScriptedHost();
        arrange();
        EXPECT_FALSE(Run()) << name;
        EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{expected}) << name;
        // An empty reason is found at position 0, so the busy case passes this check without one.
        EXPECT_NE(m_host.m_messages.at(0).m_text.find(reason), std::wstring::npos)
            << name << ": "
            << std::string(m_host.m_messages.at(0).m_text.begin(), m_host.m_messages.at(0).m_text.end());
        EXPECT_EQ(m_host.m_messages.at(0).m_icon, UpdateMessageIcon::Exclamation) << name;
        EXPECT_TRUE(m_host.m_questions.empty()) << name;
        // Only the question, when there was one: nothing was downloaded.
        EXPECT_EQ(m_host.m_progressRuns, std::string_view(name) == "no address" ? 0 : 1) << name;
    }
}

TEST_F(ProgramUpdateTest, ASignedDownloadStartsTheBootstrapperAndClosesTheWindow)
{
    // 307200 bytes are more than eighteen of the server's 16384-byte writes, so the CAB arrives in
    // pieces.
    const std::string cab(300 * 1024, 'c');
    ServeAvailable(3);
    ServeCab(cab);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(m_host.m_messages.empty());
    // The signature is fetched as well, yet range and position still show the CAB's size, so the
    // signature must not be reported to the display.
    EXPECT_EQ(m_host.m_range, static_cast<int64_t>(cab.size()));
    EXPECT_EQ(m_host.m_position, static_cast<int64_t>(cab.size()));
    EXPECT_TRUE(m_host.m_finished);
    // On success the CAB has to stay, because the bootstrapper is given its path.
    EXPECT_EQ(ReadFile(m_temp / "data/Update.cab"), cab);
    ASSERT_TRUE(m_started);
    const std::string cabPath = (m_temp / "data/Update.cab").string();
    EXPECT_EQ(ReadFile(m_temp / "program/Setup/Restivo.started"),
              "1A2B\n" + cabPath + "\n" + (m_temp / "program/talvorn").string() + "\n");
    EXPECT_EQ(m_host.m_closes, 1);
}

TEST_F(ProgramUpdateTest, OnlyACompleteTransferWithAValidSignatureGoesOn)
{
    const std::string cab(200 * 1024, 'c');
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"tampered CAB", [&] { ServeCab(cab, cab + "x"); }},
        {"no signature",
         [&] {
             // ServeCab scripts both addresses, so the 404 must come after it to take effect.
             ServeCab(cab);
             m_server->Answer("/t43.cab.sig", {404, ""});
         }},
        {"CAB not found",
         [&] {
             m_server->Answer("/t43.cab", {404, ""});
         }},
        {"CAB cut short",
         [&] {
             ServeCab(cab);
             // The server announces 204800 bytes and drops the connection after 102400.
             m_server->Answer("/t43.cab", {200, cab, 100 * 1024});
         }},
        {"CAB above the size limit",
         [&] {
             // One byte over the limit of 1048576, with a matching signature, so that only the
             // size can stop it.
             ServeCab(std::string((1 << 20) + 1, 'c'));
             m_settings.m_maxBytes = 1 << 20;
         }},
        {"signature of another key",
         [&] {
             // The CAB is signed with private.pem first; then the public key the command reads is
             // replaced by that of another pair. The signature is sound but no longer matches.
             ServeCab(cab);
             MakeKeyPair(m_temp / "other.pem", m_temp / "program/Setup/UpdateKey.pem");
         }},
        {"bootstrapper missing",
         [&] {
             ServeCab(cab);
             // Here the download and the signature are good and only the start fails; the files
             // must still be removed.
             fs::remove(m_temp / "program/Setup/Restivo");
         }},
    };
    const CUpdateSettings settings = m_settings;
    for (const auto& [name, arrange] : cases) {
        // Two of the cases replace the public key or delete the script, so both are made anew for
        // each turn. This must precede arrange, since ServeCab signs with the private key written
        // here.
        MakeKeyPair(m_temp / "private.pem", m_temp / "program/Setup/UpdateKey.pem");
        WriteFile(m_temp / "program/Setup/Restivo", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.started\"\n");
        fs::permissions(m_temp / "program/Setup/Restivo", fs::perms::owner_all);
        m_settings = settings;
        m_host = CScriptedHost();
        m_started = false;
        ServeAvailable(3);
        arrange();
        // The service did answer, so the result is true although the update went no further.
        EXPECT_TRUE(Run()) << name;
        EXPECT_EQ(MessageTexts(), std::vector<std::wstring>{L"944"}) << name;
        EXPECT_FALSE(m_started) << name;
        EXPECT_EQ(m_host.m_closes, 0) << name;
        EXPECT_FALSE(DownloadLeftBehind()) << name;
    }
    // Nothing in the loop removes this file, so one check at the end covers every case, including
    // a start that LaunchedProcess did not report.
    EXPECT_FALSE(fs::exists(m_temp / "program/Setup/Restivo.started"));
}

// A server that accepts the connection and never answers: the question waits
// behind the progress display, and its Cancel ends it quietly long before the
// question's time-out.
TEST_F(ProgramUpdateTest, CancelEndsAQuestionThatIsNeverAnswered)
{
    const CSilentServer silent;
    m_settings.m_url = silent.Url();
    // No byte ever arrives from this server, so m_cancelOnData would never cancel.
    m_host.m_cancelAlways = true;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run());
    // Ending within half the time-out shows that Cancel ended the wait and not the time-out
    // itself.
    EXPECT_LT(std::chrono::steady_clock::now() - start, kUpdateQueryTimeout / 2);
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_TRUE(m_host.m_questions.empty());
    EXPECT_EQ(m_host.m_progressRuns, 1);
}

TEST_F(ProgramUpdateTest, CancelStopsTheDownloadQuietly)
{
    ServeAvailable(3);
    ServeCab(std::string(4 << 20, 'c'));
    // The question runs behind the same kind of display, so it must not report received bytes
    // there, or this would cancel it before the download began.
    m_host.m_cancelOnData = true;
    EXPECT_TRUE(Run());
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_FALSE(m_host.m_finished);
    EXPECT_FALSE(m_started);
    EXPECT_EQ(m_host.m_closes, 0);
    EXPECT_FALSE(DownloadLeftBehind());
    // The signature was never asked for.
    EXPECT_EQ(m_server->Requests().size(), 2u);
}

} // namespace

TEST(HttpsFailures, TheUserIsToldWhatFailedAndWhatToDo)
{
    const struct {
        CURLcode code;
        // Whether the connection was made before the failure. It decides between the two
        // time-outs, which share one curl code.
        bool connected;
        HttpsFailure failure;
        const wchar_t* said;
    } cases[] = {
        {CURLE_OPERATION_TIMEDOUT, true, HttpsFailure::TimedOutAnswering,
         L"accepted the connection but sent no answer"},
        {CURLE_OPERATION_TIMEDOUT, false, HttpsFailure::TimedOutConnecting, L"could not be reached"},
        {CURLE_PEER_FAILED_VERIFICATION, true, HttpsFailure::Certificate, L"certificate was refused"},
        {CURLE_COULDNT_RESOLVE_HOST, false, HttpsFailure::NameUnknown, L"name was not found"},
        {CURLE_COULDNT_CONNECT, false, HttpsFailure::Unreachable, L"refused the connection"},
        {CURLE_GOT_NOTHING, true, HttpsFailure::NoAnswer, L"without a whole answer"},
        {CURLE_SSL_CONNECT_ERROR, true, HttpsFailure::SecureConnection, L"no secure connection"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyCurlFailure(c.code, c.connected), c.failure) << c.code;
        EXPECT_NE(DescribeHttpsFailure(c.failure, 0).find(c.said), std::wstring::npos) << c.code;
        EXPECT_FALSE(AdviseOnHttpsFailure(c.failure).empty()) << c.code;
    }
    // A status with a known name gets it in brackets; 599 has none here and is given as a bare
    // number.
    EXPECT_EQ(DescribeHttpsFailure(HttpsFailure::HttpStatus, 503), L"the server answered 503 (service unavailable)");
    EXPECT_EQ(DescribeHttpsFailure(HttpsFailure::HttpStatus, 599), L"the server answered 599");
}

// A server that accepts the connection and never answers, and a port where
// nobody listens: the transfer says which.
TEST(HttpsFailures, ASilentServerAndAClosedPortAreToldApart)
{
    // Held by pointer so that it can be closed half-way through the test while the request keeps
    // its address.
    auto silentServer = std::make_unique<CSilentServer>();
    CHttpsRequest request;
    request.m_url = silentServer->Url();
    // The first transfer waits this out in full, so it is kept short.
    request.m_timeout = std::chrono::seconds(1);
    std::string text;
    const CHttpsResult silent = HttpsGetText(request, text);
    EXPECT_EQ(silent.m_failure, HttpsFailure::TimedOutAnswering) << silent.m_error;
    // Closing the listener leaves nobody on the port, so the same address is now refused at once
    // instead of timing out.
    silentServer.reset();
    const CHttpsResult closed = HttpsGetText(request, text);
    EXPECT_EQ(closed.m_failure, HttpsFailure::Unreachable) << closed.m_error;
}

} // namespace program_update_test
