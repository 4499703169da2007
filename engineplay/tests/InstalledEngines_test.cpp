/*
 * Checks how installed engines, their paths and the default engine and book are looked up in a
 * registry. The test fills a registry of its own from text, with two engine keys that overlap, and
 * passes it to each lookup. Later steps change that same registry, so the checks before them
 * depend on the order.
 */
#include "engineplay/InstalledEngines.h"

#include "platform/ProgramFolder.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace talvorn {

namespace {

TEST(InstalledEngines, BothEngineKeysMergeSortedAndOnce)
{
    CRegistry registry;
    registry.LoadFromText(
        "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Quendra 13]\n@=\"/opt/e/q13.so\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines4\\Engine]\n@=\"Engines\\\\engine.so\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines\\Quendra 13]\n@=\"/old/q13.so\"\n\"HelpRef\"=\"Old\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines\\Quendra 12.1]\n@=\"/opt/e/q12.so\"\n"
        "\"HelpRef\"=\"Q12\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Engines]\n@=\"Quendra 12.1\"\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Talvorn 4]\n\"DefaultBook\"=\"/opt/b/book.bin\"\n");

    std::vector<std::wstring> names;
    GetInstalledEngineNames(names, registry);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Engine", L"Quendra 12.1", L"Quendra 13"}));

    // Single values: the first engine key wins, the second fills in.
    EXPECT_EQ(GetEnginePath(L"Quendra 13", registry), L"/opt/e/q13.so");
    // Only the second key has a HelpRef for Quendra 13, yet the result is empty: an engine found
    // in the first key is read from there alone, and its missing values are not filled from the
    // second.
    EXPECT_EQ(GetEngineHelpRef(L"Quendra 13", registry), L"");
    EXPECT_EQ(GetEnginePath(L"Quendra 12.1", registry), L"/opt/e/q12.so");
    EXPECT_EQ(GetEngineHelpRef(L"Quendra 12.1", registry), L"Q12");
    // A relative path is taken from the program folder, and its backslashes become slashes.
    EXPECT_EQ(GetEnginePath(L"Engine", registry), GetProgramFolder() + L"/Engines/engine.so");
    EXPECT_EQ(GetEnginePath(L"Missing", registry), L"");
    // A name that would lead through the registry path to another key finds no engine.
    EXPECT_EQ(GetEnginePath(L"..\\Engines4", registry), L"");
    // The first engine key has no default value yet, so the name comes from the second.
    EXPECT_EQ(GetDefaultEngineName(registry), L"Quendra 12.1");
    EXPECT_EQ(GetDefaultBookPath(registry), L"/opt/b/book.bin");

    // The empty value name sets the key's default value, which now wins over the second key's
    // Quendra 12.1.
    registry.SetString(kFirstEngineKey, L"", L"Quendra 13");
    EXPECT_EQ(GetDefaultEngineName(registry), L"Quendra 13");
    // A default book of the program folder is named relative to it.
    registry.SetString(kProgramKey, L"DefaultBook", L"Books\\Openings.vtg");
    EXPECT_EQ(GetDefaultBookPath(registry), GetProgramFolder() + L"/Books/Openings.vtg");
    EXPECT_EQ(GetDefaultEngineName(CRegistry()), L"");
}

} // namespace

} // namespace talvorn
