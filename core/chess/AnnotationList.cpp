/*
 * Keeps the annotations of one move in an owning vector and offers typed access on top of it. The
 * typed getters cast the first entry of a type to its class and give an empty value, zero or null
 * when there is none; the matching setters mostly go through FindOrAdd, which changes that entry
 * in place or appends a new one. Texts differ: SetText replaces the entries of its type with one,
 * and GetText chooses among several by language. SetSize can leave null slots, so the searches
 * test the pointer first.
 */
#include "core/chess/AnnotationList.h"

#include "core/chess/ArrowsAnnotation.h"
#include "core/chess/DiagramAnnotation.h"
#include "core/chess/EvalAnnotation.h"
#include "core/chess/MedalsAnnotation.h"
#include "core/chess/MoveTimeAnnotation.h"
#include "core/chess/SquareColorsAnnotation.h"
#include "core/chess/TextAnnotation.h"
#include "core/util/Language.h"
#include "platform/Exception.h"

#include <utility>

namespace talvorn {

// The list keeps ownership of the result, which is null for a slot that SetSize left empty.
CAnnotation* CAnnotationList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount()) throw CInvalidArgException(L"annotation index out of range");
    return m_items[static_cast<size_t>(index)].get();
}

void CAnnotationList::Add(std::unique_ptr<CAnnotation> annotation)
{
    // On a failed growth the holder frees the annotation: ownership passes
    // in every case.
    if (annotation) m_items.push_back(std::move(annotation));
}

// The detached annotation is not kept, so its temporary owner deletes it here.
void CAnnotationList::RemoveAt(int index) { DetachAt(index); }

std::unique_ptr<CAnnotation> CAnnotationList::DetachAt(int index)
{
    // Called only for its range check, which throws before the list is changed.
    GetAt(index);
    std::unique_ptr<CAnnotation> annotation = std::move(m_items[static_cast<size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    return annotation;
}

void CAnnotationList::SetSize(int count)
{
    if (count < 0) throw CInvalidArgException(L"negative annotation count");
    if (count == 0) {
        DeleteAll();
        return;
    }
    // Shrinking deletes the annotations at the end; growing appends null slots, which Copy and
    // Merge leave out.
    m_items.resize(static_cast<size_t>(count));
}

void CAnnotationList::DeleteAll()
{
    // The items move to a local owner first, so the list is already empty when the annotations are
    // destroyed on return.
    std::vector<std::unique_ptr<CAnnotation>> old = std::move(m_items);
    m_items.clear();
    m_items.shrink_to_fit();
}

void CAnnotationList::Copy(const CAnnotationList& other)
{
    if (this == &other) return;
    // The clones are collected aside, so the old content survives if cloning throws. Null slots
    // are dropped, which can make the copy shorter than its source.
    std::vector<std::unique_ptr<CAnnotation>> copies;
    copies.reserve(other.m_items.size());
    for (const auto& annotation : other.m_items)
        if (annotation) copies.push_back(annotation->Clone());
    m_items = std::move(copies);
}

// A negative start counts as 0, and one past the end gives -1. To visit further entries of a type,
// pass the last index found plus 1.
int CAnnotationList::FindIndex(int type, int start) const
{
    for (int i = start < 0 ? 0 : start; i < GetCount(); ++i) {
        const CAnnotation* annotation = m_items[static_cast<size_t>(i)].get();
        if (annotation && annotation->m_type == type) return i;
    }
    return -1;
}

CAnnotation* CAnnotationList::Find(int type) const
{
    const int index = FindIndex(type);
    return index < 0 ? nullptr : m_items[static_cast<size_t>(index)].get();
}

void CAnnotationList::RemoveType(int type)
{
    // Runs backwards because a removal shifts the later entries down; going forwards would skip
    // the neighbour of each removed entry.
    for (int i = GetCount() - 1; i >= 0; --i) {
        const CAnnotation* annotation = m_items[static_cast<size_t>(i)].get();
        if (annotation && annotation->m_type == type) RemoveAt(i);
    }
}

void CAnnotationList::Merge(const CAnnotationList& other)
{
    // Merging a list with itself would erase from the vector the loop is walking.
    if (this == &other) return;
    for (const auto& annotation : other.m_items) {
        if (!annotation) continue;
        // This runs once per incoming annotation, so of two incoming texts of one type the second
        // replaces the first.
        RemoveType(annotation->m_type);
        Add(annotation->Clone());
    }
}

void CAnnotationList::AdoptTextAfterAsTextBefore(CAnnotationList& other)
{
    if (this == &other || HasTextBefore()) return;
    for (int i = other.GetCount() - 1; i >= 0; --i) {
        const CAnnotation* annotation = other.m_items[static_cast<size_t>(i)].get();
        if (annotation && annotation->m_type == AnnotationTextAfter) {
            std::unique_ptr<CAnnotation> text = other.DetachAt(i);
            // The same object changes lists, keeping its text, language and move number. Only the
            // type changes, which works because one class serves both text types.
            text->m_type = AnnotationTextBefore;
            Add(std::move(text));
            return;
        }
    }
}

namespace {

// With 3 wanted, a text in language 3 scores 2, one in language 0 scores 1 and others 0; with 0
// wanted, a text in language 0 scores 3.
int LanguageScore(int language, int wanted) { return (language == wanted ? 2 : 0) + (language == 0 ? 1 : 0); }

} // namespace

std::wstring CAnnotationList::GetText(int type, int language) const
{
    const CTextAnnotation* chosen = nullptr;
    // Starts below the lowest score, so a text in an unrelated language is still chosen when
    // nothing better exists.
    int chosenScore = -1;
    for (const auto& annotation : m_items) {
        if (!annotation || annotation->m_type != type) continue;
        const auto* text = dynamic_cast<const CTextAnnotation*>(annotation.get());
        if (!text) continue;
        const int score = LanguageScore(text->m_value.language, language);
        // Strictly greater, so the earliest of equally scored texts wins.
        if (score > chosenScore) {
            chosen = text;
            chosenScore = score;
        }
    }
    return chosen ? chosen->m_value.text : std::wstring{};
}

std::wstring CAnnotationList::GetTextAfter() const { return GetText(AnnotationTextAfter, GetUILanguage()); }

std::wstring CAnnotationList::GetTextBefore() const { return GetText(AnnotationTextBefore, GetUILanguage()); }

// Removes the texts of this type in every language, not just the given one; an empty text
// therefore works as a plain removal.
void CAnnotationList::SetText(int type, const std::wstring& text, int language)
{
    RemoveType(type);
    if (!text.empty()) Add(std::make_unique<CTextAnnotation>(type, LanguageText{text, language}));
}

void CAnnotationList::AppendText(int type, const std::wstring& text)
{
    const int language = GetUILanguage();
    // GetText returns a copy before SetText removes the old entries. The text chosen for the
    // interface language is extended, and the result is stored as the single text of its type,
    // under that language.
    if (HasType(type))
        SetText(type, GetText(type, language) + L" " + text, language);
    else
        SetText(type, text, language);
}

// The reference stays valid while the list grows, since the vector holds pointers, but ends with
// the annotation's removal. Kind's default constructor must set the same type number as the one
// passed, or the next call would not find the entry and would append another.
template <class Kind>
Kind& CAnnotationList::FindOrAdd(int type)
{
    for (const auto& annotation : m_items)
        if (annotation && annotation->m_type == type)
            if (auto* kind = dynamic_cast<Kind*>(annotation.get())) return *kind;
    auto created = std::make_unique<Kind>();
    Kind& result = *created;
    Add(std::move(created));
    return result;
}

void CAnnotationList::SetSymbols(int prefix, int move, int position)
{
    // Replaces the three slots only; the codes in m_more stay. Each argument is cut to 8 bits.
    FindOrAdd<CSymbolAnnotation>(AnnotationSymbols).m_value = {static_cast<uint8_t>(prefix), static_cast<uint8_t>(move),
                                                               static_cast<uint8_t>(position)};
}

void CAnnotationList::SetSymbol(int code) { FindOrAdd<CSymbolAnnotation>(AnnotationSymbols).SetSymbol(code); }

void CAnnotationList::AddSymbol(int code) { FindOrAdd<CSymbolAnnotation>(AnnotationSymbols).AddSymbol(code); }

std::vector<uint8_t> CAnnotationList::GetMoreSymbols() const
{
    if (const auto* symbols = dynamic_cast<const CSymbolAnnotation*>(Find(AnnotationSymbols))) return symbols->m_more;
    return {};
}

std::vector<uint8_t> CAnnotationList::GetSymbolsInTextOrder() const
{
    if (const auto* symbols = dynamic_cast<const CSymbolAnnotation*>(Find(AnnotationSymbols)))
        return symbols->CodesInTextOrder();
    return {};
}

bool CAnnotationList::HasSymbols() const
{
    const auto* symbols = dynamic_cast<const CSymbolAnnotation*>(Find(AnnotationSymbols));
    return symbols && symbols->HasSymbols();
}

std::optional<SymbolCodes> CAnnotationList::GetSymbols() const
{
    if (const auto* symbols = dynamic_cast<const CSymbolAnnotation*>(Find(AnnotationSymbols))) return symbols->m_value;
    return std::nullopt;
}

void CAnnotationList::SetEval(const EvalValue& value) { FindOrAdd<CEvalAnnotation>(AnnotationEval).m_value = value; }

void CAnnotationList::SetEval(int score, int depth, const std::wstring& text)
{
    FindOrAdd<CEvalAnnotation>(AnnotationEval).m_value.Assign(score, depth, text);
}

std::optional<EvalValue> CAnnotationList::GetEval() const
{
    if (const auto* eval = dynamic_cast<const CEvalAnnotation*>(Find(AnnotationEval))) return eval->m_value;
    return std::nullopt;
}

void CAnnotationList::SetMedals(uint32_t bits)
{
    // No bits means no entry, so HasMedals turns false instead of finding a stored zero.
    if (bits == 0)
        RemoveMedals();
    else
        FindOrAdd<CMedalsAnnotation>(AnnotationMedals).m_value = bits;
}

void CAnnotationList::AddMedals(uint32_t bits)
{
    // Adds to the bits already set: 1 with 4 added gives 5. Zero is ignored, so it neither creates
    // nor removes an entry.
    if (bits != 0) SetMedals(GetMedals() | bits);
}

uint32_t CAnnotationList::GetMedals() const
{
    const auto* medals = dynamic_cast<const CMedalsAnnotation*>(Find(AnnotationMedals));
    return medals ? medals->m_value : 0;
}

void CAnnotationList::SetDiagram(bool on)
{
    if (!on)
        RemoveDiagram();
    else if (!HasDiagram())
        Add(std::make_unique<CDiagramAnnotation>());
}

void CAnnotationList::SetMoveTime(int milliseconds)
{
    FindOrAdd<CMoveTimeAnnotation>(AnnotationMoveTime).m_value = milliseconds;
}

// Gives 0 both for a missing entry and for a stored zero; HasMoveTime tells them apart.
int CAnnotationList::GetMoveTime() const
{
    const auto* time = dynamic_cast<const CMoveTimeAnnotation*>(Find(AnnotationMoveTime));
    return time ? time->m_value : 0;
}

void CAnnotationList::SetClockTime(int milliseconds)
{
    FindOrAdd<CClockTimeAnnotation>(AnnotationClockTime).m_value = milliseconds;
}

int CAnnotationList::GetClockTime() const
{
    const auto* time = dynamic_cast<const CClockTimeAnnotation*>(Find(AnnotationClockTime));
    return time ? time->m_value : 0;
}

// An empty vector still leaves an entry, so GetArrows then returns a pointer to an empty vector,
// not null.
void CAnnotationList::SetArrows(const std::vector<ArrowItem>& arrows)
{
    FindOrAdd<CArrowsAnnotation>(AnnotationArrows).m_value = arrows;
}

void CAnnotationList::SetColouredSquares(const std::vector<ColouredSquare>& squares)
{
    FindOrAdd<CSquareColorsAnnotation>(AnnotationColouredSquares).m_value = squares;
}

// The pointer leads into the annotation itself: a later SetArrows changes what it shows, and
// removing the annotation ends its validity.
const std::vector<ArrowItem>* CAnnotationList::GetArrows() const
{
    const auto* arrows = dynamic_cast<const CArrowsAnnotation*>(Find(AnnotationArrows));
    return arrows ? &arrows->m_value : nullptr;
}

const std::vector<ColouredSquare>* CAnnotationList::GetColouredSquares() const
{
    const auto* squares = dynamic_cast<const CSquareColorsAnnotation*>(Find(AnnotationColouredSquares));
    return squares ? &squares->m_value : nullptr;
}

} // namespace talvorn
