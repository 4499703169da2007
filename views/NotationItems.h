#pragma once
// What the notation shows as text items: their kinds, styles and colours,
// the pictures it asks the window side for, and the item list built from a
// game (one entry per item, in display order).

#include "views/TextItems.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace talvorn {

class CGame;
class CMoveLine;
class CMoveNode;
class CMoveTextFormatter;
class CPosition;

namespace NotationKind {
inline constexpr int Move = 0;
inline constexpr int TextBefore = 1;
inline constexpr int TextAfter = 2;
inline constexpr int VariationOpen = 3;
inline constexpr int VariationClose = 4;
inline constexpr int DiagramSign = 5;
inline constexpr int DiagramPicture = 6;
inline constexpr int Marks = 7;
inline constexpr int Eval = 8;
inline constexpr int Medals = 10;
inline constexpr int TrainingMarker = 11;
inline constexpr int TrainingQuestion = 12;
inline constexpr int FirstAnswer = 13;
inline constexpr int LastAnswer = 29;
inline constexpr int Result = 30;
} // namespace NotationKind

namespace NotationColour {
inline constexpr uint32_t MainLine = kPlainTextColour;
inline constexpr uint32_t Variation = 0x909090;
inline constexpr uint32_t Comment = 0xE00000;
inline constexpr uint32_t Eval = 0xA000A0;
inline constexpr uint32_t Question = 0x0000FF;
inline constexpr uint32_t Solved = 0x00C000;
inline constexpr uint32_t NotSolved = 0x0000FF;
} // namespace NotationColour

// String of the diagram sign (one figurine glyph).
inline constexpr unsigned kStringDiagramSign = 31000;

inline uintptr_t MakeKindPly(int kind, int ply) { return (static_cast<uintptr_t>(kind) << 16) | (ply & 0xFFFF); }
inline int KindOf(uintptr_t kindPly) { return static_cast<int>(kindPly >> 16); }
inline int PlyOf(uintptr_t kindPly) { return static_cast<int>(kindPly & 0xFFFF); }

// The pictures of the notation, made by the window side.
class INotationPictures {
public:
    virtual std::shared_ptr<const CTextItemImage> MarksPicture() = 0;
    // The medal strip, 18 x 12 pixels at 96 dpi scaled.
    virtual std::shared_ptr<const CTextItemImage> MedalStrip(uint32_t medals) = 0;
    // The position, White at the bottom, at 20 pixels a square scaled.
    virtual std::shared_ptr<const CTextItemImage> Diagram(const CPosition& position) = 0;

protected:
    ~INotationPictures() = default;
};

struct CNotationItem {
    std::wstring m_text;
    std::shared_ptr<const CTextItemImage> m_image;
    uint32_t m_flags = 0;
    uint32_t m_colour = 0;
    int m_indent = 0;
    const CMoveLine* m_line = nullptr;
    uintptr_t m_kindPly = 0;
};

struct CNotationBuildOptions {
    int m_variationIndent = 4;
    bool m_diagramsAsPictures = false;
    std::wstring m_diagramSign;
};

// Builds the items of the whole game; pictures with the same content as in
// `previous` (same medals, same position) are taken over from it, so an
// unchanged picture item compares equal.
class CNotationBuilder {
public:
    CNotationBuilder(const CGame& game, const CMoveTextFormatter& formatter, INotationPictures* pictures,
                     const CNotationBuildOptions& options);
    std::vector<CNotationItem> Build();

private:
    void AddLine(const CMoveLine& line, int depth, int moveNumber);
    void AddMove(const CMoveLine& line, int ply, const CMoveNode& node, int moveNumber, bool showNumber,
                 uint32_t colour, int indent);
    void AddAnnotations(const CMoveLine& line, int ply, const CMoveNode& node, int indent);
    void AddTraining(const CMoveLine& line, int ply, const CMoveNode& node, int indent);
    void Add(std::wstring text, uint32_t flags, uint32_t colour, int indent, const CMoveLine* line, int kind, int ply,
             std::shared_ptr<const CTextItemImage> image = nullptr);

    const CGame& m_game;
    const CMoveTextFormatter& m_formatter;
    INotationPictures* m_pictures;
    CNotationBuildOptions m_options;
    std::vector<CNotationItem> m_items;
};

} // namespace talvorn
