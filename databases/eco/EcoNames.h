#pragma once
// The texts around the ECO code: the opening names (strings 50000-50499, one
// per code A00 ... E99, each "A00 Name"), read from the names file that lies
// beside the classification table, and the pane's own texts.

#include "core/chess/Game.h"
#include "databases/eco/EcoClassifier.h"

#include <optional>
#include <string>
#include <string_view>

namespace talvorn {

constexpr unsigned kStringUnknownOpening = 362;
constexpr unsigned kStringStartPosition = 363;
constexpr unsigned kStringFirstEcoName = 50000;
constexpr int kEcoCodeCount = 500;

// The names file of a table: the table's path with the extension "names".
std::wstring EcoNamesPath(const std::wstring& tablePath);
// Reads "CODE<TAB>NAME" lines (UTF-8) and registers each as the string of its
// code. Lines that name no valid code are skipped. Returns the names taken.
int LoadEcoNames(const std::wstring& path);
// The same for the names file's text.
int RegisterEcoNames(std::string_view text);
// The opening's name of a code without the code in front; empty when unknown.
std::wstring GetEcoName(int code);
void RegisterEcoStrings();

// Opens "ECO/eco.krcod" in the program folder, or "ECO/eco.cod" when that
// does not exist, and registers the names beside it. Returns the table's path
// (empty when neither exists).
std::wstring OpenInstalledEcoClassifier(CECOClassifier& classifier, const std::wstring& programFolder);

// What the status bar's ECO pane shows for the game; nothing (the pane is
// disabled) without a game.
std::optional<std::wstring> GetEcoPaneText(const CGame* game);

} // namespace talvorn
