/*
 * Checks a keyed settings store through its getters and through the bytes it writes. The helpers
 * at the top pass a store through an in-memory file in either direction, so tests can compare
 * whole files with literal byte vectors. One reference file of four entries serves the round trip,
 * the merge into existing entries and the truncation cases. The rest pins down how an entry's
 * separate integer, text and block fields behave when it changes type, is assigned or is loaded
 * over.
 */
#include "core/util/SettingsStore.h"
#include "platform/MemFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvorn {

namespace {

using Bytes = std::vector<unsigned char>;

// Four entries in key order, one of each type and the empty key.
const Bytes kAllTypesFile = {
    4, 0, 0,   0,                                                                      // count
    1, 0, 0,   0,   7,   0,   0,   0,                                                  // "" int 7
    7, 0, 'A', ':', 'B', 'l', 'o', 'b', 0, 2,    3,    0,    0,    0,   1,    2,    3, // "A:Blob" block 01 02 03
    6, 0, 'A', ':', 'I', 'n', 't', 0,   0, 0xFE, 0xFF, 0xFF, 0xFF,                     // "A:Int" int -2
    7, 0, 'B', ':', 'N', 'a', 'm', 'e', 0, 1,    5,    0,    'Z',  'o', 0xC3, 0xAB, 0, // "B:Name" text "Zoë"
};

Bytes Saved(const CSettingsStore& store)
{
    CMemFile file;
    store.Save(file);
    return file.Bytes();
}

// Loads into an empty store, so the result depends on the bytes alone; the merge test calls Load
// itself because it needs earlier entries. A caller that passes no flag ignores whether the load
// was complete.
CSettingsStore Loaded(const Bytes& bytes, bool* complete = nullptr)
{
    CSettingsStore store;
    CMemFile file(bytes);
    const bool result = store.Load(file);
    if (complete) *complete = result;
    return store;
}

TEST(SettingsStore, FileFormRoundTripsByteForByte)
{
    CSettingsStore store;
    // The keys are set in the reverse of key order, so a match with the reference bytes shows that
    // Save sorts them itself.
    store.SetString(L"B:Name", L"Zo\u00eb");
    store.SetInt(L"A:Int", -2);
    const unsigned char block[] = {1, 2, 3};
    store.SetBlob(L"A:Blob", block, sizeof block);
    store.SetInt(L"", 7);
    // Stored lengths count the terminating zero: "A:Blob" has 7, the empty key 1, and "Zoë" 5,
    // since its last letter takes two bytes in UTF-8. The integers are little-endian, so -2
    // becomes FE FF FF FF.
    EXPECT_EQ(Saved(store), kAllTypesFile);

    bool complete = false;
    const CSettingsStore back = Loaded(kAllTypesFile, &complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(back.GetCount(), 4u);
    EXPECT_EQ(back.GetInt(L"A:Int", 0), -2);
    EXPECT_EQ(back.GetString(L"B:Name"), L"Zo\u00eb");
    EXPECT_EQ(back.GetBlob(L"A:Blob"), (Bytes{1, 2, 3}));
    EXPECT_EQ(back.GetInt(L"", 0), 7);
    EXPECT_EQ(Saved(back), kAllTypesFile);
}

TEST(SettingsStore, GettersDefaultsAndFieldsOfEachKind)
{
    CSettingsStore store;
    EXPECT_TRUE(store.GetBool(L"Missing", 5));
    EXPECT_FALSE(store.GetBool(L"Missing", 0));
    EXPECT_EQ(store.GetInt(L"Missing", 42), 42);
    EXPECT_EQ(store.GetStringDefault(L"Missing", L"def"), L"def");
    EXPECT_TRUE(store.GetBlob(L"Missing").empty());
    // Equal addresses show that the getter returns a reference to one shared empty block for
    // missing keys, not to something made per call.
    EXPECT_EQ(&store.GetBlob(L"Missing"), &store.GetBlob(L"Other"));
    EXPECT_EQ(store.FindEntry(L"Missing"), nullptr);

    // A set writes its own field and the type; the other fields stay, and
    // each getter reads its own field whatever the type.
    store.SetInt(L"Media::Volume", 3);
    store.SetString(L"Media::Volume", L"loud");
    EXPECT_EQ(store.FindEntry(L"Media::Volume")->m_type, CSettingValue::typeString);
    EXPECT_EQ(store.GetInt(L"Media::Volume", 0), 3);
    // The boolean getter works from the integer field: the 3 set before the text still counts as
    // true.
    EXPECT_TRUE(store.GetBool(L"Media::Volume", false));
    EXPECT_EQ(store.GetString(L"Media::Volume"), L"loud");
    EXPECT_EQ(store.GetInt(L"Media:Volume", -1), -1); // keys compare exactly
    EXPECT_EQ(store.GetInt(L"media::volume", -1), -1);

    store.RemoveKey(L"Media::Volume");
    // Removing a key that is already gone must do no harm.
    store.RemoveKey(L"Media::Volume");
    EXPECT_TRUE(store.IsEmpty());
}

TEST(SettingsStore, AssignmentCopiesOnlyTheTypedField)
{
    CSettingsStore source;
    source.SetInt(L"K", 9);
    source.SetString(L"K", L"text");
    CSettingsStore target;
    target.SetInt(L"Gone", 1);
    target = source;
    // Assignment replaces the whole content, so a key the source lacks disappears instead of being
    // merged.
    EXPECT_EQ(target.FindEntry(L"Gone"), nullptr);
    EXPECT_EQ(target.GetString(L"K"), L"text");
    // The result 0, not the default -1, shows that the entry exists but that the source's 9 was
    // left behind: its type was text when it was copied.
    EXPECT_EQ(target.GetInt(L"K", -1), 0);
}

TEST(SettingsStore, LoadMergesIntoExistingEntries)
{
    CSettingsStore store;
    store.SetInt(L"Kept", 1);
    // Three of the file's keys are first given another type: text where an integer will arrive, an
    // integer where a block will, and a block where a text will. "Kept" is not in the file and
    // must survive.
    store.SetString(L"A:Int", L"old text");
    store.SetInt(L"A:Blob", 55);
    store.SetBlob(L"B:Name", "xy", 2);
    CMemFile file(kAllTypesFile);
    ASSERT_TRUE(store.Load(file));

    EXPECT_EQ(store.GetInt(L"Kept", 0), 1);
    const CSettingValue* wasText = store.FindEntry(L"A:Int");
    EXPECT_EQ(wasText->m_type, CSettingValue::typeInt);
    EXPECT_EQ(wasText->m_int, -2);
    EXPECT_TRUE(wasText->m_text.empty()); // the old text is emptied
    const CSettingValue* wasInt = store.FindEntry(L"A:Blob");
    EXPECT_EQ(wasInt->m_int, 55); // a field of another kind stays
    // Loading a text empties the entry's old block, just as loading an integer empties its old
    // text; the integer field is the one that stays.
    EXPECT_TRUE(store.FindEntry(L"B:Name")->m_block.empty());
}

TEST(SettingsStore, CountsThatMeanNothingAndRepeatedKeys)
{
    // After the count come the bytes of a whole entry: key length 1, the empty key, type 0 and a
    // four-byte integer. A loader that went on past a count of 0 or -1 would end with two entries
    // and a position beyond 4.
    const Bytes zero = {0, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 9};
    const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 9, 9, 9, 9};
    for (const Bytes& bytes : {zero, negative}) {
        CSettingsStore store;
        store.SetInt(L"X", 1);
        CMemFile file(bytes);
        EXPECT_TRUE(store.Load(file));
        EXPECT_EQ(store.GetCount(), 1u);
        EXPECT_EQ(file.GetPosition(), 4u);
    }

    // Both entries have the key "k", with the values 1 and then 2; the later one wins.
    const Bytes twice = {2, 0, 0, 0, 2, 0, 'k', 0, 0, 1, 0, 0, 0, 2, 0, 'k', 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(Loaded(twice).GetInt(L"k", 0), 2);
}

TEST(SettingsStore, UnknownTypeCodeReadsNoValue)
{
    // Type 7 carries no value, so the next bytes are the next key.
    const Bytes bytes = {2, 0, 0, 0, 2, 0, 'u', 0, 7, 2, 0, 'v', 0, 0, 3, 0, 0, 0};
    bool complete = false;
    CSettingsStore store = Loaded(bytes, &complete);
    EXPECT_TRUE(complete);
    // The type code is kept as read, which is what lets the save below reproduce the file.
    EXPECT_EQ(store.FindEntry(L"u")->m_type, 7);
    EXPECT_EQ(store.GetInt(L"v", 0), 3);
    EXPECT_EQ(Saved(store), bytes); // the odd code survives a save
}

TEST(SettingsStore, DamagedFilesStopCleanlyKeepingWholeEntries)
{
    struct Case {
        const char* name;
        Bytes bytes;
        size_t entriesKept;
    };
    // Most of these rows claim more data than follows. Load must stop at the real end, report
    // failure and not add the entry whose key or value was cut short.
    std::vector<Case> cases = {
        {"empty file", {}, 0},
        {"half a count", {4, 0}, 0},
        {"huge count, no entries", {0xFF, 0xFF, 0xFF, 0x7F}, 0},
        {"huge key length", {1, 0, 0, 0, 0xFF, 0xFF, 'a', 0}, 0},
        {"huge block count", {1, 0, 0, 0, 2, 0, 'b', 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 0},
        {"huge text length", {1, 0, 0, 0, 2, 0, 't', 0, 1, 0xFF, 0xFF, 'x', 0}, 0},
    };
    // Every cut of the well-formed file keeps exactly the entries before the cut.
    const size_t entryEnds[] = {12, 29, 42, 59};
    // Starts at 4, just behind the count. A cut at 30, for example, lies past the ends 12 and 29
    // but before 42, so two entries are kept. The full size of 59 is left out because that file is
    // whole.
    for (size_t cut = 4; cut < kAllTypesFile.size(); ++cut) {
        size_t kept = 0;
        while (kept < 4 && entryEnds[kept] <= cut)
            ++kept;
        cases.push_back({"cut well-formed file", Bytes(kAllTypesFile.begin(), kAllTypesFile.begin() + cut), kept});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        // Starts as true, so the expected false has to come from Load.
        bool complete = true;
        const CSettingsStore store = Loaded(c.bytes, &complete);
        EXPECT_FALSE(complete);
        EXPECT_EQ(store.GetCount(), c.entriesKept);
    }
}

} // namespace

} // namespace talvorn
