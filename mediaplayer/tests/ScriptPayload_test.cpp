/*
 * Tests two parsers: ParseScriptPayload on raw packet bytes and ParseLessonScript on the text of a
 * lesson. Rows built with EncodeScriptPayload check that encoding and parsing agree, while rows
 * built with Bytes spell out the packet by hand. The lesson tests cover one script that is read in
 * full and a list of single lines that must each be refused.
 */
#include "mediaplayer/lesson/LessonScript.h"
#include "mediaplayer/pipeline/ScriptPayload.h"

#include <gtest/gtest.h>

using namespace talvorn;
using namespace talvorn::media;

namespace {

// Takes ints so that character literals and plain zeros can share one list without casts.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(ScriptPayload, IsReadWithinThePacketOnly)
{
    struct Case {
        const char* m_name;
        std::vector<uint8_t> m_bytes;
        bool m_read;
        std::u16string m_type;
        std::u16string m_text;
    };
    // Characters are two bytes, low byte first, and a zero pair ends a string. In "odd last byte"
    // the pairs give "m", the end mark and "x"; the lone 'y' makes no pair and is dropped. A
    // missing end mark is accepted, an empty type is not.
    const Case cases[] = {
        {"both ended", EncodeScriptPayload(u"move", u"e2e4"), true, u"move", u"e2e4"},
        {"text not ended", Bytes({'m', 0, 0, 0, 'x', 0, 'y', 0}), true, u"m", u"xy"},
        {"type not ended", Bytes({'m', 0, 'v', 0}), true, u"mv", u""},
        {"odd last byte", Bytes({'m', 0, 0, 0, 'x', 0, 'y'}), true, u"m", u"x"},
        {"empty text", EncodeScriptPayload(u"clear", u""), true, u"clear", u""},
        {"beyond the text", Bytes({'m', 0, 0, 0, 'x', 0, 0, 0, 'z', 0}), true, u"m", u"x"},
        {"non-ASCII", EncodeScriptPayload(u"text", u"Läufer \u265E"), true, u"text", u"Läufer \u265E"},
        {"empty type", Bytes({0, 0, 'x', 0, 0, 0}), false, u"", u""},
        {"empty packet", {}, false, u"", u""},
        {"one byte", Bytes({'m'}), false, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        const auto command = ParseScriptPayload(c.m_bytes);
        // A mismatch here leaves the whole test, so the rows after it do not run.
        ASSERT_EQ(command.has_value(), c.m_read);
        if (command) {
            EXPECT_EQ(command->m_type, c.m_type);
            EXPECT_EQ(command->m_text, c.m_text);
        }
    }
}

TEST(LessonScript, ReadsSettingsAndCommands)
{
    const LessonScript script = ParseLessonScript("# a lesson\n"
                                                  "audio: tone 440 2.5\r\n"
                                                  "codec: wmav2\n"
                                                  "\n"
                                                  "1500 text Bauer nach e4\n"
                                                  "0 clear\n");
    EXPECT_EQ(script.m_audio, LessonAudio::tone);
    EXPECT_EQ(script.m_toneSeconds, 2.5);
    EXPECT_EQ(script.m_codec, LessonCodec::wmav2);
    // Stops before the indexing below if a command is missing. Commands keep the order of the
    // script: 1500 stays ahead of 0.
    ASSERT_EQ(script.m_commands.size(), 2u);
    EXPECT_EQ(script.m_commands[0].m_milliseconds, 1500);
    EXPECT_EQ(script.m_commands[0].m_text, u"Bauer nach e4");
    EXPECT_EQ(script.m_commands[1].m_type, u"clear");
    EXPECT_EQ(script.m_commands[1].m_text, u"");
}

TEST(LessonScript, NamesTheLineItCannotRead)
{
    const char* const bad[] = {"audio: tone 440\n", "audio: tone -1 2\n", "codec: mp3\n", "rate: fast\n",
                               "channels: 3\n", "colour: red\n", "12x move\n", "nonsense\n",
                               // Times beyond what a lesson holds.
                               "start: 9223372036854775807\n", "start: -1000000000001\n", "1000000000001 move\n",
                               "99999999999999999999 move\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        try {
            ParseLessonScript(std::string("# first\n") + text);
            ADD_FAILURE() << "accepted";
        } catch (const LessonScriptError& error) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(std::string(error.what()).rfind("line 2:", 0), 0u) << error.what();
        }
    }
}

} // namespace
