// The learning file both engine builds share: records Quendra 13 writes load
// into 12.1's differently ordered hash entries field by field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engines/quendra/EngineState.h"
#include "engines/quendra/Learning.h"
#include "engines/quendra/tests/EngineFilesTestSupport.h"

using namespace quendra;

namespace {

class Variant121LearningTest : public quendra_test::EngineFilesTest { };

// Writes six records byte by byte, has the engine load them through the option, then finds each
// one again by both of its keys. Fields are compared one at a time because the hash entry orders
// them differently from the file.
TEST_F(Variant121LearningTest, RecordsOfTheOtherBuildLoadAsTheyWere)
{
    // Little-endian records as the file holds them, for both sides.
    std::vector<LearningRecord> records;
    for (int i = 0; i < 6; ++i) {
        const uint32_t k = 0x9E3779B9u * static_cast<uint32_t>(i + 1);
        // Odd i sets the side bit, so three records belong to each side. Scores run from -700 to
        // 800, which covers both signs.
        const uint16_t flags =
            static_cast<uint16_t>(0x8000 | (i % 2 ? kLearningSideBit : 0) | (6 + i) << 8 | kHashExact | 1);
        records.push_back({k, k ^ 0x5A5A5A5Au, static_cast<uint16_t>(0x0C1C + i), static_cast<int16_t>(i * 300 - 700),
                           static_cast<uint16_t>(100 + i), flags});
    }
    std::string bytes;
    // Lowest byte first whatever the host's own order: a score of -700 is 0xFD44 and goes out as
    // 44 FD.
    const auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(kLearningMagic, 4);
    for (const LearningRecord& r : records) {
        put(r.key0, 4);
        put(r.key1, 4);
        put(r.move, 2);
        put(static_cast<uint16_t>(r.score), 2);
        put(r.weight, 2);
        put(r.flags, 2);
    }
    std::filesystem::create_directories(Engines());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the engine opens the file.
    std::ofstream(Engines() + kLearningFileName, std::ios::binary) << bytes;

    // Going through false first makes the second call a real change to on, whatever state learning
    // was in.
    SetEngineOption(u"Position Learning", u"false");
    SetEngineOption(u"Position Learning", u"true");
    for (const LearningRecord& r : records) {
        const int side = (r.flags & kLearningSideBit) ? 1 : 0;
        const HashEntry* found = nullptr;
        // Scans the whole table so the test does not depend on which slot the loader picks.
        for (uint32_t i = 0; i < g_hash.entryCount && !found; ++i)
            if (g_hash.table[side][i].key0 == r.key0 && g_hash.table[side][i].key1 == r.key1)
                found = &g_hash.table[side][i];
        ASSERT_NE(found, nullptr) << r.key0;
        EXPECT_EQ(found->move, r.move);
        EXPECT_EQ(found->score, r.score);
        // The side bit is masked out on both sides of the comparison; the choice of table has
        // already checked the side.
        EXPECT_EQ(found->flags & ~kLearningSideBit, r.flags & ~kLearningSideBit);
        // Loading ages each weight by one, in both builds.
        EXPECT_EQ(found->extra, r.weight - 1);
    }
}

// Counts saves through the file replacement hook. The second switch-off must neither write again
// nor disturb another option's bit.
TEST_F(Variant121LearningTest, SwitchingLearningOffTwiceSavesOnce)
{
    int saves = 0;
    SetReplaceFileHook([&] { ++saves; });
    // One learned entry for the current position.
    g_hash.learningWeight = 100;
    StoreHashEntry(kHashLearned | kHashExact | g_hash.generation, 50, 9, 1, 0);
    g_hash.learningWeight = 0;
    g_learning.learningChanged = true;
    const uint32_t before = g_engine.engineFlags;
    SetEngineOption(u"Position Learning", u"false");
    SetEngineOption(u"Position Learning", u"false");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(g_engine.engineFlags, before & ~kFlagPositionLearning);
}

} // namespace
