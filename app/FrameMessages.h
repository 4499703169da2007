#pragma once
// The main frame's application messages (WM_APP + n), posted to the frame's
// message target by other components, worker threads and a second instance.
// Those the game and training controllers post (the coach's alert 0x01, the
// marked moves 0x03, 0x04 and 0x10, and the frame command) belong to
// engineplay/FrameLink.h, included here.

#include "engineplay/FrameLink.h"
#include "platform/CommandTable.h"
#include "platform/MessageTarget.h"

#include <string>

namespace talvorn {

inline constexpr unsigned WM_FRAME_OPEN_PASSED_FILE = kAppMessageBase + 0x00; // payload: the file name
inline constexpr unsigned WM_FRAME_PLAY_MEDIA = kAppMessageBase + 0x0A;
inline constexpr unsigned WM_FRAME_NEW_GAME_FROM_FEN = kAppMessageBase + 0x0B;
inline constexpr unsigned WM_FRAME_LOAD_DB_GAME = kAppMessageBase + 0x0C;
inline constexpr unsigned WM_FRAME_OPEN_FILE = kAppMessageBase + 0x0D;
inline constexpr unsigned WM_FRAME_ACTIVATE = kAppMessageBase + 0x0E;
inline constexpr unsigned WM_FRAME_LOOKUP_POSITION = kAppMessageBase + 0x0F;
inline constexpr unsigned WM_FRAME_GET_DATABASE = kAppMessageBase + 0x11;
inline constexpr unsigned WM_FRAME_LOAD_DB_GAME_EX = kAppMessageBase + 0x12;
// 0x13 is the game end's announcement (GameEndAnnouncer.h).
// The session ends (SIGTERM, SIGHUP): the frame closes as Exit does.
inline constexpr unsigned WM_FRAME_END_SESSION = kAppMessageBase + 0x14;
// A file kept current while the program runs could not be written; payload:
// the CUnwrittenFile.
inline constexpr unsigned WM_FRAME_FILE_NOT_KEPT = kAppMessageBase + 0x15;

// The payloads: WM_FRAME_OPEN_PASSED_FILE, WM_FRAME_OPEN_FILE and
// WM_FRAME_LOAD_DB_GAME (wParam the game number) carry the path as a
// std::wstring, WM_FRAME_LOOKUP_POSITION (wParam the minimum rating, 0 none)
// a CPosition. The current database is asked directly of the frame
// (CChessFrame::GetCurrentDatabase): a posted message cannot answer.
struct CLoadDbGameRequest {
    int m_gameNumber = 0;
    int m_moveOrdinal = 0;
    std::wstring m_path;
};

} // namespace talvorn
