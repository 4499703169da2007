/*
 * Each link request becomes a message posted to the frame, its arguments packed in the payload, so
 * the call returns before the frame acts on it.
 */
#include "app/shell/FrameTextLinks.h"

#include "app/FrameMessages.h"

namespace talvorn {

void CFrameTextLinks::PlayMedia(const std::wstring& media)
{
    m_frame.PostMessage(WM_FRAME_PLAY_MEDIA, 0, 0, MakePayload(media));
}

void CFrameTextLinks::NewGameFromFen(const std::wstring& fen)
{
    m_frame.PostMessage(WM_FRAME_NEW_GAME_FROM_FEN, 0, 0, MakePayload(fen));
}

void CFrameTextLinks::OpenFileLater(const std::wstring& path)
{
    m_frame.PostMessage(WM_FRAME_OPEN_FILE, 1, 0, MakePayload(path));
}

void CFrameTextLinks::LoadDatabaseGame(int gameNumber, int ply, const std::wstring& path)
{
    // One payload carries all three values, since both number parameters are left at 0.
    m_frame.PostMessage(WM_FRAME_LOAD_DB_GAME_EX, 0, 0, MakePayload(CLoadDbGameRequest{gameNumber, ply, path}));
}

} // namespace talvorn
