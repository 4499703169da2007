/*
 * Checks how a path is matched to a database or book format, and how the file dialog filters are
 * put together from the registered formats. The registry is shared by the whole process, so the
 * fixture clears and refills it before each test and clears it again afterwards. Files are made in
 * a temporary folder named after the process id. An unknown extension gives a null result, while a
 * known one whose file can't be opened throws CFileException.
 */
#include "databases/FileFormats.h"

#include "databases/pgn/PgnGameDatabase.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace talvorn;

namespace {

class FileFormats : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearFileFormats();
        RegisterFileFormats();
        m_folder = std::filesystem::temp_directory_path() / ("formats_test_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        // A directory with a database extension; it is also the ninth entry counted in the test of
        // devices and pipes.
        std::filesystem::create_directories(m_folder / "dir.pgn");
    }
    void TearDown() override
    {
        ClearFileFormats();
        std::filesystem::remove_all(m_folder);
    }
    std::wstring File(const char* name) const { return (m_folder / name).wstring(); }

    std::filesystem::path m_folder;
    CDatabaseOpenContext m_context;
};

TEST_F(FileFormats, RecognisesDatabaseFilesByTheirExtensionAsWritten)
{
    // The extension is compared case-sensitively and taken from the last path component, so
    // folder.pgn/games has none. An http or https address counts whatever it ends in; ftp gets no
    // such treatment and is judged as a file path.
    const struct {
        const wchar_t* path;
        bool database;
    } cases[] = {
        {L"games.pgn", true},
        {L"games.pgi", true},
        {L"games.krh", true},
        {L"games.PGN", false},
        {L"games", false},
        {L"folder.pgn/games", false},
        {L"https://example.org/games", true},
        {L"http://example.org/x.txt", true},
        {L"ftp://example.org/games.pgn", true}, // a file path ending in .pgn
        {L"ftp://example.org/games.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsDatabaseFile(c.path), c.database) << std::filesystem::path(c.path).string();
    EXPECT_TRUE(IsOnlineDatabaseUrl(L"HTTPS://example.org"));
    EXPECT_FALSE(IsOnlineDatabaseUrl(L"ftp://example.org/games.pgn"));
}

TEST_F(FileFormats, OpensByLowerCasedExtensionAndAlias)
{
    // Here .PGN is accepted although IsDatabaseFile refuses it, because opening lower-cases the
    // extension first. The third argument allows the file to be created, the fourth opens it
    // read-only.
    auto upper = OpenGameDatabase(File("NEW.PGN"), m_context, true, false);
    ASSERT_NE(upper, nullptr);
    EXPECT_NE(dynamic_cast<CPGNGameDatabase*>(upper.get()), nullptr);
    upper.reset();
    // The index's name opens the text beside it.
    auto alias = OpenGameDatabase(File("NEW.pgi"), m_context, true, false);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetPath(), File("NEW.pgn"));
    // Even with creation allowed, an unknown or absent extension gives null and not an exception.
    EXPECT_EQ(OpenGameDatabase(File("games.txt"), m_context, true, false), nullptr);
    EXPECT_EQ(OpenGameDatabase(File("games"), m_context, true, false), nullptr);
    auto online = OpenGameDatabase(L"https://example.org/db", m_context, false, true);
    ASSERT_NE(online, nullptr);
    EXPECT_TRUE(online->HasCapability(kCapabilityOnline));
    EXPECT_THROW(OpenGameDatabase(File("missing.pgn"), m_context, false, false), CFileException);
    EXPECT_EQ(OpenOpeningBook(File("book.txt")), nullptr);
    // The upper-case extension is recognised as a book, so the missing file throws where book.txt
    // gave null.
    EXPECT_THROW(OpenOpeningBook(File("missing.BIN")), CFileException);
}

TEST_F(FileFormats, DevicesAndPipesAreRefusedAtOnceAsDatabasesAndBooks)
{
    // The program opens what the user names: a pipe must not hold the open,
    // a device must not be read for ever, and nothing is made beside them.
    for (const char* name : {"pipe.pgn", "pipe.krh", "pipe.bin", "pipe.vtg"})
        ASSERT_EQ(::mkfifo((m_folder / name).c_str(), 0600), 0);
    for (const char* name : {"zero.pgn", "zero.krh", "zero.bin", "zero.vtg"})
        std::filesystem::create_symlink("/dev/zero", m_folder / name);
    for (const char* name : {"pipe.pgn", "pipe.krh", "zero.pgn", "zero.krh"}) {
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE(std::string(name) + (readOnly ? " read-only" : " writable"));
            try {
                OpenGameDatabase(File(name), m_context, false, readOnly);
                // Reached when the open returns without throwing, which would otherwise let the
                // test pass unnoticed.
                ADD_FAILURE() << "opened";
            } catch (const CFileException& error) {
                EXPECT_EQ(error.GetMessageText(), File(name) + L" is not a regular file");
            }
        }
    }
    for (const char* name : {"pipe.bin", "zero.bin", "pipe.vtg", "zero.vtg"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(OpenOpeningBook(File(name)), CFileException);
    }
    // Four pipes, four links and the fixture's dir.pgn make 9; an index or other side file would
    // raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), std::filesystem::directory_iterator()), 9)
        << "nothing was made beside them";
}

TEST_F(FileFormats, BuildsFiltersInTheListingOrder)
{
    EXPECT_EQ(GetDatabaseFileFilter(true, false),
              L"All Databases (*.krv; *.pgn; *.krh; *.krz)|*.krv; *.pgn; *.krh; *.krz|KRV-Files (*.krv)|*.krv|"
              L"PGN Files (*.pgn)|*.pgn|KRH-Files (*.krh)|*.krh|KRZ-Files (*.krz)|*.krz||");
    // Finding the text at 0 with rfind and a start of 0 is a prefix test: without the "All" entry
    // the list begins with the first format.
    EXPECT_EQ(GetDatabaseFileFilter(false, false).rfind(L"KRV-Files (*.krv)|*.krv|PGN Files", 0), 0u);
    EXPECT_EQ(GetDatabaseFileFilter(false, true), L"PGN Files (*.pgn)|*.pgn|KRH-Files (*.krh)|*.krh||");
    EXPECT_EQ(GetBookFileFilter(),
              L"All Books (*.vtg; *.bin; *.obk; *.tbk)|*.vtg; *.bin; *.obk; *.tbk|Corvane Book (*.vtg)|*.vtg|"
              L"Polyglot Book (*.bin)|*.bin|ChessMaster Book (*.obk)|*.obk|Talvorn Book (*.tbk)|*.tbk||");

    // A format that can't create is left out of the creatable list, while
    // the "All" entry still stands because the registry holds several.
    class CReadOnlyFactory : public CDatabaseFormatFactory {
    public:
        std::unique_ptr<CGameDatabase> Open(const std::wstring&, CDatabaseOpenContext&, bool, bool) override
        {
            return nullptr;
        }
        bool CanCreate() override { return false; }
    };
    // Registering krv again replaces its factory, and the format keeps its place at the head of
    // the list. Its Open is not called here; CanCreate alone decides about the creatable list.
    RegisterDatabaseFormat(L"krv", 431, std::make_unique<CReadOnlyFactory>());
    EXPECT_EQ(GetDatabaseFileFilter(false, false).rfind(L"KRV-Files (*.krv)|*.krv|PGN Files", 0), 0u);
    EXPECT_EQ(GetDatabaseFileFilter(true, true),
              L"All Databases (*.pgn; *.krh)|*.pgn; *.krh|PGN Files (*.pgn)|*.pgn|KRH-Files (*.krh)|*.krh||");
    // The format's own text wins over the string id. Once the text is cleared, id 117 supplies
    // "PGN Files", and id 0 stands for no string.
    CFileFormatInfo custom;
    custom.m_description = L"Own";
    custom.m_descriptionId = 117;
    EXPECT_EQ(GetFormatDescription(custom), L"Own");
    custom.m_description.clear();
    EXPECT_EQ(GetFormatDescription(custom), L"PGN Files");
    custom.m_descriptionId = 0;
    EXPECT_EQ(GetFormatDescription(custom), L"");
}

} // namespace
