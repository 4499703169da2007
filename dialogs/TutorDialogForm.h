#pragma once
// The coach's text-and-buttons dialog without windows: its two command
// button records and text, and the tactics feedback built on it (the
// question's hints, the hint level reached and the solution of a choice
// question). The wx dialog shows what the form holds and hands it its
// button presses.

#include "core/binary/TrainingQuestion.h"
#include "platform/CommandTable.h"

#include <array>
#include <optional>
#include <string>

namespace talvorn {

// String table numbers of the coach's dialogs.
enum TutorDialogString : unsigned {
    kStringWrongMove = 251,
    kStringHint = 252,
    kStringSecondHint = 253,
    kStringTutorOk = 254,
    kStringYes = 255,
    kStringNo = 256,
    kStringCancel = 119,
    kStringWrongChoice = 800,
};

// Commands of the coach's buttons that end it with their number as its result
// (1 OK, 6 Yes, 7 No; Cancel is the table's ID_CLOSE, 2).
enum TutorDialogCommand : int {
    kTutorOkCommand = 1,
    kTutorYesCommand = 6,
    kTutorNoCommand = 7,
};

struct CTutorButtonRecord {
    int m_nCommand = 0;
    int m_nTextId = 0;
    bool m_bEnabled = true;
    bool m_bEndsDialog = true;

    friend bool operator==(const CTutorButtonRecord&, const CTutorButtonRecord&) = default;
};

// What a button press does: end the dialog with the command, or send the
// command to the dialog itself.
struct CTutorButtonAction {
    bool ends = false;
    int command = 0;

    friend bool operator==(const CTutorButtonAction&, const CTutorButtonAction&) = default;
};

class CGenericTutorForm {
public:
    CGenericTutorForm();
    virtual ~CGenericTutorForm() = default;

    void SetText(const std::wstring& text) { m_strText = text; }
    const std::wstring& GetText() const { return m_strText; }
    void SetButton(int index, const CTutorButtonRecord& record);
    const CTutorButtonRecord& GetButton(int index) const;
    // The text with Yes (6) and No (7), both ending the dialog.
    void SetTextAndButtons(const std::wstring& text);

    // The press of button 0 or 1.
    CTutorButtonAction OnCommandButton(int index) const;
    // A command sent to the dialog by a button that does not end it; true
    // when the form handled it.
    virtual bool OnCommand(int command);

protected:
    std::array<CTutorButtonRecord, 2> m_buttons;
    std::wstring m_strText;
};

// The string tables' texts the tactics form shows.
struct CTacticsTexts {
    std::wstring wrongMove;
    std::wstring wrongChoice;
};

class CTacticsTrainingForm : public CGenericTutorForm {
public:
    explicit CTacticsTrainingForm(CTacticsTexts texts) : m_texts(std::move(texts)) { }

    // The feedback on an answer: the text (or "Wrong Move" / "Wrong Choice"
    // when empty), OK, and "Hint" enabled when the question has a first hint.
    void ShowQuestion(const std::wstring& text, const CTrainingQuestion& question);
    void OnShowFirstHint();
    void OnShowSecondHint();
    // For a choice question: the comment of the first best answer (empty
    // when the question has none), and OK in button 0.
    void OnShowSolution();
    bool OnCommand(int command) override;

    const CTrainingQuestion& GetQuestion() const { return m_question; }
    int GetHintLevel() const { return m_question.m_hintsUsed; }
    void SetHintLevel(int level) { m_question.m_hintsUsed = level; }

private:
    void RaiseHintLevel(int level);

    CTacticsTexts m_texts;
    CTrainingQuestion m_question;
};

} // namespace talvorn
