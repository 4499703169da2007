#pragma once
// What the chess document viewer's links ask of the main frame, as messages
// to the frame's message target: they arrive once the modal viewer has
// closed. The current database is asked directly (a post cannot answer).

#include "platform/MessageTarget.h"
#include "views/documents/ChessTextModel.h"

#include <functional>
#include <string>

namespace talvorn {

// The payload of WM_FRAME_LOAD_DB_GAME_EX from a document's "gm:" link.
class CFrameTextLinks : public IChessTextFrame {
public:
    CFrameTextLinks(CMessageTargetHandle frame, std::function<CGameDatabase*()> currentDatabase)
        : m_frame(frame), m_currentDatabase(std::move(currentDatabase))
    { }

    void PlayMedia(const std::wstring& media) override;
    void NewGameFromFen(const std::wstring& fen) override;
    void OpenFileLater(const std::wstring& path) override;
    CGameDatabase* GetCurrentDatabase() override { return m_currentDatabase ? m_currentDatabase() : nullptr; }
    void LoadDatabaseGame(int gameNumber, int ply, const std::wstring& path) override;

private:
    CMessageTargetHandle m_frame;
    std::function<CGameDatabase*()> m_currentDatabase;
};

} // namespace talvorn
