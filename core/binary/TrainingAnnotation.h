#pragma once
// The training question a move carries (annotation type 9), and the list and
// tree operations around it.

#include "core/binary/TrainingQuestion.h"
#include "core/chess/Annotation.h"

namespace talvorn {

class CAnnotationList;
class CMoveLine;
class CMoveNode;

class CTrainingAnnotation : public CValueAnnotation<CTrainingQuestion> {
public:
    CTrainingAnnotation() : CValueAnnotation(AnnotationTrainingQuestion) { }
    explicit CTrainingAnnotation(const CTrainingQuestion& question)
        : CValueAnnotation(AnnotationTrainingQuestion, question)
    { }

    std::unique_ptr<CAnnotation> Clone() const override;
    void ReadPayload(int length, CFile& stream) override;
    int GetPayloadSize() const override { return kPayloadSizeAfterWriting; }
    void WritePayload(CFile& stream) const override;
};

// One question per list: setting replaces the one held by a copy.
void SetTrainingQuestion(CAnnotationList& list, const CTrainingQuestion& question);
CTrainingQuestion* GetTrainingQuestion(const CAnnotationList& list);

// The node holds a question; with onlyOpen, one not yet answered.
bool HasTrainingQuestion(const CMoveNode& node, bool onlyOpen);
// The root's list, or any node of the line and, recursively, its variations.
bool HasTrainingQuestions(const CAnnotationList& root, const CMoveLine& mainLine, bool onlyOpen);
// The sum of the points of every question's best answer over the root and
// all lines; the number of questions in `count`.
int CountTrainingQuestions(const CAnnotationList& root, const CMoveLine& mainLine, int& count);

} // namespace talvorn
