/*
 * Records which game is picked and, in opening training, turns its main line into preview text. A
 * selection passes from OnSelect through the database and the formatter into m_preview. A failed
 * read comes back as a message for the caller to show.
 */
#include "dialogs/SelectTrainingForm.h"

#include "core/chess/Game.h"
#include "databases/GameDatabase.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

namespace talvorn {

namespace {

// Games count from 0 but the message counts from 1: game 0 without an error text gives "Game 1
// cannot be read."
std::wstring MessageOf(const std::wstring& text, int game)
{
    return text.empty() ? L"Game " + std::to_wstring(game + 1) + L" cannot be read." : text;
}

} // namespace

std::wstring CSelectTrainingForm::OnSelect(int game, const CMoveTextFormatter& formatter)
{
    if (m_pDatabase == nullptr) return {};
    m_nSelected = game;
    if (!m_bOpening) return {};
    // Cleared before the read, so that the last game's line does not stay when nothing is selected
    // or the read throws.
    m_preview.clear();
    if (game < 0) return {};
    CGame read;
    try {
        m_pDatabase->ReadGame(read, game);
    } catch (const CException& error) {
        return MessageOf(error.GetMessageText(), game);
    } catch (const std::exception& error) {
        return MessageOf(Utf8ToWide(error.what()), game);
    }
    formatter.FormatMoveSequence(read.GetStartMoveNumber(), read.GetMainLine(), m_preview);
    // The formatter leaves a blank after every move.
    while (!m_preview.empty() && m_preview.back() == L' ')
        m_preview.pop_back();
    return {};
}

void CSelectTrainingForm::OnActivate(int game)
{
    if (game >= 0) m_nSelected = game;
}

} // namespace talvorn
