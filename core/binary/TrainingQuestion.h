#pragma once
// Training questions: what to play in a position, with two hints and the
// accepted answers, each worth points. Every text is a multilingual text from
// which the user-interface language's version is shown.

#include "core/chess/ChessMove.h"
#include "core/chess/ColourCodes.h"
#include "core/chess/TextAnnotation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace talvorn {

class CFile;
class CGame;

class CTrainingText {
public:
    CTrainingText() = default;
    // One text in language 0.
    explicit CTrainingText(const std::wstring& text) { m_texts.push_back({text, 0}); }

    // The version the language choice gives for the user-interface language,
    // or for the named language; a shared empty item without texts.
    const LanguageText& GetPreferredText() const;
    const LanguageText& GetPreferredText(int language) const;
    // Replaces the text of that language (appends when there is none).
    void SetText(const std::wstring& text, int language);
    bool IsEmpty() const { return m_texts.empty(); }

    // Stored form: a signed 16-bit item count, then per item its kind (0-6 a
    // text in that language, 7 arrows, 8 coloured squares), a flag byte and
    // the body. Writing stores one text per stored language (a language of 7
    // or more is stored as 0), then the arrows and the squares when there
    // are any.
    void Write(CFile& stream) const;
    // Merges the stored items into this text: a text replaces the text of its
    // language, arrows and squares replace those held.
    void Read(CFile& stream);

    friend bool operator==(const CTrainingText&, const CTrainingText&) = default;

    std::vector<LanguageText> m_texts;
    // A second text list that is copied with the text but neither filled nor stored.
    std::vector<LanguageText> m_otherTexts;
    std::vector<ArrowItem> m_arrows;
    std::vector<ColouredSquare> m_squares;
};

struct CTrainingAnswer {
    ChessMove move; // 0 0 0 for an answer that is not a move
    CTrainingText text;
    int32_t points = 0;
    CTrainingText label; // shown for the choices of a choice question

    friend bool operator==(const CTrainingAnswer&, const CTrainingAnswer&) = default;
};

enum TrainingQuestionKind : int {
    TrainingMoveQuestion = 1,
    TrainingChoiceQuestion = 2,
};

class CTrainingQuestion {
public:
    // The stored form keeps at most this many answers, each answer's points
    // within -128..127 and value B within 16 bits.
    static constexpr int kMaxStoredAnswers = 127;
    static constexpr int kMinStoredPoints = -128;
    static constexpr int kMaxStoredPoints = 127;

    CTrainingQuestion() = default;

    void AddAnswer(const ChessMove& move, const std::wstring& text, int points);
    // The answer with the most points (the first of equals); null without answers.
    const CTrainingAnswer* GetBestAnswer() const;
    // Every answer worth the most points, in answer order. Without answers
    // the list is left as it is.
    void GetBestAnswers(std::vector<const CTrainingAnswer*>& answers) const;
    void GetBestAnswerMoves(std::vector<ChessMove>& moves) const;
    const CTrainingAnswer* FindAnswer(const ChessMove& move) const;
    bool IsFullySolved() const;
    // How many of the two hints have a non-empty text in the preferred language.
    int GetHintCount() const;

    // The payload of the training annotation record (little-endian): block
    // count, then one block of kind, length, values A and B, the four texts
    // and the answers. What does not fit a field is capped on writing, so it
    // reads back as written.
    void WritePayload(CFile& stream) const;
    // Reads exactly `length` bytes (fewer at the end of the data) and merges
    // their blocks into this question.
    void ReadPayload(CFile& stream, int length);

    // Stored fields, compared by operator==; the training state is not.
    bool HasSameContent(const CTrainingQuestion& other) const;

    // Attaches a question for every position of the game's main line with
    // the first player to move: the first to the root node, the others to
    // the move before their position; replaces questions held there.
    static void CollectFromGame(CGame& game);

    CTrainingText m_question;
    CTrainingText m_secondText;
    CTrainingText m_firstHint;
    CTrainingText m_secondHint;
    int32_t m_valueA = 0;
    int32_t m_valueB = 0;
    std::vector<CTrainingAnswer> m_answers;
    uint8_t m_answered = 0;
    uint8_t m_secondFlag = 0;
    int32_t m_pointsScored = 0;
    int32_t m_hintsUsed = 0;
    int32_t m_kind = TrainingMoveQuestion;
};

} // namespace talvorn
