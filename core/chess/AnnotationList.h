#pragma once
// The annotations of one move: an owning list of polymorphic annotations in
// insertion order. It may hold several annotations of one type (texts in
// several languages); the setters keep at most one of every other type and
// change the first one found in place.
//
// Stored form (annotation list block): a signed 16-bit little-endian record
// count, then per record its length as 16-bit little-endian and the record.

#include "core/chess/Annotation.h"
#include "core/chess/ColourCodes.h"
#include "core/chess/EvalValue.h"
#include "core/chess/SymbolAnnotation.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace talvorn {

class CFile;

class CAnnotationList {
public:
    CAnnotationList() = default;
    CAnnotationList(const CAnnotationList& other) { Copy(other); }
    CAnnotationList& operator=(const CAnnotationList& other)
    {
        Copy(other);
        return *this;
    }
    CAnnotationList(CAnnotationList&&) noexcept = default;
    CAnnotationList& operator=(CAnnotationList&&) noexcept = default;
    ~CAnnotationList() = default;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Index checked: out of range raises CInvalidArgException.
    CAnnotation* GetAt(int index) const;

    void Add(std::unique_ptr<CAnnotation> annotation);
    void RemoveAt(int index);
    // Takes the annotation out of the list without deleting it.
    std::unique_ptr<CAnnotation> DetachAt(int index);
    void SetSize(int count);
    void DeleteAll();
    // Deep copy of the other list; nothing when both are the same list.
    void Copy(const CAnnotationList& other);

    int FindIndex(int type, int start = 0) const;
    CAnnotation* Find(int type) const;
    void RemoveType(int type);
    // For each annotation of the other list: removes this list's annotations
    // of its type, then adds a clone.
    void Merge(const CAnnotationList& other);
    // Moves the last text after the move of the other list into this list as
    // the text before the move, unless this list already has one.
    void AdoptTextAfterAsTextBefore(CAnnotationList& other);

    // Texts (types 2 and 130) chosen by language: the wanted language first,
    // then language 0, then the first text in list order.
    std::wstring GetText(int type, int language) const;
    std::wstring GetTextAfter() const;
    std::wstring GetTextBefore() const;
    void SetText(int type, const std::wstring& text, int language);
    void SetTextAfter(const std::wstring& text, int language) { SetText(AnnotationTextAfter, text, language); }
    void SetTextBefore(const std::wstring& text, int language) { SetText(AnnotationTextBefore, text, language); }
    void AppendText(int type, const std::wstring& text);
    void AppendTextAfter(const std::wstring& text) { AppendText(AnnotationTextAfter, text); }
    void AppendTextBefore(const std::wstring& text) { AppendText(AnnotationTextBefore, text); }

    void SetSymbols(int prefix, int move, int position);
    void SetSymbol(int code);
    // A further code as text gives it: in its slot when that is free, else
    // kept after the slots' codes.
    void AddSymbol(int code);
    bool HasSymbols() const;
    std::optional<SymbolCodes> GetSymbols() const;
    // The codes kept beyond the three slots, in the order they came.
    std::vector<uint8_t> GetMoreSymbols() const;
    // All codes as text writes them (CSymbolAnnotation::CodesInTextOrder).
    std::vector<uint8_t> GetSymbolsInTextOrder() const;

    void SetEval(const EvalValue& value);
    void SetEval(int score, int depth, const std::wstring& text);
    std::optional<EvalValue> GetEval() const;

    void SetMedals(uint32_t bits);
    void AddMedals(uint32_t bits);
    uint32_t GetMedals() const;

    void SetDiagram(bool on);
    void SetMoveTime(int milliseconds);
    int GetMoveTime() const;
    // The mover's clock reading after the move; 0 when absent.
    void SetClockTime(int milliseconds);
    int GetClockTime() const;

    void SetArrows(const std::vector<ArrowItem>& arrows);
    void SetColouredSquares(const std::vector<ColouredSquare>& squares);
    const std::vector<ArrowItem>* GetArrows() const;
    const std::vector<ColouredSquare>* GetColouredSquares() const;

    bool HasType(int type) const { return FindIndex(type) >= 0; }
    bool HasTextAfter() const { return HasType(AnnotationTextAfter); }
    bool HasTextBefore() const { return HasType(AnnotationTextBefore); }
    bool HasDiagram() const { return HasType(AnnotationDiagram); }
    bool HasMoveTime() const { return HasType(AnnotationMoveTime); }
    bool HasTrainingQuestion() const { return HasType(AnnotationTrainingQuestion); }
    bool HasColouredSquares() const { return HasType(AnnotationColouredSquares); }
    bool HasArrows() const { return HasType(AnnotationArrows); }
    bool HasEval() const { return HasType(AnnotationEval); }
    bool HasMedals() const { return HasType(AnnotationMedals); }
    bool HasClockTime() const { return HasType(AnnotationClockTime); }
    void RemoveTextAfter() { RemoveType(AnnotationTextAfter); }
    void RemoveTextBefore() { RemoveType(AnnotationTextBefore); }
    void RemoveSymbols() { RemoveType(AnnotationSymbols); }
    void RemoveColouredSquares() { RemoveType(AnnotationColouredSquares); }
    void RemoveArrows() { RemoveType(AnnotationArrows); }
    void RemoveDiagram() { RemoveType(AnnotationDiagram); }
    void RemoveMoveTime() { RemoveType(AnnotationMoveTime); }
    void RemoveMedals() { RemoveType(AnnotationMedals); }
    void RemoveClockTime() { RemoveType(AnnotationClockTime); }

    // Writes the list block. Annotations that are not stored are left out and
    // the count says how many records follow.
    void Write(CFile& stream) const;
    // Empties the list and reads a list block. Reading stops at the end of the
    // block's records, or at `end` (default: the stream's length). Returns
    // false when the block is damaged (a record shorter than its header or
    // running past the end); the annotations read before the damage stay.
    bool Read(CFile& stream);
    bool Read(CFile& stream, uint64_t end);

private:
    // The first annotation of the type, created and appended when missing.
    template <class Kind>
    Kind& FindOrAdd(int type);

    std::vector<std::unique_ptr<CAnnotation>> m_items;
};

} // namespace talvorn
