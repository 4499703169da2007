#pragma once
// Why a connection to the online server ended when the server, not the
// client, is at fault, and the bounds past which a reply or the send queue
// ends the connection.
//
// Bounds, all within what the protocol's own messages can need:
// - a frame body (either direction): kMaxFrameBodyLength, 4 MiB;
// - the send queue: one frame of that size with its length word
//   (kMaxQueuedSendBytes); a server that lets more pile up does not read;
// - a book reply (9933): kMaxBookReplyRecords records, the position's and one
//   per book move, as the position record names at most 255 moves (one name
//   byte each, behind a length byte);
// - a stored game (9930, 9931): kMaxOnlineGameBytes, which holds the header
//   and the longest game the rules allow (17,697 plies, even if every move
//   took the 3-byte escaped form);
// - games kept per search: kMaxOnlineSearchGames (OnlineGameDatabase.h).

#include "databases/online/ServerPacket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace talvorn {

inline constexpr size_t kMaxQueuedSendBytes = size_t{kMaxFrameBodyLength} + 4;
inline constexpr uint32_t kMaxBookReplyRecords = 256;
// How long the logout waits for queued bytes to leave.
inline constexpr std::chrono::milliseconds kLogoutDrainLimit{1000};
inline constexpr uint32_t kMaxOnlineGameBytes = 64u << 10;

enum class SessionFailure {
    None,
    // An awaited reply, or the taking of the logout, did not come within the
    // reply time-out.
    TimedOut,
    // A frame or packet that is not sound.
    Damaged,
    // A frame or reply beyond the bounds above.
    BeyondBound,
    // The send queue would grow beyond its bound: the server does not read.
    PeerNotReading,
};

// How a reader of a server payload found it.
enum class PayloadStatus { Sound, Damaged, BeyondBound };

// The message shown for a failure; `detail` (may be empty) names what was
// refused.
std::wstring DescribeSessionFailure(SessionFailure failure, const std::wstring& detail);

} // namespace talvorn
