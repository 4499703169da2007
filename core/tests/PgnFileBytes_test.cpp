// Reading a PGN file from its bytes (decoding only tag and comment texts)
// must give what reading its decoded wide text gives: the same tokens with
// the same values, the same games.

#include "core/pgn/PgnFileText.h"
#include "core/pgn/PgnGameStream.h"
#include "core/pgn/PgnLexer.h"
#include "core/pgn/PgnTextDecoder.h"
#include "core/util/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvorn {

namespace {

// One PGN input as raw bytes, with a name that identifies it in failure messages.
struct Fixture {
    const char* name;
    std::string bytes;
};

// Writes the FF FE mark and then two bytes per character, low byte first, so U+00E9 becomes E9 00.
// Characters above U+FFFF would lose their upper bits, since no surrogate pairs are made.
std::string Utf16Le(std::wstring_view text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    return bytes;
}

const std::vector<Fixture>& Fixtures()
{
    // Built once, on the first call, and shared by both tests. In these literals a \x escape
    // swallows all hex digits that follow it, so a byte placed before a letter from a to f or a
    // digit needs the literal split at that point.
    static const std::vector<Fixture> fixtures = {
        {"plain", "[Event \"A\"]\n[White \"B, C\"]\n\n1. e4 e5 2. Nf3 {ok} Nc6 (2... d6 $1 3. d4!?) 3. Bb5 a6 1-0\n"},
        {"escapes and quotes", "[Event \"say \\\"hi\\\" \\\\ \"x\" y\"]\n[Site \"open]\n1. d4 *"},
        {"Windows-1252 bytes",
         "[White \"M\xFCller\"]\n[Black \"\x8Akoda\x80\"]\n1. e4 {caf\xE9 \x93q\x94} \xA0 e5 ; r\xE9st\n 2. f4 *"},
        {"UTF-8 everywhere",
         "[White \"M\xC3\xBCller \xE2\x82\xAC\"]\n1. e4 \xE2\x80\x94 e5 {\xF0\x9F\x98\x80 ok} 2. Nf3\xC3\xA9 Nc6 *"},
        {"UTF-8 mark", "\xEF\xBB\xBF[White \"\xC3\xA9\"]\n1. e4 {\xC3\xA9\xFF} *"},
        {"UTF-16 LE mark", Utf16Le(L"[W \"\u00E9\"] e4 *")},
        {"damage", "[E \"1\"] 1. e4 ) e5 [E \"2\"] 1. d4 ( e4 [E \"3\"] nf3 e8=q 8 Nbd2 N1d2 0-0 O-O-O -- $ 12 *"},
        {"unfinished", "[E \"a\"] 1. e4 {open \xE9 comment"},
        {"unclosed tag string", "[E \"a\xE9"},
        {"UTF-8 symbols",
         "[E \"\xC3\xA9\"] 1. e4 \xC2\xB1 \xE2\x88\x93 \xE2\xA9\xB2 \xE2\xA9\xB1 \xE2\x88\x9E +- -+ N *"},
        {"single-byte symbol", "[E \"\xE9\"] 1. e4 \xB1 d5 {\xB1} *"},
        {"open comment before a game", "[E \"1\"] 1. e4 {open\n[E \"2\"] 1. d4 *"},
    };
    return fixtures;
}

TEST(PgnFileBytes, LexerGivesTheTokensOfTheDecodedText)
{
    // Prepares the character classes before either lexer runs.
    InitSanCharClasses();
    for (const Fixture& f : Fixtures()) {
        const std::wstring text = DecodePgnBytes(f.bytes);
        std::string_view bytes = f.bytes;
        // The byte lexer works on single bytes and cannot take two-byte units, so the UTF-16
        // fixture is left to the stream test below.
        if (bytes.starts_with("\xFF\xFE")) continue; // read through the decoded text
        const bool marked = bytes.starts_with("\xEF\xBB\xBF");
        // The mark is not part of the game text, so the byte lexer must not see it. The encoding
        // is still detected from the full bytes, mark included.
        if (marked) bytes.remove_prefix(3);
        size_t markLength = 0;
        const PgnTextDecoder decoder = PgnTextDecoder::ForCodePage(DetectTextCodePage(f.bytes, markLength));
        PgnLexer wide(text);
        PgnByteLexer narrow(bytes, &decoder);
        // Runs both lexers in step until the end token. Skips are passed over on each side
        // separately, because one character may be several bytes and so give a different number of
        // them.
        for (int i = 0;; ++i) {
            PgnToken a, b;
            int kindA, kindB;
            // Characters that start no token may count once per byte.
            while ((kindA = wide.NextToken(a)) == kPgnSkip) { }
            while ((kindB = narrow.NextToken(b)) == kPgnSkip) { }
            // Stops at the first difference, since later tokens would no longer line up. It also
            // means that testing kindA for the end covers both lexers.
            ASSERT_EQ(kindA, kindB) << f.name << " token " << i;
            // Compares the field that belongs to the token's kind; for other kinds the matching
            // kind is enough.
            if (kindA == kPgnTagName || kindA == kPgnTagString || kindA == kPgnComment) {
                EXPECT_EQ(a.text, b.text) << f.name << " token " << i;
            } else if (kindA == kPgnNumber || kindA == kPgnMoveSymbol) {
                EXPECT_EQ(a.number, b.number) << f.name << " token " << i;
            } else if (kindA == kPgnMove) {
                EXPECT_EQ(a.move, b.move) << f.name << " token " << i;
            }
            if (kindA == kPgnEnd) break;
        }
    }
}

// Compares two element lists in order, going down into variations. Each tree is passed along with
// its list because an element's comment text and its variation are looked up through the tree it
// came from.
bool SameElements(const PgnGameTree& treeA, const std::vector<PgnElement>& a, const PgnGameTree& treeB,
                  const std::vector<PgnElement>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || !(a[i].move == b[i].move) || a[i].number != b[i].number) return false;
        if (a[i].kind == PgnElement::kComment && treeA.Text(a[i]) != treeB.Text(b[i])) return false;
        if (a[i].kind == PgnElement::kVariation &&
            !SameElements(treeA, treeA.Variation(a[i]), treeB, treeB.Variation(b[i])))
            return false;
    }
    return true;
}

TEST(PgnFileBytes, StreamReadsTheGamesOfTheDecodedText)
{
    for (const Fixture& f : Fixtures()) {
        std::vector<PgnStreamGame> fromText, fromBytes;
        // Both readers hand over games through a callback and return a count. The counts and the
        // collected games are compared separately, so a game counted but not delivered on one side
        // is noticed.
        const int textCount =
            ReadPgnGameTrees(DecodePgnBytes(f.bytes), [&](PgnStreamGame&& g) { fromText.push_back(std::move(g)); });
        const int byteCount =
            ReadPgnFileGameTrees(f.bytes, [&](PgnStreamGame&& g) { fromBytes.push_back(std::move(g)); });
        ASSERT_EQ(byteCount, textCount) << f.name;
        // The loop indexes both lists with one counter, so unequal sizes have to end the test
        // here; the tag lists below are guarded in the same way.
        ASSERT_EQ(fromBytes.size(), fromText.size()) << f.name;
        for (size_t g = 0; g < fromText.size(); ++g) {
            const PgnStreamGame& a = fromText[g];
            const PgnStreamGame& b = fromBytes[g];
            EXPECT_EQ(a.rejected, b.rejected) << f.name << " game " << g;
            EXPECT_EQ(a.cutShort, b.cutShort) << f.name << " game " << g;
            EXPECT_EQ(a.tree.result, b.tree.result) << f.name << " game " << g;
            ASSERT_EQ(a.tree.tags.size(), b.tree.tags.size()) << f.name << " game " << g;
            for (size_t t = 0; t < a.tree.tags.size(); ++t) {
                EXPECT_EQ(a.tree.tags[t].name, b.tree.tags[t].name) << f.name;
                EXPECT_EQ(a.tree.tags[t].value, b.tree.tags[t].value) << f.name;
            }
            EXPECT_TRUE(SameElements(a.tree, a.tree.elements, b.tree, b.tree.elements)) << f.name << " game " << g;
        }
    }
}

TEST(PgnFileBytes, DecoderFollowsTheFileEncoding)
{
    std::wstring out;
    size_t markLength = 0;
    PgnTextDecoder::ForCodePage(DetectTextCodePage("a \xC3\xA9 b", markLength)).Decode("\xC3\xA9", out);
    EXPECT_EQ(out, L"\u00E9");
    // E9 followed by a space is not valid UTF-8, so the sample is taken as single-byte text, where
    // 80 is the euro sign.
    PgnTextDecoder::ForCodePage(DetectTextCodePage("a \xE9 b", markLength)).Decode("\xE9\x80", out);
    EXPECT_EQ(out, L"\u00E9\u20AC");
    // The output still holds the two characters from the previous call, so the exact match shows
    // that Decode replaces the text instead of appending to it.
    PgnTextDecoder(PgnTextDecoder::kUtf8).Decode("ok", out);
    EXPECT_EQ(out, L"ok");
}

} // namespace

} // namespace talvorn
