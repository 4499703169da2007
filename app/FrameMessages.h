#pragma once
// The main frame's application messages (WM_APP + n), posted to the frame's
// message target by other components, worker threads and a second instance.

#include "platform/MessageTarget.h"

namespace talvorn {

inline constexpr unsigned WM_FRAME_OPEN_PASSED_FILE = kAppMessageBase + 0x00; // payload: the file name
inline constexpr unsigned WM_FRAME_COACH_ALERT = kAppMessageBase + 0x01;
inline constexpr unsigned WM_FRAME_MARK_MOVE_GREEN = kAppMessageBase + 0x03;
inline constexpr unsigned WM_FRAME_MARK_MOVE_RED = kAppMessageBase + 0x04;
inline constexpr unsigned WM_FRAME_PLAY_MEDIA = kAppMessageBase + 0x0A;
inline constexpr unsigned WM_FRAME_NEW_GAME_FROM_FEN = kAppMessageBase + 0x0B;
inline constexpr unsigned WM_FRAME_LOAD_DB_GAME = kAppMessageBase + 0x0C;
inline constexpr unsigned WM_FRAME_OPEN_FILE = kAppMessageBase + 0x0D;
inline constexpr unsigned WM_FRAME_ACTIVATE = kAppMessageBase + 0x0E;
inline constexpr unsigned WM_FRAME_LOOKUP_POSITION = kAppMessageBase + 0x0F;
inline constexpr unsigned WM_FRAME_MARK_SQUARES = kAppMessageBase + 0x10;
inline constexpr unsigned WM_FRAME_GET_DATABASE = kAppMessageBase + 0x11;
inline constexpr unsigned WM_FRAME_LOAD_DB_GAME_EX = kAppMessageBase + 0x12;

// Commands the frame itself answers.
inline constexpr unsigned ID_HELP_CONTENTS = 9;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_LOAD_GAME = 32786;

} // namespace talvorn
