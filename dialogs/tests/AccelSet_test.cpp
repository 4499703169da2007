/*
 * Checks how shortcut sets are stored, loaded and searched. The first test writes sets to bytes,
 * damages some and counts the records that survive; the second follows the choice between a stored
 * set and the default one; the last looks up commands by typed character. Records are given as
 * flags, key and command, and each test builds its own data.
 */
#include "dialogs/AccelSet.h"

#include <gtest/gtest.h>

using namespace talvorn;

namespace {

// Writes a proper block, then overwrites the count in its first four bytes, low byte first, so
// that the count can disagree with the records that follow.
std::vector<unsigned char> Blob(uint32_t count, std::initializer_list<CAcceleratorRecord> records)
{
    std::vector<unsigned char> blob = WriteAccelBlob(AccelList(records));
    for (int i = 0; i < 4; ++i)
        blob[static_cast<size_t>(i)] = static_cast<unsigned char>(count >> (8 * i));
    return blob;
}

TEST(AccelSet, StoredSetsRoundTripAndDamagedCountsReadOnlyWholeRecords)
{
    const AccelList set{{0x0B, 'K', 32777}, {0x02, '+', 32867}, {0x03, 0x25, 32794}};
    AccelList read;
    ParseAccelBlob(WriteAccelBlob(set), read);
    EXPECT_EQ(read, set);

    struct Case {
        const char* what;
        std::vector<unsigned char> blob;
        size_t records;
    };
    std::vector<unsigned char> cut = WriteAccelBlob(set);
    // The missing 3 bytes spoil only the last of three records, so two are expected.
    cut.resize(cut.size() - 3);
    const Case cases[] = {
        {"count past the block", Blob(0xFFFFFFFF, {{0x0B, 'K', 32777}}), 1},
        {"record cut short", cut, 2},
        {"count below the records", Blob(1, {{0x0B, 'K', 32777}, {0x03, 'T', 32794}}), 1},
        {"key 0 dropped", Blob(2, {{0x03, 0, 32777}, {0x03, 'T', 32794}}), 1},
        {"shorter than a count", {1, 0}, 0},
    };
    for (const Case& c : cases) {
        AccelList list;
        ParseAccelBlob(c.blob, list);
        EXPECT_EQ(list.size(), c.records) << c.what;
    }

    std::vector<unsigned char> high = Blob(1, {{0x0B, 'K', 32777}});
    // Byte 4, right after the count, holds the record's flags. 0xEB is 0x0B with the bits 0xE0
    // added, and reading must drop those.
    high[4] = 0xEB;
    AccelList cutFlags;
    ParseAccelBlob(high, cutFlags);
    ASSERT_EQ(cutFlags.size(), 1u);
    EXPECT_EQ(cutFlags[0].m_flags, 0x0B);
}

TEST(AccelSet, StoredSetOrTheDefaultAndSameKeys)
{
    // The default set comes from accelerator resource 128.
    const unsigned char accelerators[] = {0x0B, 0, 'N', 0, 0x09, 0x80, 0, 0, 0x83, 0, 'T', 0, 0xDA, 0x80, 0, 0};
    const TalvornResourceEntry entries[] = {{"#9", 128, 0, accelerators, sizeof accelerators}};
    const CResourceModule module(L"fixture", entries);
    CResourceChain chain;
    chain.Add(&module);

    CSettingsStore settings;
    // Starts with an entry of its own to show that loading replaces the list and does not append
    // to it.
    AccelList list{{0x03, 'Q', 1}};
    LoadAccelSet(settings, chain, list);
    const AccelList defaults{{0x0B, 'N', 32777}, {0x03, 'T', 32986}};
    EXPECT_EQ(list, defaults);
    // A stored set without records counts like no stored set, so the defaults are expected again.
    const std::vector<unsigned char> empty = Blob(0, {});
    settings.SetBlob(kAccelSetKey, empty.data(), empty.size());
    LoadAccelSet(settings, chain, list);
    EXPECT_EQ(list, defaults);

    // Once a set with a record is stored, it is used alone, without the defaults mixed in.
    StoreAccelSet(settings, {{0x0B, 'K', 32777}});
    LoadAccelSet(settings, chain, list);
    EXPECT_EQ(list, (AccelList{{0x0B, 'K', 32777}}));

    // The no-highlight bit does not make another key.
    const AccelList keys{{0x02, 48, 1}, {0x03, 48, 2}};
    // 0x01 and 0x03 differ only in the bit 0x02, so the second entry matches. The first lacks 0x01
    // and is another key.
    EXPECT_EQ(FindAccel(keys, {0x01, 48, 9}), 1);
    EXPECT_TRUE(IsSameAccelKey({0x03, 'T', 1}, {0x01, 'T', 2}));
    EXPECT_FALSE(IsSameAccelKey({0x03, 48, 1}, {0x02, 48, 1}));
    // 0x0B adds 0x08 to 0x03, and that bit does make another key.
    EXPECT_EQ(FindAccel(keys, {0x0B, 48, 9}), -1);
}

// Character shortcuts answer the character typed, whatever Shift it took;
// Ctrl and Alt still count, and a virtual key of the same code is no match.
TEST(AccelSet, CharacterShortcutsMatchTheTypedCharacter)
{
    // The two '+' entries differ in 0x08, the Ctrl bit, so Ctrl decides between commands 32867 and
    // 1. 'Y' carries the virtual-key bit 0x01, so typing Y finds nothing.
    const AccelList set{{0x02, '+', 32867}, {0x00, '-', 32868}, {0x00, '0', 109}, {0x08, '+', 1}, {0x01, 'Y', 1241}};
    struct Case {
        wchar_t typed;
        bool control;
        bool alt;
        unsigned command;
    };
    const Case cases[] = {
        {L'+', false, false, 32867}, {L'-', false, false, 32868}, {L'0', false, false, 109}, {L'+', true, false, 1},
        {L'+', false, true, 0},      {L'Y', false, false, 0},     {L'*', false, false, 0},   {0, false, false, 0},
    };
    // A result of 0 means that no command was found, as for the typed null character.
    for (const Case& c : cases)
        EXPECT_EQ(FindCharacterCommand(set, c.typed, c.control, c.alt), c.command)
            << static_cast<int>(c.typed) << " ctrl " << c.control << " alt " << c.alt;
}

} // namespace
