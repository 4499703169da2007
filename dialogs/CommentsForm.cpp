/*
 * Carries a move's annotations through an edit. Load copies the request into the public fields and
 * keeps a second copy of both comments; the fields are then edited or emptied, and
 * BuildAnnotations merges them into a copy of the loaded list. The second copies decide whether a
 * comment counts as edited, so Load has to run before BuildAnnotations.
 */
#include "dialogs/CommentsForm.h"

#include "core/chess/NagText.h"
#include "core/util/Language.h"
#include "core/util/TextUtilities.h"

#include <algorithm>

namespace talvorn {

namespace {

// Each table starts with code 0, which BuildAnnotations takes as no symbol.
constexpr int kMoveGlyphs[] = {0, 3, 1, 5, 6, 2, 4, 22, 8};
constexpr int kPositionGlyphs[] = {0, 18, 16, 14, 11, 13, 15, 17, 19, 44, 40, 36, 132, 32, 26, 136, 146};
constexpr int kPrefixGlyphs[] = {0, 145, 142, 143, 144, 140, 141};

// The edit control gives line breaks as "\n"; a loaded "\r\n" is the same text.
std::wstring WithoutCarriageReturns(std::wstring_view text)
{
    std::wstring result(text);
    std::erase(result, L'\r');
    return result;
}

void StoreComment(CAnnotationList& list, int type, const std::wstring& comment, const std::wstring& loaded)
{
    // A loaded "a\r\nb" that comes back from the control as "a\nb" compares equal and returns
    // here, so merely opening the sheet does not fold the text. An emptied comment differs from a
    // non-empty loaded one and goes on to SetText as empty text.
    if (WithoutCarriageReturns(comment) == WithoutCarriageReturns(loaded)) return;
    std::wstring folded = comment;
    CollapseWhitespace(folded);
    list.SetText(type, folded, GetUILanguage());
}

} // namespace

std::span<const int> MoveGlyphCodes() { return kMoveGlyphs; }
std::span<const int> PositionGlyphCodes() { return kPositionGlyphs; }
std::span<const int> PrefixGlyphCodes() { return kPrefixGlyphs; }

int GlyphShown(int storedCode) { return NagForSide(storedCode, 0); }
int GlyphStored(int chosenCode, int side) { return NagForSide(chosenCode, side); }

int CommentsStartPage(NotationSheetPage page, int rememberedPage, bool lineStart)
{
    // A remembered page outside 0 to 2, such as -1 or 3, becomes page 0.
    int index = rememberedPage >= 0 && rememberedPage < kCommentsPageCount ? rememberedPage : 0;
    switch (page) {
    case NotationSheetPage::TextBefore: index = kPreCommentPageIndex; break;
    case NotationSheetPage::TextAfter: index = kPostCommentPageIndex; break;
    case NotationSheetPage::Medals: index = kMedalsPageIndex; break;
    case NotationSheetPage::Default: break;
    }
    // Runs last so that it catches a remembered page as well as a requested one: Default with
    // remembered page 0 at a line's start gives page 1.
    if (lineStart && index == kPreCommentPageIndex) index = kPostCommentPageIndex;
    return index;
}

bool HasMoveAnnotationToRemove(const CCommentPageState& pre, const CCommentPageState& post, uint32_t medals)
{
    const auto holds = [](const CCommentPageState& page) {
        return !page.m_comment.empty() || page.m_symbols[0] != 0 || page.m_symbols[1] != 0;
    };
    return holds(pre) || holds(post) || medals != 0;
}

void CCommentsForm::Load(const CNotationSheetRequest& request)
{
    m_annotations = request.m_annotations;
    m_side = request.m_blackMove ? 1 : 0;
    m_symbolsDisabled = request.m_symbolsDisabled;
    m_preComment = m_loadedPre = request.m_textBefore;
    m_postComment = m_loadedPost = request.m_textAfter;
    m_prefix = request.m_symbols[0];
    m_moveSymbol = request.m_symbols[1];
    m_positionSymbol = request.m_symbols[2];
    m_medals = request.m_medals;
}

void CCommentsForm::Clear()
{
    // The loaded copies stay as they are, so BuildAnnotations sees the emptied comments as edits
    // and stores them.
    m_preComment.clear();
    m_postComment.clear();
    m_prefix = m_moveSymbol = m_positionSymbol = 0;
    m_medals = 0;
}

CAnnotationList CCommentsForm::BuildAnnotations() const
{
    CAnnotationList list = m_annotations;
    StoreComment(list, AnnotationTextBefore, m_preComment, m_loadedPre);
    StoreComment(list, AnnotationTextAfter, m_postComment, m_loadedPost);
    // The three symbols form one annotation, so a single non-zero code stores all three: a move
    // symbol of 1 alone gives SetSymbols(0, 1, 0).
    if (m_prefix != 0 || m_moveSymbol != 0 || m_positionSymbol != 0)
        list.SetSymbols(m_prefix, m_moveSymbol, m_positionSymbol);
    else
        list.RemoveSymbols();
    list.SetMedals(m_medals);
    return list;
}

} // namespace talvorn
