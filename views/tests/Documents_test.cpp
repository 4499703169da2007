// Chess documents without a window: the rewriter's output for the stored
// document's constructs, the cache of rendered files, the viewer's history,
// links and settings, and the "fen:" image sources.
#include "core/pgn/PgnGame.h"
#include "core/util/CodePage.h"
#include "platform/Exception.h"
#include "core/util/SettingsStore.h"
#include "platform/MemFile.h"
#include "views/documents/ChessTextModel.h"
#include "views/documents/DocumentUrl.h"
#include "views/documents/FenImageSource.h"
#include "views/documents/HtmlCache.h"
#include "views/documents/HtmlRewriter.h"
#include "views/documents/HtmlTag.h"
#include "views/tests/FakeTextDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace talvorn;
using talvorn::testing::FakeTextDatabase;
using talvorn::testing::Numbers;
using talvorn::testing::ScratchFolder;

namespace talvorn {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of CTextHistoryEntry. With it a failed history comparison prints the address and the scroll
// position instead of raw bytes.
void PrintTo(const CTextHistoryEntry& entry, std::ostream* out)
{
    *out << WideToCodePage(entry.m_url, kCodePageUtf8) << " @" << entry.m_scroll;
}
} // namespace talvorn

namespace {

namespace fs = std::filesystem;

// Creates or overwrites a file of the given size. The tests look at whether a file exists, how
// large it is and when it was written, so the content is plain filler. The parent folder must
// exist already, because a file stream does not create one.
void WriteBytes(const fs::path& path, size_t count)
{
    std::ofstream out(path, std::ios::binary);
    out << std::string(count, 'x');
}

// Runs the rewriter over a document given as raw bytes, so that code page bytes above 0x7F reach
// it unchanged. The text is filled in here rather than read from the database, which is passed
// along for the links the rewriter has to look up.
std::string Render(FakeTextDatabase& database, const std::string& document)
{
    CDatabaseText text;
    text.m_document.assign(document.begin(), document.end());
    CMemFile output;
    RenderHtmlDocument(text, 0, output, database);
    return std::string(output.Bytes().begin(), output.Bytes().end());
}

// Expected markup is narrow UTF-8 while the folder and database paths are wide, so the paths go
// through here before they are compared or joined.
std::string Utf8(const std::wstring& text) { return WideToCodePage(text, kCodePageUtf8); }

// The markup expected for the stored byte 176 (0xB0): one figurine entity between two no-break
// spaces, each in a span of its own class. The table test and the rewriting test share it, so a
// change of markup is made in one place.
const std::string kFig176 = "<span class='FigNbSp'>&nbsp;</span><span class='Fig'>&#57344;</span>"
                            "<span class='FigNbSp'>&nbsp;</span>";

class HtmlRewriterTest : public ::testing::Test {
protected:
    // Replaces the fake's two searches. Their answers decide which links resolve, and the expected
    // texts of the tests below depend on these record numbers.
    void SetUp() override
    {
        // A mask that still carries an event or a year finds nothing, which forces a game link to
        // search a second time by the names. The hits are records 7 and 9, and the link is
        // expected to use the first of them.
        m_database.m_search = [](const CHeaderSearchMask& mask) {
            // Games are found by the players alone.
            return mask.GetEvent().empty() && mask.m_yearFrom == 0 && mask.m_white == L"Aster, Jon" &&
                    mask.m_black == L"Lenk, Ivo"
                ? Numbers({7, 9})
                : Numbers({});
        };
        // A text is looked up by its title, which the mask carries in the field for White. An
        // unknown title gives a null result here, while the game search above gives an empty list,
        // so both forms of "nothing found" are exercised.
        m_database.m_findText = [](const CHeaderSearchMask& mask) {
            return mask.m_white == L"Intro" ? Numbers({3}) : nullptr;
        };
    }

    // The members build on one another in this order: the path needs the folder and the database
    // needs the path. Reordering them would read a member before it is constructed.
    ScratchFolder m_folder{"rewriter_test"};
    std::wstring m_dbPath = m_folder.Wide() + L"/games.krh";
    FakeTextDatabase m_database{m_dbPath};
};

TEST_F(HtmlRewriterTest, StoredConstructsBecomeTheProgramsHtml)
{
    const std::string db = Utf8(m_dbPath);
    // The link names lesson.mp3 but the file beside the database is lesson.wma. The stream link
    // must find it under the other extension and give its full path; other.mp3 has no such file
    // and keeps a bare name, though with the new extension.
    WriteBytes(m_folder.Path() / "lesson.wma", 1);
    struct Case {
        std::string document;
        std::string expected; // between <html> and </html>
    };
    // Record numbers are written from 1: the text hit 3 becomes "txt:4" and the game hit 7 becomes
    // "gm:8", with the link's last number, 40, kept as it is. Links that find nothing get an empty
    // target instead of staying a script call. A style element goes with its content, but a font
    // tag goes alone and leaves its text. Figurine bytes are replaced in text and left alone
    // inside an attribute. The stylesheet link is added where a head exists, and no head is made
    // for it.
    const Case cases[] = {
        {"<a href=\"javascript:KRLink(tag_text,Intro,Ev,Site,2001)\">read</a>",
         "<a href=\"txt:4@" + db + "\">read</a>"}, // record 3 of the database, numbered from 1
        {"<a href=\"javascript:KRLink(tag_text,Missing,Ev,Site,2001)\">read</a>", "<a href=\"\">read</a>"},
        {"<a href='javascript:krlink(tag_game,Aster,Jon,Lenk,Ivo,Open,Rome,1999,1,2,40)'>g</a>",
         "<a href=\"gm:8:40@" + db + "\">g</a>"},
        {"<A HREF=\"javascript:KRLink(tag_stream,lesson.mp3)\">s</A>",
         "<A href=\"cms:" + Utf8(m_folder.Wide()) + "/lesson.wma\">s</A>"},
        {"<a href=\"javascript:KRLink(tag_stream,other.mp3)\">s</a>", "<a href=\"cms:other.wma\">s</a>"},
        {"<a href=\"javascript:KRLink(tag_other,x)\">o</a>", "<a href=\"\">o</a>"},
        {"<a href=\"page.htm\">p</a>", "<a href=\"page.htm\">p</a>"},
        {"<img alt=\"FEN:8/8/8/8/8/8/8/K6k w - - 0 1\" width=20>",
         "<img alt=\"FEN:8/8/8/8/8/8/8/K6k w - - 0 1\" width=20 class=\"Dia\" src=\"FEN:8/8/8/8/8/8/8/K6k w - - 0 "
         "1\">"},
        {"a<style>p {color:red}</style>b<font size=2>c</font>d", "abcd"},
        {"<head><title>t</title></head><body>x</body>",
         "<head><title>t</title><link rel='stylesheet' type='text/css' href='zn.css'></head><body>x</body>"},
        {"<body>x</body>", "<body>x</body>"},
        {"e\xB0x", "e" + kFig176 + "x"},
        {"<p title=\"\xB0\">\xAA</p>",
         "<p title=\"\xB0\"><span class='FigNbSp'>&nbsp;</span><span class='Fig'>&#57348;</span>"
         "<span class='FigNbSp'>&nbsp;</span></p>"},
        {"a<br>b</br>c", "ab</br>c"},
        {"<html><body>x</body></html>", "<body>x</body>"},
        {"<img src=\"http://example.org/x.png\">", "<img src=\"http://example.org/x.png\">"},
        {"<img src=\"missing.png\">", "<img src=\"missing.png\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // The rewriter puts its own html element around the result. That is why the case with html
        // tags in the document expects them to be dropped: otherwise they would appear twice.
        EXPECT_EQ(Render(m_database, c.document), "<html>" + c.expected + "</html>");
    }
}

// The rendered text is ignored here; the masks recorded by the fake show what was asked and in
// which order.
TEST_F(HtmlRewriterTest, GameLinkTriesEventDetailsThenTheNamesAlone)
{
    Render(m_database, "<a href=\"javascript:KRLink(tag_game,Aster,Jon,Lenk,Ivo,Open,Rome,1999,1,2,40)\">g</a>");
    // The first search carries the event, so the fake finds nothing and a second one follows.
    // Asserting the count first keeps the indexing below within the list.
    ASSERT_EQ(m_database.m_searches.size(), 2u);
    const CHeaderSearchMask& first = m_database.m_searches[0];
    EXPECT_EQ(first.GetEvent(), L"Open");
    EXPECT_EQ(first.m_site, L"Rome");
    // The single year of the link fills both ends of the year range and the event date, so the
    // first search accepts that year alone.
    EXPECT_EQ(first.m_yearFrom, 1999);
    EXPECT_EQ(first.m_yearTo, 1999);
    EXPECT_EQ(first.m_eventDate, 1999);
    EXPECT_EQ(first.m_round, 1);
    EXPECT_EQ(first.m_subRound, 2);
    // The link says who had White, so a game between the same players with colours reversed must
    // not match.
    EXPECT_FALSE(first.m_ignoreColours);
    const CHeaderSearchMask& second = m_database.m_searches[1];
    EXPECT_EQ(second.m_white, L"Aster, Jon");
    EXPECT_TRUE(second.GetEvent().empty() && second.m_site.empty());
    // One check stands for four fields: a sum of zero means that all of them are unset, as long as
    // none of them can be negative.
    EXPECT_EQ(second.m_eventDate + second.m_round + second.m_subRound + second.m_yearTo, 0);
}

TEST_F(HtmlRewriterTest, FilesBesideTheDocumentBecomeEncodedFileUrls)
{
    // The stored document names the file in code page 1252.
    fs::create_directories(m_folder.Path() / "my pics");
    // The name on disk is written as UTF-8 bytes, two for the accented letter, whereas the
    // document below holds the single byte 0xE9. The rewriter has to convert the name before it
    // can find the file. This relies on the platform taking narrow paths as UTF-8.
    WriteBytes(m_folder.Path() / "my pics" / "\xC3\xA9t\xC3\xA9.png", 1);
    WriteBytes(m_folder.Path() / "style.css", 1);
    const std::string folderUrl = Utf8(PathToFileUrl(m_folder.Wide()));
    // The space becomes %20 and the accented letter %C3%A9, its two UTF-8 bytes. The unquoted href
    // gains quotes because its value was replaced, while the untouched rel attribute stays as it
    // was written.
    EXPECT_EQ(Render(m_database, "<img src=\"my pics/\xE9t\xE9.png\"><link rel=stylesheet href=style.css>"),
              "<html><img src=\"" + folderUrl + "/my%20pics/%C3%A9t%C3%A9.png\"><link rel=stylesheet href=\"" +
                  folderUrl + "/style.css\"></html>");
    std::wstring back;
    // The way back must undo the escapes and give the path of the file that was created above, or
    // addresses made by one function could not be opened through the other.
    ASSERT_TRUE(FileUrlToPath(PathToFileUrl(m_folder.Wide() + L"/my pics/\u00E9t\u00E9.png"), back));
    EXPECT_TRUE(fs::exists(fs::path(Utf8(back))));
}

TEST(HtmlTag, ValuesWithBothQuotesStayOneAttribute)
{
    CHtmlTag tag;
    tag.Parse("<img alt='say \"hi\"' src=x.png border>", HtmlTokenStartTag);
    // The quotes inside the single-quoted value must not end the attribute: alt, src and border
    // are three attributes. The last has no value, which is kept apart from an empty one.
    ASSERT_EQ(tag.m_attributes.size(), 3u);
    EXPECT_FALSE(tag.m_attributes[2].m_hasValue);
    // Setting an existing attribute replaces its value and moves it to the end, so alt is expected
    // after border in the output.
    tag.SetAttribute("alt", "it's \"FEN\"");
    tag.SetAttribute("title", "a \"b\"");
    // The quoting follows the value. With both kinds of quote the value stands in double quotes
    // and its own double quotes become entities; with double quotes alone it stands in single
    // quotes and needs no entity.
    EXPECT_EQ(tag.ToString(), "<img src=x.png border alt=\"it's &quot;FEN&quot;\" title='a \"b\"'>");
    CHtmlTag reparsed;
    reparsed.Parse(tag.ToString(), HtmlTokenStartTag);
    // Parsing the written tag again gives src, border, alt and title. More than four would mean
    // that a quote had ended a value too early.
    EXPECT_EQ(reparsed.m_attributes.size(), 4u);
    // The same object is parsed again, so the earlier attributes must be gone. An end tag is
    // written with a space before the closing bracket.
    tag.Parse("</p>", HtmlTokenEndTag);
    EXPECT_EQ(tag.ToString(), "</p >");
}

TEST(FigurineReplacements, TheTwentyFourStoredBytesInTableOrder)
{
    const std::vector<CFigurineReplacement> table = BuildFigurineReplacements();
    ASSERT_EQ(table.size(), 24u);
    // The table is not sorted by byte: it begins with 176 and ends with 178 after twenty-two
    // others. Code that searches it must not assume ascending order.
    EXPECT_EQ(table.front().m_byte, 176);
    EXPECT_EQ(table.front().m_markup, kFig176);
    EXPECT_EQ(table.back().m_byte, 178);
}

// The cache over a scratch folder and a clock the test sets.
class HtmlCacheTest : public ::testing::Test {
protected:
    void SetUp() override { m_database.m_texts[4] = "<p>one</p>"; }

    // Sets a file's last write time to seconds since 1970.
    static void SetWriteTime(const fs::path& path, int64_t seconds)
    {
        // The epoch of the file clock is left to the library, so the seconds are converted from
        // the system clock instead of being used as a file time directly.
        const auto when = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
        fs::last_write_time(path, when);
    }

    ScratchFolder m_folder{"html_cache_test"};
    // Left uncreated on purpose: the cache must make the folder when it first renders, and a test
    // that places files there itself has to create it beforehand.
    fs::path m_cacheFolder = m_folder.Path() / "Temp";
    std::wstring m_dbPath = m_folder.Wide() + L"/games.krh";
    FakeTextDatabase m_database{m_dbPath};
    CSettingsStore m_settings;
    // Starts at the real time because the files the cache writes get real write times. A made-up
    // moment could make a fresh file look old or lie in the future.
    int64_t m_now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Declared last because it takes the settings and the folder at construction. The clock reads
    // m_now at the time of the call, so a change made by a test takes effect at once.
    CHtmlCache m_cache{m_settings, m_cacheFolder.wstring(), [this] { return m_now; }};
};

TEST_F(HtmlCacheTest, RenderedOnceAndAgainAfterTheDatabaseChanged)
{
    WriteBytes(m_folder.Path() / "games.krh", 1);
    // A change time of 0 is older than a file rendered now, so the second request must find the
    // first file still valid.
    m_database.m_modified = 0;
    const std::wstring first = m_cache.GetHtmlCacheFile(m_database, 4);
    EXPECT_TRUE(fs::path(first).filename().string().starts_with("tmp{"));
    EXPECT_EQ(fs::path(first).extension(), ".krhtm");
    EXPECT_EQ(m_cache.GetHtmlCacheFile(m_database, 4), first);
    // One read after two requests shows that the second was answered from the cache, not just
    // given the same name again.
    EXPECT_EQ(m_database.m_reads, 1);

    // Puts the database's change ten seconds after the first file was written. Dividing by one
    // second turns the duration into a plain count, and the margin covers the fraction lost by
    // that.
    m_database.m_modified =
        fs::file_time_type::clock::to_sys(fs::last_write_time(first)).time_since_epoch() / std::chrono::seconds(1) + 10;
    const std::wstring second = m_cache.GetHtmlCacheFile(m_database, 4);
    EXPECT_NE(second, first);
    // The outdated file is deleted when its successor is made, and the new one has a new name, so
    // a stale file is not left for the size limit to find.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(m_database.m_reads, 2);
    const std::vector<CHtmlCacheEntry> entries = ReadHtmlCacheEntries(m_settings.GetBlob(kHtmlCacheEntriesKey));
    ASSERT_EQ(entries.size(), 1u);
    // The entry is replaced, not added to: the list still has one element, and it names the second
    // file for the same database path and record.
    EXPECT_EQ(entries[0], (CHtmlCacheEntry{m_dbPath, 4, second, 0}));
    std::ifstream in(fs::path(second), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<html><p>one</p></html>");

    // The database is gone: its entry goes at the next request.
    fs::remove(m_folder.Path() / "games.krh");
    // Cleaning drops entries whose database file no longer exists, even when the size and age
    // limits leave the rendered file alone.
    m_cache.CleanHtmlCache(kHtmlCacheMaxBytes, kHtmlCacheMaxDays);
    EXPECT_TRUE(ReadHtmlCacheEntries(m_settings.GetBlob(kHtmlCacheEntriesKey)).empty());
}

TEST_F(HtmlCacheTest, AGameRecordShowsItsMovesAndARecordBeyondTheDatabaseIsNamed)
{
    WriteBytes(m_folder.Path() / "games.krh", 1);
    // The game is parsed straight into record 5 of the fake, which has no text of its own. The
    // cache must then build a page from the game.
    ASSERT_TRUE(
        ParsePgnGame(L"[White \"Aster, Jon\"]\n[Black \"L\u00E9nk\"]\n\n1. e4 e5 2. Nf3 *\n", &m_database.m_games[5]));
    const std::wstring file = m_cache.GetHtmlCacheFile(m_database, 5);
    std::ifstream in(fs::path(file), std::ios::binary);
    const std::string html(std::istreambuf_iterator<char>(in), {});
    // The accented letter is written as the numeric entity 233, so the page reads the same
    // whatever character set is assumed for it.
    EXPECT_NE(html.find("<h3>Aster, Jon - L&#233;nk</h3>"), std::string::npos) << html;
    EXPECT_NE(html.find("1.e4 e5 2.Nf3"), std::string::npos) << html;
    // The page links back to the game by the number counted from 1, hence 6 for record 5.
    EXPECT_NE(html.find("<a href=\"gm:6@" + Utf8(m_dbPath) + "\">"), std::string::npos) << html;

    try {
        m_cache.GetHtmlCacheFile(m_database, 6);
        // Reached only if no exception was thrown. Without it the test would pass silently when a
        // missing record is accepted.
        ADD_FAILURE() << "a record beyond the database";
    } catch (const CException& error) {
        // The message counts from 1 as well: index 6 was asked for and is called record 7, in a
        // database whose highest index is 5.
        EXPECT_EQ(error.GetMessageText(), L"games.krh holds 6 records: there is no record 7.");
    }
}

TEST_F(HtmlCacheTest, OldestFilesGoUntilTheSizeAndAgeLimitsHold)
{
    fs::create_directories(m_cacheFolder);
    // Ten young files of 30 KB, the first the oldest.
    for (int i = 0; i < 10; ++i) {
        const fs::path file = m_cacheFolder / ("f" + std::to_string(i) + ".krhtm");
        WriteBytes(file, 30 * 1024);
        // Gives each file a write time one second after the previous one, all within the last
        // seventeen minutes. The order of age is therefore certain, and the age limit plays no
        // part in the first cleaning.
        SetWriteTime(file, m_now - 1000 + i);
    }
    // Larger than all the rendered files together. If other files counted towards the total, no
    // rendered file could stay, and if they were removed this one would be gone.
    WriteBytes(m_cacheFolder / "keep.txt", 400 * 1024);
    m_cache.CleanHtmlCache(kHtmlCacheMaxBytes, kHtmlCacheMaxDays);
    for (int i = 0; i < 10; ++i) {
        const fs::path file = m_cacheFolder / ("f" + std::to_string(i) + ".krhtm");
        // Ten files make 300 KB. Two must go: nine would still hold 270 KB, while the eight that
        // stay, 240 KB, fit within the limit.
        EXPECT_EQ(fs::exists(file), i >= 2) << i;
        if (i >= 2) {
            // The write time is what orders the files by age, so cleaning must leave it unchanged
            // on those that stay. Otherwise the next cleaning would choose by a false age.
            EXPECT_EQ(fs::file_time_type::clock::to_sys(fs::last_write_time(file)).time_since_epoch() /
                          std::chrono::seconds(1),
                      m_now - 1000 + i);
        }
    }
    EXPECT_TRUE(fs::exists(m_cacheFolder / "keep.txt"));

    // One file older than seven days goes even though the total is small.
    SetWriteTime(m_cacheFolder / "f2.krhtm", m_now - 8 * 86400);
    m_cache.CleanHtmlCache(kHtmlCacheMaxBytes, kHtmlCacheMaxDays);
    EXPECT_FALSE(fs::exists(m_cacheFolder / "f2.krhtm"));
    EXPECT_TRUE(fs::exists(m_cacheFolder / "f3.krhtm"));
}

TEST(HtmlCacheEntries, DamagedListKeepsTheEntriesBeforeTheDamage)
{
    const std::vector<CHtmlCacheEntry> entries{{L"/a/b.krh", 1, L"/t/tmp1.krhtm", 0},
                                               {L"/a/\u00E9.krh", 2, L"/t/tmp2.krhtm", 0}};
    SettingBlob blob = WriteHtmlCacheEntries(entries);
    EXPECT_EQ(ReadHtmlCacheEntries(blob), entries);
    // Cutting three bytes from the end damages the second entry alone. The first was read
    // completely and is kept.
    blob.resize(blob.size() - 3);
    EXPECT_EQ(ReadHtmlCacheEntries(blob), std::vector<CHtmlCacheEntry>(entries.begin(), entries.begin() + 1));
    blob[0] = 0xFF; // a count far beyond the data
    // With the count now huge, reading has to end where the data ends. Storage must not be
    // reserved from the count alone, and the first entry must still come out.
    blob[3] = 0x7F;
    EXPECT_EQ(ReadHtmlCacheEntries(blob).size(), 1u);
    // Two bytes are too few to hold even the count, so the result is empty instead of an error.
    EXPECT_TRUE(ReadHtmlCacheEntries(SettingBlob{1, 0}).empty());
}

// What the viewer's model asked of the frame and the window, as text.
class Recorder : public IChessTextFrame, public IChessTextView {
public:
    void PlayMedia(const std::wstring& media) override { m_calls.push_back(L"play " + media); }
    void NewGameFromFen(const std::wstring& fen) override { m_calls.push_back(L"fen " + fen); }
    void OpenFileLater(const std::wstring& path) override { m_calls.push_back(L"open " + path); }
    // Not recorded, unlike the requests around it, so the expected lists need not say how often
    // the model asks for the database.
    CGameDatabase* GetCurrentDatabase() override { return m_current; }
    void LoadDatabaseGame(int game, int ply, const std::wstring& path) override
    {
        m_calls.push_back(L"game " + std::to_wstring(game) + L" " + std::to_wstring(ply) + L" " + path);
    }
    // Plays the part of the browser window: it announces the navigation and completes it at once.
    // The value the model returns on completion is the scroll position to restore, which m_scrolls
    // keeps for the tests.
    void NavigateTo(const std::wstring& url) override
    {
        m_calls.push_back(L"go " + url);
        if (m_model != nullptr) {
            m_model->OnBeforeNavigate();
            m_scrolls.push_back(m_model->OnDocumentComplete(url));
        }
    }
    void EndViewer() override { m_calls.push_back(L"end"); }
    void OpenInBrowser(const std::wstring& url) override { m_calls.push_back(L"browser " + url); }
    // The word "current" in the record tells whether the model passed an open database or a path
    // alone. The returned name is made from the index, so the navigation that follows can be
    // predicted.
    std::wstring RenderText(CGameDatabase* database, const std::wstring& path, int index) override
    {
        m_calls.push_back(L"render " + std::wstring(database ? L"current " : L"") + path + L" " +
                          std::to_wstring(index));
        return L"/cache/tmp" + std::to_wstring(index) + L".krhtm";
    }
    void ReportLinkProblem(const std::wstring& text) override { m_calls.push_back(L"say " + text); }

    // Set after construction, because the model needs the recorder for its own constructor.
    // Without it a navigation is recorded but not completed.
    CChessTextModel* m_model = nullptr;
    CGameDatabase* m_current = nullptr;
    std::vector<std::wstring> m_calls;
    std::vector<int> m_scrolls;
};

class ChessTextModelTest : public ::testing::Test {
protected:
    void SetUp() override { m_recorder.m_model = &m_model; }
    // Must come before the model, which is given this object twice: once as the frame and once as
    // the view.
    Recorder m_recorder;
    CChessTextModel m_model{m_recorder, m_recorder, L"file:///prog/HTML/default.krhtm"};
    CSettingsStore m_settings;
};

TEST_F(ChessTextModelTest, StartsWithTheGivenThenTheLastThenTheHomeDocument)
{
    m_model.Start(L"", m_settings);
    EXPECT_EQ(m_recorder.m_calls.back(), L"go file:///prog/HTML/default.krhtm");
    // Home is already showing, so there is nowhere to go.
    EXPECT_FALSE(m_model.CanGoHome());

    m_settings.SetString(kTextLastDocKey, L"gm-free:doc");
    // The scroll position belongs to the last document and is restored with it, as the value
    // returned on completion shows.
    m_settings.SetInt(kTextLastScrollKey, 120);
    m_model.Start(L"", m_settings);
    EXPECT_EQ(m_recorder.m_calls.back(), L"go gm-free:doc");
    EXPECT_EQ(m_recorder.m_scrolls.back(), 120);

    // A document given at the start wins over the remembered one, which is still in the settings.
    // A plain path becomes a file address, with its space escaped.
    m_model.Start(L"/docs/a b.krhtm", m_settings);
    EXPECT_EQ(m_recorder.m_calls.back(), L"go file:///docs/a%20b.krhtm");
    // The help opens at its topic.
    m_model.Start(L"file:///prog/zn4_ce.htp#MEDIA_WIN", m_settings);
    EXPECT_EQ(m_recorder.m_calls.back(), L"go file:///prog/zn4_ce.htp#MEDIA_WIN");

    // A last document whose file was cleaned away.
    m_settings.SetString(kTextLastDocKey, L"file:///nowhere/tmp{1}.krhtm");
    m_model.Start(L"", m_settings);
    EXPECT_EQ(m_recorder.m_calls.back(), L"go file:///prog/HTML/default.krhtm");
}

TEST_F(ChessTextModelTest, HistoryMovesRepeatedDocumentsFirstAndBackRestoresTheScroll)
{
    m_model.OpenDocument(L"/d/a.krhtm");
    // The false result tells the view to follow the link itself, and the 40 is the scroll position
    // of the document being left. The next line does what the window would then do.
    EXPECT_FALSE(m_model.OnHotspot(L"b.krhtm", 40)); // the view navigates it
    m_recorder.NavigateTo(L"file:///d/b.krhtm");
    EXPECT_FALSE(m_model.OnHotspot(L"a.krhtm", 75));
    m_recorder.NavigateTo(L"file:///d/a.krhtm");
    // Three navigations leave two entries, because returning to the first document moves its entry
    // to the front. The second keeps 75, the position at which it was left.
    ASSERT_EQ(m_model.GetHistory().size(), 2u);
    EXPECT_EQ(m_model.GetHistory()[0].m_url, L"file:///d/a.krhtm");
    EXPECT_EQ(m_model.GetHistory()[1], (CTextHistoryEntry{L"file:///d/b.krhtm", 75}));

    ASSERT_TRUE(m_model.CanGoBack());
    m_model.GoBack();
    EXPECT_EQ(m_recorder.m_calls.back(), L"go file:///d/b.krhtm");
    EXPECT_EQ(m_recorder.m_scrolls.back(), 75);
    // Going back moved along the history to its oldest entry, so there is nothing further back.
    EXPECT_FALSE(m_model.CanGoBack());
    EXPECT_TRUE(m_model.OnHotspot(L"", 0)); // an empty link does nothing

    // The position passed in is stored with the document now showing, so the next start can return
    // to both.
    m_model.SaveSettings(m_settings, 33);
    EXPECT_EQ(m_settings.GetString(kTextLastDocKey), L"file:///d/b.krhtm");
    EXPECT_EQ(m_settings.GetInt(kTextLastScrollKey, 0), 33);
    CChessTextModel reloaded(m_recorder, m_recorder, L"home");
    reloaded.LoadSettings(m_settings);
    EXPECT_EQ(reloaded.GetHistory(), m_model.GetHistory());
    SettingBlob cut = WriteTextHistory({{L"file:///x", 5}, {L"file:///y", 6}});
    // The second entry loses its end and is dropped, while the complete one before it survives, as
    // with the cache's list.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(ReadTextHistory(cut), (std::vector<CTextHistoryEntry>{{L"file:///x", 5}}));
}

TEST(SplitLinkObject, NumbersBeforeTheFirstAtAndThePathAfterIt)
{
    struct Case {
        const wchar_t* object;
        bool ok;
        int first, second;
        const wchar_t* path;
    };
    // The first "@" ends the numbers, so a colon or another "@" in the path is kept as part of it.
    // Without an "@" the colon does the separating, a missing second number reads as 0, and an
    // object without a path is refused.
    const Case cases[] = {
        {L"12:40@/db/games.krh", true, 12, 40, L"/db/games.krh"},
        {L"12:40@/db/a:b@c.krh", true, 12, 40, L"/db/a:b@c.krh"},
        {L"5@rel/games.krh", true, 5, 0, L"rel/games.krh"},
        {L"7:games.krh", true, 7, 0, L"games.krh"},
        {L"12:40@", false, 0, 0, L""},
        {L"", false, 0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        CLinkTarget target;
        ASSERT_EQ(SplitLinkObject(c.object, target), c.ok);
        // After a refusal the target's content is not defined by this test, so it is not compared.
        if (!c.ok) continue;
        EXPECT_EQ(target.m_first, c.first);
        EXPECT_EQ(target.m_second, c.second);
        EXPECT_EQ(target.m_path, c.path);
    }
}

TEST_F(ChessTextModelTest, LinksGoToTheFrameWithResolvedPathsAndNumbersFromOne)
{
    ScratchFolder folder{"text_links_test"};
    const std::wstring d = folder.Wide() + L"/d";
    fs::create_directories(fs::path(Utf8(d)) / "sub");
    fs::create_directories(fs::path(Utf8(folder.Wide())) / "m");
    // The files must exist, since a link to a missing one is reported instead of followed. One
    // name holds a colon and an "@" to show that such a path survives the whole way from link to
    // frame.
    for (const char* file : {"d/games.krh", "d/a:b@c.krh", "d/sub/other.krh", "d/sub/more.krh", "m/lesson.wma"})
        WriteBytes(fs::path(Utf8(folder.Wide())) / file, 1);
    FakeTextDatabase current(d + L"/games.krh");
    // Links to this database are to be served by the open object, while other databases are passed
    // on by path.
    m_recorder.m_current = &current;
    const std::wstring document = PathToFileUrl(d + L"/sub/doc.krhtm");
    m_model.OnDocumentComplete(document);
    struct Case {
        std::wstring link;
        bool handled;
        std::vector<std::wstring> calls;
    };
    // The game number loses one on the way to the frame, but the ply does not: "gm:12:40" loads
    // game 11 at ply 40. Relative paths start from the folder of the document, and a backslash
    // separates folders like a slash. Opening a game, database or medium ends the viewer first; a
    // rendered text keeps it open and navigates.
    const Case cases[] = {
        // Game and record numbers count from 1, as the games list shows them.
        {L"gm:12:40@" + d + L"/a:b@c.krh", true, {L"end", L"game 11 40 " + d + L"/a:b@c.krh"}},
        {L"gm:1:6@..\\games.krh", true, {L"end", L"game 0 6 " + d + L"/games.krh"}},
        {L"gm:../games.krh", true, {L"end", L"game 0 0 " + d + L"/games.krh"}},
        {L"txt:5@../games.krh", true, {L"render current " + d + L"/games.krh 4", L"go file:///cache/tmp4.krhtm"}},
        {L"txt:6@other.krh", true, {L"render " + d + L"/sub/other.krh 5", L"go file:///cache/tmp5.krhtm"}},
        {L"txt:", true, {}},
        {L"db:more.krh", true, {L"end", L"open " + d + L"/sub/more.krh"}},
        {L"cms:../../m/lesson.wma", true, {L"end", L"play " + folder.Wide() + L"/m/lesson.wma"}},
        // A missing file is named as the link writes it; the viewer stays.
        {L"txt:2@Examples.krh", true, {L"say The file Examples.krh was not found."}},
        {L"gm:1:6@Examples.pgn", true, {L"say The file Examples.pgn was not found."}},
        {L"db:Examples.pgn", true, {L"say The file Examples.pgn was not found."}},
        {L"cms:Lesson.wma", true, {L"say The file Lesson.wma was not found."}},
        {L"mms://server/lesson", true, {L"end", L"play mms://server/lesson"}},
        {L"fen:8/8/8/8/8/8/8/K6k w - - 0 1", true, {L"end", L"fen 8/8/8/8/8/8/8/K6k w - - 0 1"}},
        {L"https://example.org/", true, {L"browser https://example.org/"}},
        {L"file:///d/x.krhtm", false, {}},
        {L"other.krhtm", false, {}},
        {L"zz:1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.link));
        m_recorder.m_calls.clear();
        // Navigating to a rendered text changes the current document: start each case from the same one.
        m_model.OnDocumentComplete(document);
        // True means the link is finished with, even if it did nothing or only reported a problem.
        // False leaves it to the view, as for ordinary pages and unknown schemes.
        EXPECT_EQ(m_model.HandleLink(c.link), c.handled);
        EXPECT_EQ(m_recorder.m_calls, c.calls);
    }

    // Without a "file:" document a relative path does not resolve: the link
    // is not taken, and nothing reaches the frame.
    m_model.OnDocumentComplete(L"about:blank");
    m_recorder.m_calls.clear();
    EXPECT_FALSE(m_model.HandleLink(L"txt:5@games.krh"));
    EXPECT_FALSE(m_model.HandleLink(L"db:games.krh"));
    EXPECT_TRUE(m_recorder.m_calls.empty());
}

TEST(FenImageSource, FenThenSquaresAndArrows)
{
    CFenImageSource parsed;
    // The %20 is decoded before the position is stored. Semicolons and commas both separate the
    // marks: a colour letter with one square is a marked square, with two squares an arrow. The
    // last two pieces fit neither form and are skipped without failing the rest.
    ASSERT_TRUE(ParseFenImageSource(L"FEN:8/8/8/8/8/8/8/K6k%20w - - 0 1;Ge4;Rd5,Ge2e4;x;toolong1", parsed));
    EXPECT_EQ(parsed.m_fen, L"8/8/8/8/8/8/8/K6k w - - 0 1");
    ASSERT_EQ(parsed.m_squares.size(), 2u);
    EXPECT_EQ(parsed.m_squares[0].colour, ColourGreen);
    EXPECT_EQ(parsed.m_squares[1].colour, ColourRed);
    ASSERT_EQ(parsed.m_arrows.size(), 1u);
    EXPECT_EQ(parsed.m_arrows[0].colour, ColourGreen);
    // The prefix alone is not enough: with no position after it there is nothing to draw, and the
    // source is refused.
    EXPECT_FALSE(ParseFenImageSource(L"fen:;;", parsed));
    EXPECT_FALSE(ParseFenImageSource(L"http://x/y.png", parsed));
}

} // namespace
