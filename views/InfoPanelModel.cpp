/*
 * Picks and words the text of an information panel. GameText tries its sources in a fixed order
 * and the first that applies wins; the engine's level comes last, through FormatLevelText, which
 * hands a timed level on to FormatTimeControlPanelText. LinesText words the first engine line
 * instead, and FollowAnalysis switches between the two modes. The wording comes from string
 * resources, so the constructor and both free functions register the strings before using them.
 */
#include "views/InfoPanelModel.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/binary/TrainingQuestion.h"
#include "core/chess/EngineLine.h"
#include "core/chess/Game.h"
#include "core/util/StringTable.h"
#include "engineplay/AIKernel.h"
#include "engineplay/AIMode.h"
#include "engineplay/AnalysisLines.h"
#include "views/EngineTextFormat.h"
#include "views/EngineViewStrings.h"

namespace talvorn {

namespace {

const wchar_t* Text(unsigned id) { return LoadResourceString(id).c_str(); }

} // namespace

std::wstring FormatTimeControlPanelText(const CTimeControl& timeControl)
{
    RegisterEngineViewStrings();
    if (timeControl.GetSize() == 1) {
        const TimeControlPeriod& only = timeControl.GetAt(0);
        // A lone period without a move count covers the whole game. Times are in milliseconds:
        // 180000 with an increment of 2000 is written with 3 and 2. An increment below 1000 would
        // read as 0 seconds, so the form without one is used.
        if (only.moves <= 0 && only.time > 0) {
            return only.increment >= 1000
                ? FormatText(Text(IdsBlitzIncrement), only.time / 60000, only.increment / 1000)
                : FormatText(Text(IdsBlitz), only.time / 60000);
        }
    }
    std::wstring text;
    for (const TimeControlPeriod& period : timeControl.m_periods) {
        if (!text.empty()) text += L',';
        const int minutes = period.time / 60000;
        const int increment = period.increment / 1000;
        // A period without time also takes the form with a move count, even when that count is 0;
        // only a period with time and no move count is worded as the rest of the game.
        if (period.moves > 0 || period.time <= 0)
            text += period.increment >= 1000 ? FormatText(Text(IdsPeriodIncrement), period.moves, minutes, increment)
                                             : FormatText(Text(IdsPeriod), period.moves, minutes);
        else
            text += period.increment >= 1000 ? FormatText(Text(IdsRestOfGameIncrement), minutes, increment)
                                             : FormatText(Text(IdsRestOfGame), minutes);
    }
    return text;
}

std::wstring FormatLevelText(const CAIMode& level)
{
    RegisterEngineViewStrings();
    switch (level.m_type) {
    case CAIMode::kFixedDepth: return FormatText(Text(IdsEasyLevel), level.m_depth);
    case CAIMode::kTimePerMove: return FormatText(Text(IdsSecondsPerMove), level.m_moveTime / 1000);
    case CAIMode::kTimeControl: return FormatTimeControlPanelText(level.m_timeControl);
    default: return std::wstring();
    }
}

CInfoPanelModel::CInfoPanelModel()
{
    RegisterEngineViewStrings();
    // The text methods are const and use the formatter as it stands, so its piece letters and
    // symbols are loaded once here.
    m_formatter.LoadPieceLetters();
    m_formatter.LoadSymbols();
}

std::optional<std::wstring> CInfoPanelModel::GameText(const CGame& game, const CAIKernel* kernel) const
{
    const CPosition& position = game.GetCurrentPosition();
    // A tactics problem waits for its answer here: the side to move and the question.
    if (const CTrainingQuestion* question = GetTrainingQuestion(game.GetCurrentMove().m_annotations);
        question != nullptr && !question->m_answered) {
        std::wstring text = LoadResourceString(position.GetSideToMove() == 0 ? IdsWhiteToMove : IdsBlackToMove);
        if (const std::wstring& asked = question->m_question.GetPreferredText().text; !asked.empty())
            text += L": " + asked;
        return text;
    }
    // The move number belongs to the position after the move. After Black's 12th move it is
    // already 13 with White to move, so 12 is written; after White's 13th it is still 13 and is
    // used unchanged.
    if (!game.IsAtLineStart()) {
        // The last move was Black's when White is to move.
        const int number = position.GetSetup().moveNumber - (position.GetSideToMove() == 0 ? 1 : 0);
        std::wstring text = LoadResourceString(IdsLastMove);
        m_formatter.FormatAnnotatedMove(game.GetCurrentMove(), number, text, true);
        return text;
    }
    if (game.IsSetUp()) return LoadResourceString(position.GetSideToMove() == 0 ? IdsWhiteToMove : IdsBlackToMove);
    const CGameHeader& header = game.Header();
    if (!header.GetEvent().empty()) return header.GetEvent();
    if (!header.m_timeControl.IsEmpty()) return FormatTimeControlPanelText(header.m_timeControl);
    // The kernel may be null. The result is then empty when no earlier source applied either,
    // which is different from an empty text.
    if (kernel != nullptr) return FormatLevelText(kernel->GetLevel());
    return std::nullopt;
}

std::wstring CInfoPanelModel::LinesText(const CAnalysisLines& lines) const
{
    // The opening bracket is shared and each branch closes it. With no first line, or one without
    // moves, the text is just an evaluation of 0 in brackets.
    std::wstring text = L"(";
    if (const CEngineLine* best = lines.GetLine(0); best != nullptr && !best->m_moves.empty()) {
        text += LineEvalText(m_formatter, *best) + L") ";
        m_formatter.FormatMoveSequence(best->m_moveNumber, best->m_moves.data(), static_cast<int>(best->m_moves.size()),
                                       text);
    } else {
        m_formatter.FormatEval(0, text);
        text += L")";
    }
    return text;
}

bool CInfoPanelModel::FollowAnalysis(bool analysisOn)
{
    if (!m_automatic) return false;
    const int wanted = analysisOn ? kEngineMode : kGameMode;
    // Being told the same state again is not a change, so true is returned only when m_mode has
    // really been switched.
    if (m_mode == wanted) return false;
    m_mode = wanted;
    return true;
}

} // namespace talvorn
