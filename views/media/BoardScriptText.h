#pragma once
// The texts of a lesson's script events and the bytes they carry: the
// six-bit text form ("GA", "GX" and the pieces "P<i>"/"F<i>" of a split
// command), the "TEXT" form (ten decimal digits of a byte count, then hex
// pairs), and the encoders the lesson tools write them with.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvorn::media {

// The most bytes one command may decode to: the player's script queue never
// holds more, so a larger claim is a damaged or hostile lesson.
inline constexpr size_t kMaxScriptBytes = 16u << 20;

// An upper bound of the bytes a six-bit text decodes to: its length plus,
// for every digit, its run length ("0" counting 10).
size_t SixBitCapacity(std::u16string_view text);
// Decodes into buffer (at most capacity bytes); the number of bytes, or -1
// when a character is not of the form.
int64_t DecodeSixBit(std::u16string_view text, uint8_t* buffer, size_t capacity);
// The whole text decoded; nothing when it is invalid.
std::optional<std::vector<uint8_t>> DecodeSixBit(std::u16string_view text);

// The decimal value of the first ten characters; -1 when there are fewer or
// one is not a digit.
int64_t HexCount(std::u16string_view text);
// Fills count bytes from the hex pairs after the ten count digits; pairs
// beyond count are ignored, bytes without a pair are 0, a character that is
// not a hex digit counts as 0.
void DecodeHex(std::u16string_view text, uint8_t* buffer, size_t count);

// The shortest six-bit text of the bytes (runs of zero groups as digits).
std::u16string EncodeSixBit(const std::vector<uint8_t>& bytes);
// The "TEXT" form of the bytes.
std::u16string EncodeHexText(const std::vector<uint8_t>& bytes);

// Joins the pieces of split commands and decodes each event's text. Events
// arrive on the player's decode thread while the window clears the pieces on
// its own thread: every operation takes the gatherer's lock.
class CScriptGatherer {
public:
    // The bytes of the command an event completes, or nothing (a piece that
    // is not the last, a dropped or malformed event, an unknown type).
    std::optional<std::vector<uint8_t>> OnEvent(std::u16string_view type, std::u16string_view text);
    // A new file or a position change: pieces gathered so far are dropped.
    void Clear();

private:
    void ClearLocked();

    std::mutex m_mutex;
    std::u16string m_gathered;
    int m_lastPiece = -1;
};

} // namespace talvorn::media
