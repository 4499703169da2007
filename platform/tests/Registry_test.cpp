/*
 * Checks the registry kept as text: keys in brackets, each followed by its named values. One test
 * parses a text with damaged lines, one saves and parses again, and one goes through a file on
 * disk. Lookups take a full key path and a value name, where the empty name means the key's
 * default value, written as @ in the text.
 */
#include "platform/Registry.h"

#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace talvorn {

namespace {

const std::wstring kEngines = L"HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4";

TEST(Registry, ReadsKeysAndValuesSkippingDamagedLines)
{
    CRegistry registry;
    // The text starts with a UTF-8 byte order mark and mixes both kinds of line end; neither may
    // become part of a key or value. A damaged line costs only itself, so the last key is still
    // read.
    registry.LoadFromText("\xEF\xBB\xBF; installed engines\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4]\r\n"
                          "@=\"Quendra 13\"\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Quendra 13]\n"
                          "@=\"Engines/quendra13.so\"\n"
                          "\"HelpRef\" = \"Quendra \\\"13\\\" \\\\ help\"\n"
                          "\"Level\"=dword:0000001a\n"
                          "\"Broken\"=\"no end\n"
                          "\"BadNumber\"=dword:xyz\n"
                          "\"Trailing\"=\"a\" b\n"
                          "no equals sign\n"
                          "[unterminated\n"
                          "\"Orphan\"=\"after a bad key\"\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Skarrow\\Deep\\Key]\n");

    EXPECT_EQ(registry.GetString(kEngines, L""), L"Quendra 13");
    const std::wstring quendra = kEngines + L"\\quendra 13"; // keys ignore case
    EXPECT_EQ(registry.GetString(quendra, L""), L"Engines/quendra13.so");
    EXPECT_EQ(registry.GetString(quendra, L"helpref"), L"Quendra \"13\" \\ help");
    // The digits after dword: are hexadecimal: 1a is 16 + 10 = 26.
    EXPECT_EQ(registry.GetDword(quendra, L"Level"), 26u);
    EXPECT_EQ(registry.GetString(quendra, L"Level"), std::nullopt); // not a string
    // Orphan follows a key line without its closing bracket, so it must not fall to the key that
    // was open before.
    for (const wchar_t* name : {L"Broken", L"BadNumber", L"Trailing", L"Orphan"})
        EXPECT_FALSE(registry.GetValue(quendra, name).has_value()) << name;

    // A key exists when it or a key below it is named.
    EXPECT_TRUE(registry.KeyExists(kEngines + L"\\Skarrow"));
    // Keys match by whole path parts: Skar is only the beginning of the name Skarrow.
    EXPECT_FALSE(registry.KeyExists(kEngines + L"\\Skar"));
    // Only the direct children are listed, spelled as in the text. Skarrow appears although only a
    // key two levels below it was written; Deep and Key do not.
    EXPECT_EQ(registry.GetSubKeyNames(kEngines), (std::vector<std::wstring>{L"Quendra 13", L"Skarrow"}));
    EXPECT_TRUE(registry.GetSubKeyNames(kEngines + L"\\Missing").empty());
}

TEST(Registry, SavedTextReadsBackTheSame)
{
    CRegistry registry;
    registry.SetString(kEngines, L"", L"Quendra 13");
    // The format has one value per line, so the line break and the quotes must be escaped. So must
    // the final backslash, which would otherwise swallow the closing quote.
    registry.SetString(kEngines + L"\\Quendra 13", L"HelpRef", L"line\nbreak \"quoted\" \u00e9\\");
    registry.SetDword(kEngines + L"\\Quendra 13", L"Level", 0xFFFFFFFFu);
    // A key without any values has to survive saving as well.
    registry.CreateKey(L"HKEY_CURRENT_USER\\Software\\Corvane\\Talvorn 4\\TMP");

    CRegistry copy;
    copy.LoadFromText(registry.SaveToText());
    EXPECT_EQ(copy.SaveToText(), registry.SaveToText());
    EXPECT_EQ(copy.GetString(kEngines + L"\\Quendra 13", L"HelpRef"), L"line\nbreak \"quoted\" \u00e9\\");
    EXPECT_EQ(copy.GetDword(kEngines + L"\\Quendra 13", L"Level"), 0xFFFFFFFFu);
    EXPECT_TRUE(copy.KeyExists(L"HKEY_CURRENT_USER\\Software\\Corvane\\Talvorn 4\\TMP"));

    // Deleting a key takes the keys below it along, while keys in other branches stay.
    copy.DeleteKey(kEngines);
    EXPECT_FALSE(copy.KeyExists(kEngines + L"\\Quendra 13"));
    EXPECT_TRUE(copy.KeyExists(L"HKEY_CURRENT_USER\\Software"));
}

TEST(Registry, FileRoundTripAndMissingFile)
{
    const auto folder = std::filesystem::temp_directory_path() / ("registry_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring path = Utf8ToWide((folder / "registry.txt").string());

    CRegistry registry;
    // A missing file makes Load return false instead of throwing, and the registry can still be
    // filled and saved.
    EXPECT_FALSE(registry.Load(path));
    registry.SetString(kEngines, L"", L"Skarrow");
    registry.Save(path);
    registry.SetString(kEngines, L"", L"Other");
    registry.Save(path); // replaces the file as a whole

    // Reads into a fresh object, so the value can only come from the file.
    CRegistry reread;
    EXPECT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.GetString(kEngines, L""), L"Other");
    std::filesystem::remove_all(folder);
}

} // namespace

} // namespace talvorn
