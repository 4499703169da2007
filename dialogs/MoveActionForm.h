#pragma once
// The "New Move" and "Choose Line" questions without their windows: what each
// button of the move-action dialog answers for the selected row of the move
// lines list (row 0 the line itself, row n its variation n - 1), and which
// control has the focus when the dialog opens, from the action chosen last.

namespace talvorn {

// Control ids of the two dialogs.
enum MoveActionControl : int {
    kMoveActionList = 1113,
    kOverwriteButton = 1115,
    kInsertButton = 1062,
    kNewLineButton = 1116,
    kNewMainLineButton = 1117,
    kAlwaysCheckBox = 242,
    kSelectLineList = 1099,
};

inline constexpr const wchar_t* kLastMoveActionKey = L"MoveActionDialog:LastMoveAction";

// Sets the action the button answers for the row; "Overwrite" and "Insert"
// set the variation too (the row's, for a variation row), the other two
// leave it. False for an id that is no action button.
bool ApplyMoveActionButton(int button, int row, int& action, int& variation);

// The control the focus starts on for the action remembered last.
int FocusForLastMoveAction(int lastAction);

} // namespace talvorn
