#pragma once
// The annotation sheet's values: the comments before and after the move with
// their symbols and the move's medals, loaded from what the notation opens the
// sheet with, and the annotation list they build on OK.

#include "core/chess/AnnotationList.h"
#include "views/NotationModel.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace talvorn {

// The codes of the symbol lists, in list order (White variants).
std::span<const int> MoveGlyphCodes();
std::span<const int> PositionGlyphCodes();
std::span<const int> PrefixGlyphCodes();
// A stored code is shown by its White variant; a chosen code is stored in the
// variant of the side that made the move (0 White, 1 Black).
int GlyphShown(int storedCode);
int GlyphStored(int chosenCode, int side);

// Pages in the order the sheet adds them.
inline constexpr int kPreCommentPageIndex = 0;
inline constexpr int kPostCommentPageIndex = 1;
inline constexpr int kMedalsPageIndex = 2;
inline constexpr int kCommentsPageCount = 3;
// The page shown first: the one the notation asks for, else the remembered
// one; at a line's start (no move, so no comment before it) the after-move
// page in place of the before-move page.
int CommentsStartPage(NotationSheetPage page, int rememberedPage, bool lineStart);

// What a comment page holds now (read from its controls or its fields).
struct CCommentPageState {
    std::wstring m_comment;
    std::array<int, 2> m_symbols{}; // before the move only the first is used
};
// "Remove Move Annotation" has something to remove.
bool HasMoveAnnotationToRemove(const CCommentPageState& pre, const CCommentPageState& post, uint32_t medals);

class CCommentsForm {
public:
    void Load(const CNotationSheetRequest& request);

    // Empties both comments and the three symbols and the medal set.
    void Clear();

    // The move's new list: an edited comment, folded into one line, replaces
    // the texts of its kind; a comment as it was loaded keeps its texts (in
    // every language, with their line breaks). Symbols all 0 remove the
    // symbol annotation; the medal set replaces the medals. Every other
    // annotation stays.
    CAnnotationList BuildAnnotations() const;

    CAnnotationList m_annotations;
    int m_side = 0;
    bool m_symbolsDisabled = false;
    std::wstring m_preComment;
    std::wstring m_postComment;
    int m_prefix = 0; // stored codes (in the side's variant)
    int m_moveSymbol = 0;
    int m_positionSymbol = 0;
    uint32_t m_medals = 0;

private:
    std::wstring m_loadedPre;
    std::wstring m_loadedPost;
};

} // namespace talvorn
