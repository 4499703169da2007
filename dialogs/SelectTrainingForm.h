#pragma once
// The choice of a training game without windows: the game the user picked in
// the tree of a training database (the caller opens and releases it), and in
// opening training the picked game's main line as a preview. OK waits for a
// game.

#include "core/chess/MoveTextFormatter.h"

#include <cstdint>
#include <string>

namespace talvorn {

class CGameDatabase;

inline constexpr uint32_t kOpeningTrainingTemplate = 198;
inline constexpr uint32_t kEndgameTrainingTemplate = 199;

class CSelectTrainingForm {
public:
    CSelectTrainingForm(CGameDatabase* database, bool opening) : m_pDatabase(database), m_bOpening(opening) { }

    // The tree's selection: a game, or -1 for nothing or a group that only
    // groups. In opening training the game is read and its main line from
    // the start becomes the preview (empty for -1). Returns the failure's
    // message when the game cannot be read (the preview is then empty).
    std::wstring OnSelect(int game, const CMoveTextFormatter& formatter);
    // A double tap on a game: it is chosen and the dialog ends with OK.
    void OnActivate(int game);

    bool CanConfirm() const { return m_nSelected >= 0; }
    int GetSelected() const { return m_nSelected; }
    bool IsOpening() const { return m_bOpening; }
    const std::wstring& GetPreview() const { return m_preview; }
    uint32_t GetTemplateId() const { return m_bOpening ? kOpeningTrainingTemplate : kEndgameTrainingTemplate; }
    const wchar_t* GetHelpTopic() const { return m_bOpening ? L"OP_TRAINING_DIALOG" : L"EG_TRAINING_DIALOG"; }

private:
    CGameDatabase* m_pDatabase;
    int m_nSelected = -1;
    bool m_bOpening;
    std::wstring m_preview;
};

} // namespace talvorn
