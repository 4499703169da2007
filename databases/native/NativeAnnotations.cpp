#include "databases/native/NativeAnnotations.h"

#include "core/util/BinaryStream.h"
#include "core/chess/StoredTextChars.h"
#include "core/chess/TextAnnotation.h"
#include "core/chess/TimeControlAnnotation.h"
#include "platform/MemFile.h"

#include <algorithm>

namespace talvorn {

namespace {

constexpr int kBlockRecordLength = 14;
constexpr uint32_t kBlockSpare = 2048;

template <class Line, class Node>
void NumberLine(Line& line, std::vector<Node*>& nodes)
{
    for (int i = 0; i < line.GetSize(); ++i)
        nodes.push_back(&line[i]);
    for (int i = line.GetSize() - 1; i >= 0; --i) {
        Node& node = line[i];
        for (int v = 0; v < node.GetVariationCount(); ++v)
            NumberLine(*node.GetVariation(v), nodes);
    }
}

void SortByMoveNumber(NumberedAnnotations& annotations)
{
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
    uint64_t toRead = 1;
    for (uint64_t index = 0; index < toRead; ++index) {
        const uint64_t start = stream.GetPosition();
        AnnotationHeader header;
        if (start + kAnnotationHeaderLength > end || !ReadAnnotationHeader(stream, header)) break;
        if (header.length < kAnnotationHeaderLength || start + static_cast<uint64_t>(header.length) > end) break;
        if (header.type == AnnotationBlockInfo) {
            const AnnotationBlockInfoRecord info = ReadAnnotationBlockInfo(stream);
            if (header.moveNumber != gameNumber + 1) break;
            toRead = info.recordCount;
            if (info.blockLength >= static_cast<uint32_t>(header.length))
                end = std::min(end, offset + info.blockLength);
        } else if (auto annotation = CAnnotation::Create(header.type)) {
            annotation->m_moveNumber = header.moveNumber;
            annotation->ReadPayload(header.length - kAnnotationHeaderLength, stream);
            out.push_back(std::move(annotation));
        }
        stream.Seek(static_cast<int64_t>(start) + header.length, SeekFrom::Begin);
    }
}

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
    ShiftTrainingMoveNumbers(annotations, -1);
    AttachAnnotations(game, annotations);
}

void AttachAnnotations(CGame& game, NumberedAnnotations& annotations)
{
    std::vector<CMoveNode*> nodes;
    NumberLine(game.GetMainLine(), nodes);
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
            nodes[static_cast<size_t>(number)]->m_annotations.Add(std::move(annotation));
        }
    }
    annotations.clear();
    if (headerChanged) game.SetHeader(header);
    const uint32_t missing = static_cast<uint32_t>(header.m_medals) & ~game.CollectMedals() & 0xFFFFu;
    if (missing != 0) game.GetRootNode().m_annotations.AddMedals(missing);
}

void CollectAnnotations(const CGame& game, NumberedAnnotations& out)
{
    out.clear();
    const CTimeControl& timeControl = game.Header().m_timeControl;
    if (!timeControl.IsEmpty()) {
        auto annotation = std::make_unique<CTimeControlAnnotation>();
        annotation->SetValue(timeControl);
        annotation->m_moveNumber = -1;
        out.push_back(std::move(annotation));
    }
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

uint32_t EncodeAnnotationRecords(const CGame& game, std::vector<uint8_t>& records, int* charactersAsText)
{
    NumberedAnnotations annotations;
    CollectAnnotations(game, annotations);
    ShiftTrainingMoveNumbers(annotations, 1);
    CMemFile file;
    uint32_t written = 0;
    for (const auto& annotation : annotations) {
        if (!annotation->Write(file)) continue;
        ++written;
        if (const auto* text = dynamic_cast<const CTextAnnotation*>(annotation.get()); text && charactersAsText)
            *charactersAsText += CountUnstorableChars(text->GetValue().text, text->GetValue().language);
    }
    records = file.TakeBytes();
    return written;
}

uint32_t AnnotationSlotFor(uint64_t blockLength, uint32_t oldSlotLength)
{
    if (blockLength > 0xFFFFFFFFu - kBlockSpare) throw CInvalidArgException(L"annotation block too long");
    return blockLength > oldSlotLength ? static_cast<uint32_t>(blockLength) + kBlockSpare : oldSlotLength;
}

void EncodeAnnotationBlock(const std::vector<uint8_t>& records, uint32_t recordCount, int gameNumber,
                           std::vector<uint8_t>& block)
{
    const uint64_t total = records.size() + kBlockRecordLength;
    if (total > 0xFFFFFFFFu) throw CInvalidArgException(L"annotation block too long");
    CMemFile head;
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
    const uint32_t count = EncodeAnnotationRecords(game, records);
    return WriteAnnotationBlock(file, records, count, gameNumber, offset, oldSlotLength);
}

bool RewriteBlockGameNumber(CNativeDataFile& file, uint64_t offset, int gameNumber)
{
    CFile& stream = file.Stream();
    if (offset == 0 || offset + kAnnotationHeaderLength > stream.GetLength()) return false;
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    AnnotationHeader header;
    if (!ReadAnnotationHeader(stream, header) || header.type != AnnotationBlockInfo) return false;
    stream.Seek(static_cast<int64_t>(offset), SeekFrom::Begin);
    WriteAnnotationHeader(stream, gameNumber + 1, AnnotationBlockInfo, header.length);
    return true;
}

} // namespace talvorn
