#pragma once
// Keys of the settings store that more than one part of the program reads or
// writes: the part the setting steers and the settings pages that edit it,
// each in its own module. A key used by one class only is a constant of that
// class. The texts are the settings file's own: never change one.

namespace talvorn {

// The engine kernel, and the engine and level pages.
inline constexpr const wchar_t* kEngineNameKey = L"AIKernel:EngineName";
inline constexpr const wchar_t* kEnginePathKey = L"AIKernel:EnginePath";
inline constexpr const wchar_t* kBookPathKey = L"AIKernel:BookPath";
inline constexpr const wchar_t* kBookModeKey = L"AIKernel:BookMode";
inline constexpr const wchar_t* kPonderKey = L"AIKernel:Ponder";
inline constexpr const wchar_t* kLimitEloKey = L"AIKernel:LimitElo";
inline constexpr const wchar_t* kSimulatedEloKey = L"AIKernel:SimulatedElo";
inline constexpr const wchar_t* kAIModeKey = L"AIKernel:AIMode";
inline constexpr const wchar_t* kCoachEnabledKey = L"Tutor:Enabled";
// The engine's hash size in megabytes, for every engine.
inline constexpr const wchar_t* kEngineHashKey = L"Engine:Hash";

// The board's pictures and colours, and the board page.
inline constexpr const wchar_t* kDefaultBoardKey = L"BmpManager:DefaultBoard";
inline constexpr const wchar_t* kDefaultPiecesKey = L"BmpManager:DefaultPieces";
inline constexpr const wchar_t* kDarkSquareColourKey = L"BmpManager:ColorDark";
inline constexpr const wchar_t* kLightSquareColourKey = L"BmpManager:ColorLight";
inline constexpr const wchar_t* kShowArrowKey = L"Zeziv:ShowArrow";
inline constexpr const wchar_t* kSoundEnabledKey = L"SoundManager:Enabled";

// The board's input and the frame's navigation, and the input page.
inline constexpr const wchar_t* kSingleClickKey = L"Zeziv:SingleClickInput";
inline constexpr const wchar_t* kShowLegalMovesKey = L"Zeziv:ShowLegalMoves";
inline constexpr const wchar_t* kThreatFieldsKey = L"Zeziv:ThreatFields";
inline constexpr const wchar_t* kKeepAliveKey = L"ChessFrame:KeepAlive";
inline constexpr const wchar_t* kMoveEnterTypeKey = L"AIGameController:MoveEnterType";
inline constexpr const wchar_t* kGotoTypeKey = L"AIGameController:GotoType";

// The book pane, and the frame that keeps its switches.
inline constexpr const wchar_t* kOnlineBookKey = L"BookWin:IsOnlineBook";
inline constexpr const wchar_t* kBookStatisticsKey = L"BookWin:ShowStatistics";

} // namespace talvorn
