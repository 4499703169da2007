/*
 * Turns the annotations of a game's tree into a flat list of numbered records and back. Writing
 * goes from CollectAnnotations, which tags clones with their node's number, through
 * EncodeAnnotationRecords to WriteAnnotationBlock, which puts a block record in front and fills
 * the slot. Reading runs the other way: ReadAnnotationBlock rebuilds the list and
 * AttachAnnotations gives each entry to its node. Both directions take the numbering from
 * WalkLine, so a change of its order would attach stored annotations to other moves. Training
 * questions are shifted by +1 when encoding and by -1 in ReadAnnotations; a direct caller of
 * ReadAnnotationBlock gets the numbers as stored.
 */
#include "databases/native/NativeAnnotations.h"

#include "core/chess/MoveTextFormatter.h"
#include "core/chess/MoveTimeAnnotation.h"
#include "core/chess/PackedTime.h"
#include "core/chess/StoredTextChars.h"
#include "core/chess/SymbolAnnotation.h"
#include "core/util/BinaryStream.h"
#include "core/chess/TextAnnotation.h"
#include "core/chess/TimeControlAnnotation.h"
#include "core/pgn/PgnClockText.h"
#include "platform/MemFile.h"

#include <algorithm>
#include <iterator>

namespace talvorn {

namespace {

// The whole block record: its annotation header, then the record count and the block length. The
// stored block length includes these bytes.
constexpr int kBlockRecordLength = 14;
// Added only when a slot has to grow, so a block can then gain up to this many bytes before its
// slot must be resized again.
constexpr uint32_t kBlockSpare = 2048;

// Visits the moves in the order that numbers them: a line's moves, then the
// variations of its moves from the last move back, each in the same order.
// `visit` gets each move with its move number (`number` is the first move's).
template <class Line, class Visit>
void WalkLine(Line& line, int number, const Visit& visit)
{
    // `number` already belongs to the first move, so it rises only at later White moves: a line
    // that starts with 12...Nf6 passes 12, then 13 for White's reply and 13 for Black's.
    for (int i = 0; i < line.GetSize(); ++i) {
        if (i > 0 && (line[i].m_piece & kBlack) == 0) ++number;
        visit(line[i], number);
    }
    // `number` now belongs to the last move, and the way back undoes each step of the first loop.
    // After 12.a3 a6 13.b3 the variations of 13.b3 start at 13, then `number` falls to 12 for
    // those of the two moves before.
    for (int i = line.GetSize() - 1; i >= 0; --i) {
        auto& node = line[i];
        for (int v = 0; v < node.GetVariationCount(); ++v)
            WalkLine(*node.GetVariation(v), number, visit);
        if (i > 0 && (node.m_piece & kBlack) == 0) --number;
    }
}

// The move number of a node is its index in `nodes`; the printed number WalkLine passes is not
// used. As a template it serves both const games and those being filled.
template <class Line, class Node>
void NumberLine(Line& line, std::vector<Node*>& nodes)
{
    WalkLine(line, 0, [&nodes](Node& node, int) { nodes.push_back(&node); });
}

// Not enough by itself: two separate comments in one language at the same move pass as well. The
// reader therefore also requires that the earlier record was full.
bool ContinuesText(const CTextAnnotation& first, const CTextAnnotation& next)
{
    return next.GetType() == first.GetType() && next.m_moveNumber == first.m_moveNumber &&
        next.GetValue().language == first.GetValue().language;
}

// Every code the symbols annotation holds, in its slots and beyond them
// (a move read from text may carry more codes than the slots), sorted.
std::vector<uint8_t> SymbolCodesOf(const CSymbolAnnotation& symbols)
{
    std::vector<uint8_t> codes(symbols.m_more);
    // A zero is an empty slot, not a code.
    for (const uint8_t code : symbols.GetValue())
        if (code != 0) codes.push_back(code);
    // set_difference in SymbolsNotKept needs both of its lists sorted.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The codes of the symbols that its stored record does not give back.
std::vector<uint8_t> SymbolsNotKept(const CSymbolAnnotation& symbols)
{
    CMemFile record;
    if (!symbols.Write(record)) return SymbolCodesOf(symbols);
    record.Seek(0, SeekFrom::Begin);
    AnnotationHeader header;
    // Reading the header gives the payload length and leaves the record at the payload, where
    // ReadPayload has to start.
    ReadAnnotationHeader(record, header);
    CSymbolAnnotation back;
    back.ReadPayload(header.length - kAnnotationHeaderLength, record);
    const std::vector<uint8_t> given = SymbolCodesOf(symbols);
    const std::vector<uint8_t> kept = SymbolCodesOf(back);
    std::vector<uint8_t> lost;
    // Repeated codes are matched one for one: given 1, 1, 14 and kept 1, 14, one 1 is lost.
    std::set_difference(given.begin(), given.end(), kept.begin(), kept.end(), std::back_inserter(lost));
    return lost;
}

// "12.Nf3" for the node of each move number (NumberGameNodes' order).
std::vector<std::wstring> LabelGameNodes(const CGame& game)
{
    std::vector<std::wstring> labels;
    const CMoveTextFormatter formatter;
    // The same walk as NumberLine, so labels[n] describes the node numbered n. The walk starts
    // from the game's own first move number, which need not be 1.
    WalkLine(game.GetMainLine(), game.GetStartMoveNumber(), [&](const CMoveNode& node, int number) {
        std::wstring text;
        formatter.FormatMoveWithNumber(node, number, text);
        labels.push_back(std::move(text));
    });
    return labels;
}

void SortByMoveNumber(NumberedAnnotations& annotations)
{
    // Stable, so annotations with the same number keep their order among themselves.
    std::stable_sort(annotations.begin(), annotations.end(),
                     [](const auto& a, const auto& b) { return a->m_moveNumber < b->m_moveNumber; });
}

} // namespace

void NumberGameNodes(const CGame& game, std::vector<const CMoveNode*>& nodes)
{
    nodes.clear();
    NumberLine(game.GetMainLine(), nodes);
}

void ReadAnnotationBlock(CNativeDataFile& file, NumberedAnnotations& out, int gameNumber, uint64_t offset,
                         int64_t slotLength)
{
    CFile& stream = file.Stream();
    const uint64_t fileLength = stream.GetLength();
    if (offset == 0 || offset >= fileLength) return;
    uint64_t end = fileLength;
    if (slotLength >= 0) end = std::min(end, offset + static_cast<uint64_t>(slotLength));
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    // The block record counts itself, so a block of three annotation records says 4 and the index
    // runs from 0 to 3. Until it is read, only one record is due; a block that does not start with
    // one yields at most that single record.
    uint64_t toRead = 1;
    // The comment whose last record was full: the next may continue it.
    CTextAnnotation* continued = nullptr;
    for (uint64_t index = 0; index < toRead; ++index) {
        const uint64_t start = stream.GetPosition();
        AnnotationHeader header;
        // A record that fails these checks ends the reading, and what was collected before it
        // stays in `out`.
        if (start + kAnnotationHeaderLength > end || !ReadAnnotationHeader(stream, header)) break;
        if (header.length < kAnnotationHeaderLength || start + static_cast<uint64_t>(header.length) > end) break;
        if (header.type == AnnotationBlockInfo) {
            const AnnotationBlockInfoRecord info = ReadAnnotationBlockInfo(stream);
            if (header.moveNumber != gameNumber + 1) break;
            toRead = info.recordCount;
            // The stored length can only narrow the range, never widen it past the slot or the
            // file. A length too small to hold even the block record is ignored.
            if (info.blockLength >= static_cast<uint32_t>(header.length))
                end = std::min(end, offset + info.blockLength);
        } else if (auto annotation = CAnnotation::Create(header.type)) {
            const int payload = header.length - kAnnotationHeaderLength;
            annotation->m_moveNumber = header.moveNumber;
            annotation->ReadPayload(payload, stream);
            auto* text = dynamic_cast<CTextAnnotation*>(annotation.get());
            // Records full, full, short become one annotation: the pieces are added to the first,
            // which `out` already owns. `continued` stays valid when `out` grows, since the vector
            // moves the owning pointers and not the annotations.
            if (text && continued && ContinuesText(*continued, *text)) {
                continued->m_value.text += text->GetValue().text;
            } else {
                continued = text;
                out.push_back(std::move(annotation));
            }
            // A record that is not full is the last piece of its comment, so a following comment
            // of the same move and language starts a new annotation.
            if (!CTextAnnotation::IsFullRecordPayload(payload)) continued = nullptr;
        } else {
            continued = nullptr;
        }
        // Goes by the record's stated length, wherever ReadPayload stopped; this also steps over
        // the payload of unknown types.
        stream.Seek(static_cast<int64_t>(start) + header.length, SeekFrom::Begin);
    }
}

// A shift can move a question past its neighbours, hence the sort. With +1, a question at 4
// followed by texts at 4 and 5 becomes 5, and the order is then text 4, question 5, text 5.
void ShiftTrainingMoveNumbers(NumberedAnnotations& annotations, int delta)
{
    bool any = false;
    for (const auto& annotation : annotations) {
        if (annotation->GetType() == AnnotationTrainingQuestion) {
            annotation->m_moveNumber += delta;
            any = true;
        }
    }
    if (any) SortByMoveNumber(annotations);
}

void ReadAnnotations(CNativeDataFile& file, CGame& game, int gameNumber, uint64_t offset, int64_t slotLength)
{
    if (offset == 0) return;
    NumberedAnnotations annotations;
    ReadAnnotationBlock(file, annotations, gameNumber, offset, slotLength);
    // Has to come before attaching, or each question would land on the node after its own.
    ShiftTrainingMoveNumbers(annotations, -1);
    AttachAnnotations(game, annotations);
}

void AttachAnnotations(CGame& game, NumberedAnnotations& annotations)
{
    std::vector<CMoveNode*> nodes;
    NumberLine(game.GetMainLine(), nodes);
    // A copy, written back only when a time control changed it. If the block holds several, the
    // last one replaces the periods of those before.
    CGameHeader header = game.GetHeader();
    bool headerChanged = false;
    for (auto& annotation : annotations) {
        const int number = annotation->m_moveNumber;
        if (number == -1) {
            if (auto* timeControl = dynamic_cast<CTimeControlAnnotation*>(annotation.get())) {
                header.m_timeControl.RemoveAll();
                const CTimeControl& periods = timeControl->GetValue();
                for (int i = 0; i < periods.GetSize(); ++i)
                    header.m_timeControl.Add(periods.GetAt(i));
                headerChanged = true;
            } else {
                game.GetRootNode().m_annotations.Add(std::move(annotation));
            }
        } else if (number >= 0 && static_cast<size_t>(number) < nodes.size()) {
            // Each annotation passes to its node without a copy. Numbers below -1 or past the last
            // node match no branch, and those annotations are destroyed by the clear() below.
            nodes[static_cast<size_t>(number)]->m_annotations.Add(std::move(annotation));
        }
    }
    annotations.clear();
    if (headerChanged) game.SetHeader(header);
    // Runs after the attaching so that medals just read count as carried. With header bits 0x0005
    // and nodes carrying 0x0001, the root node gets 0x0004; only the low 16 bits are considered.
    const uint32_t missing = static_cast<uint32_t>(header.m_medals) & ~game.CollectMedals() & 0xFFFFu;
    if (missing != 0) game.GetRootNode().m_annotations.AddMedals(missing);
}

void CollectAnnotations(const CGame& game, NumberedAnnotations& out)
{
    out.clear();
    // The time control lives in the header, not in the tree, so it is wrapped in an annotation of
    // its own at the game's start.
    const CTimeControl& timeControl = game.Header().m_timeControl;
    if (!timeControl.IsEmpty()) {
        auto annotation = std::make_unique<CTimeControlAnnotation>();
        annotation->SetValue(timeControl);
        annotation->m_moveNumber = -1;
        out.push_back(std::move(annotation));
    }
    // Clones let the encoder shift move numbers without touching the const game. Root first, then
    // the nodes in order, gives an ascending list without sorting.
    const auto addClones = [&out](const CAnnotationList& list, int number) {
        for (int i = 0; i < list.GetCount(); ++i) {
            auto clone = list.GetAt(i)->Clone();
            clone->m_moveNumber = number;
            out.push_back(std::move(clone));
        }
    };
    addClones(game.GetRootNode().m_annotations, -1);
    std::vector<const CMoveNode*> nodes;
    NumberGameNodes(game, nodes);
    for (size_t number = 0; number < nodes.size(); ++number)
        addClones(nodes[number]->m_annotations, static_cast<int>(number));
}

namespace {

// The label of the node an annotation belongs to (" at 12.Nf3"), empty for
// the game's start; labels are made on the first call.
std::wstring MoveLabel(const CGame& game, int number, std::vector<std::wstring>& labels)
{
    // The caller keeps `labels` between calls and needs a separate one for each game. A game with
    // nothing to report never has its moves formatted.
    if (labels.empty()) labels = LabelGameNodes(game);
    return number >= 0 && static_cast<size_t>(number) < labels.size() ? L" at " + labels[static_cast<size_t>(number)]
                                                                      : std::wstring();
}

// A time the record keeps only to hundredths of a second (or within its
// range) is counted, the first one named.
void NoteClockReadingCut(const CMoveTimeAnnotation& time, const CGame& game, std::vector<std::wstring>& labels,
                         AnnotationChanges& changes)
{
    // Converts the time to its stored form and back and compares. 12345 ms cannot return as given,
    // and a negative time is clamped to 0 and so counts as cut too.
    const int32_t given = time.GetValue();
    const int32_t stored = PackedTimeToMilliseconds(
        MillisecondsToPackedTime(std::clamp(given, 0, CMoveTimeAnnotation::kMaxStoredMilliseconds)));
    if (stored == given) return;
    if (changes.clockReadingsCut++ == 0)
        changes.firstClockReadingCut =
            FormatClockText(given) + L" as " + FormatClockText(stored) + MoveLabel(game, time.m_moveNumber, labels);
}

} // namespace

uint32_t EncodeAnnotationRecords(const CGame& game, std::vector<uint8_t>& records, AnnotationChanges* changes)
{
    NumberedAnnotations annotations;
    CollectAnnotations(game, annotations);
    // The clones are shifted here, before any record is written, so the records come out in the
    // order of their stored numbers.
    ShiftTrainingMoveNumbers(annotations, 1);
    CMemFile file;
    uint32_t written = 0;
    std::vector<std::wstring> labels;
    constexpr size_t kWordsNamed = 8;
    for (const auto& annotation : annotations) {
        const auto* text = dynamic_cast<const CTextAnnotation*>(annotation.get());
        if (text == nullptr) {
            // An annotation that writes no record must not be counted, because the block's record
            // count is built from `written`.
            if (!annotation->Write(file)) continue;
            ++written;
            if (const auto* time = dynamic_cast<const CMoveTimeAnnotation*>(annotation.get());
                time != nullptr && changes != nullptr)
                NoteClockReadingCut(*time, game, labels, *changes);
            const auto* symbols = dynamic_cast<const CSymbolAnnotation*>(annotation.get());
            if (symbols == nullptr || changes == nullptr) continue;
            for (const uint8_t code : SymbolsNotKept(*symbols))
                changes->symbolsNotKept.push_back(L"$" + std::to_wstring(code) +
                                                  MoveLabel(game, symbols->m_moveNumber, labels));
            continue;
        }
        const LanguageText& value = text->GetValue();
        // The pieces are written directly after one another with the same type, number and
        // language, which is what ContinuesText looks for. Each piece counts as a record.
        for (std::wstring& piece : text->SplitIntoRecordTexts()) {
            CTextAnnotation record(text->GetType(), {std::move(piece), value.language});
            record.m_moveNumber = text->m_moveNumber;
            if (record.Write(file)) ++written;
        }
        if (changes == nullptr) continue;
        const int unstorable = CountUnstorableChars(value.text, value.language);
        if (unstorable == 0) continue;
        changes->charactersAsText += unstorable;
        // Names still free in the list shared by all comments: with 6 words named, 2 remain. The
        // min keeps the unsigned subtraction from wrapping.
        const size_t room = kWordsNamed - std::min(kWordsNamed, changes->commentWords.size());
        size_t more = 0;
        for (auto& word : ListUnstorableWords(value.text, value.language, room, &more)) {
            // A word already named by an earlier comment is not listed twice.
            const bool known = std::any_of(changes->commentWords.begin(), changes->commentWords.end(),
                                           [&](const auto& named) { return named.first == word.first; });
            if (!known) changes->commentWords.push_back(std::move(word));
        }
        changes->moreCommentWords += more;
    }
    records = file.TakeBytes();
    return written;
}

std::vector<std::wstring> AnnotationChanges::Describe() const
{
    std::vector<std::wstring> sentences;
    if (!commentWords.empty()) {
        std::wstring text = L"comment letters outside its code page are written in Latin letters, other characters "
                            L"as their nearest text:";
        const wchar_t* separator = L" ";
        for (const auto& [given, stored] : commentWords) {
            text += separator + (L"\"" + given + L"\" as \"" + stored + L"\"");
            separator = L", ";
        }
        if (moreCommentWords > 0)
            text +=
                L" and " + std::to_wstring(moreCommentWords) + (moreCommentWords == 1 ? L" more word" : L" more words");
        sentences.push_back(std::move(text));
    }
    if (clockReadingsCut > 0) {
        std::wstring text =
            L"clock readings given to the millisecond are kept to hundredths of a second: " + firstClockReadingCut;
        // The first reading is spelled out above, so 3 cut readings end in "and 2 more".
        if (clockReadingsCut > 1) text += L" and " + std::to_wstring(clockReadingsCut - 1) + L" more";
        sentences.push_back(std::move(text));
    }
    if (!symbolsNotKept.empty()) {
        std::wstring text = L"symbols beyond the one of each kind a move keeps are not kept:";
        const wchar_t* separator = L" ";
        for (const std::wstring& symbol : symbolsNotKept) {
            text += separator + symbol;
            separator = L", ";
        }
        sentences.push_back(std::move(text));
    }
    return sentences;
}

// Slots grow but never shrink: a block of 2400 bytes stays in a slot of 2500, one of 3000 gets
// 5048. The limit is tested first, so the sum with the spare bytes fits 32 bits.
uint32_t AnnotationSlotFor(uint64_t blockLength, uint32_t oldSlotLength)
{
    if (blockLength > 0xFFFFFFFFu - kBlockSpare) throw CInvalidArgException(L"annotation block too long");
    return blockLength > oldSlotLength ? static_cast<uint32_t>(blockLength) + kBlockSpare : oldSlotLength;
}

void EncodeAnnotationBlock(const std::vector<uint8_t>& records, uint32_t recordCount, int gameNumber,
                           std::vector<uint8_t>& block)
{
    // Summed in 64 bits, so a block too long for the 32-bit length field is refused instead of
    // stored with a wrapped length.
    const uint64_t total = records.size() + kBlockRecordLength;
    if (total > 0xFFFFFFFFu) throw CInvalidArgException(L"annotation block too long");
    CMemFile head;
    // Game numbers are stored plus one; ReadAnnotationBlock compares against the same sum.
    WriteAnnotationHeader(head, gameNumber + 1, AnnotationBlockInfo, kBlockRecordLength);
    WriteAnnotationBlockInfo(head, recordCount + 1, static_cast<uint32_t>(total));
    block = head.TakeBytes();
    block.insert(block.end(), records.begin(), records.end());
}

uint32_t WriteAnnotationBlock(CNativeDataFile& file, const std::vector<uint8_t>& records, uint32_t recordCount,
                              int gameNumber, uint64_t offset, uint32_t oldSlotLength)
{
    if (recordCount == 0) return oldSlotLength;
    std::vector<uint8_t> block;
    EncodeAnnotationBlock(records, recordCount, gameNumber, block);
    const uint32_t slot = AnnotationSlotFor(block.size(), oldSlotLength);
    // The slot must be enlarged before the write, or the longer block would run over the bytes
    // that follow it.
    if (slot != oldSlotLength) file.ResizeSlot(offset, oldSlotLength, slot);
    CFile& stream = file.Stream();
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    stream.Write(block.data(), block.size());
    file.LengthChanged();
    return slot;
}

uint32_t WriteAnnotations(CNativeDataFile& file, const CGame& game, int gameNumber, uint64_t offset,
                          uint32_t oldSlotLength)
{
    std::vector<uint8_t> records;
    // Passes no AnnotationChanges, so callers that must report losses use the two halves
    // themselves.
    const uint32_t count = EncodeAnnotationRecords(game, records);
    return WriteAnnotationBlock(file, records, count, gameNumber, offset, oldSlotLength);
}

// Only the block record's header is rewritten, with its length as read. The annotation records
// carry move numbers alone and stay as they are. Under a stale number ReadAnnotationBlock would
// stop at the block record and return nothing.
bool RewriteBlockGameNumber(CNativeDataFile& file, uint64_t offset, int gameNumber)
{
    CFile& stream = file.Stream();
    if (offset == 0 || offset + kAnnotationHeaderLength > stream.GetLength()) return false;
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    AnnotationHeader header;
    if (!ReadAnnotationHeader(stream, header) || header.type != AnnotationBlockInfo) return false;
    // Reading the header moved the position past it, so the stream goes back before overwriting.
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    WriteAnnotationHeader(stream, gameNumber + 1, AnnotationBlockInfo, header.length);
    return true;
}

} // namespace talvorn
