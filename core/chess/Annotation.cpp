/*
 * Writes annotations as binary records, reads record headers back, and maps a stored type number
 * to the class that holds its value. Write puts the header in front of whatever the kind's
 * WritePayload emits, so the payload length has to be settled before the first byte goes out. When
 * reading, a caller takes the header first, asks Create for an object of that type and gives its
 * ReadPayload the record length less the 6 header bytes.
 */
#include "core/chess/Annotation.h"

#include "core/binary/TrainingAnnotation.h"
#include "core/chess/ArrowsAnnotation.h"
#include "core/chess/DiagramAnnotation.h"
#include "core/chess/EvalAnnotation.h"
#include "core/chess/MedalsAnnotation.h"
#include "core/chess/MoveTimeAnnotation.h"
#include "core/chess/SquareColorsAnnotation.h"
#include "core/chess/SymbolAnnotation.h"
#include "core/chess/TextAnnotation.h"
#include "core/chess/TimeControlAnnotation.h"
#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"

namespace talvorn {

// Both text types share one class, so the type number is passed on to tell them apart. A null
// result lets the list reader step over a record of unknown type by its length.
std::unique_ptr<CAnnotation> CAnnotation::Create(int type)
{
    switch (type) {
    case AnnotationTextAfter:
    case AnnotationTextBefore: return std::make_unique<CTextAnnotation>(type);
    case AnnotationSymbols: return std::make_unique<CSymbolAnnotation>();
    case AnnotationColouredSquares: return std::make_unique<CSquareColorsAnnotation>();
    case AnnotationArrows: return std::make_unique<CArrowsAnnotation>();
    case AnnotationDiagram: return std::make_unique<CDiagramAnnotation>();
    case AnnotationMoveTime: return std::make_unique<CMoveTimeAnnotation>();
    case AnnotationTrainingQuestion: return std::make_unique<CTrainingAnnotation>();
    case AnnotationEval: return std::make_unique<CEvalAnnotation>();
    case AnnotationMedals: return std::make_unique<CMedalsAnnotation>();
    case AnnotationTimeControl: return std::make_unique<CTimeControlAnnotation>();
    case AnnotationClockTime: return std::make_unique<CClockTimeAnnotation>();
    default: return nullptr;
    }
}

void CAnnotation::ReadPayload(int length, CFile& stream)
{
    if (length > 0) stream.Seek(length, SeekFrom::Current);
}

void CAnnotation::WritePayload(CFile&) const { }

bool CAnnotation::Write(CFile& stream) const
{
    // Zero or more is a byte count promised in advance, -1 asks for the payload to be measured,
    // and -2 refuses the annotation before a byte is written.
    const int size = GetPayloadSize();
    if (size >= 0) {
        if (size > kMaxAnnotationPayloadLength) return false;
        // The header is already out when the payload follows, so WritePayload must emit exactly
        // the promised size; list reading finds the next record by this length.
        WriteAnnotationHeader(stream, m_moveNumber, m_type, size + kAnnotationHeaderLength);
        WritePayload(stream);
        return true;
    }
    if (size != kPayloadSizeAfterWriting) return false;
    // The length is known only after writing: write the payload aside first,
    // so a record too long for its length field is refused whole.
    CMemFile payload;
    WritePayload(payload);
    const auto length = payload.GetLength();
    if (length > static_cast<uint64_t>(kMaxAnnotationPayloadLength)) return false;
    WriteAnnotationHeader(stream, m_moveNumber, m_type, static_cast<int>(length) + kAnnotationHeaderLength);
    if (length > 0) stream.Write(payload.Bytes().data(), payload.Bytes().size());
    return true;
}

void WriteAnnotationHeader(CFile& stream, int moveNumber, int type, int recordLength)
{
    WriteBigEndianI24(stream, moveNumber);
    const unsigned char typeByte = static_cast<unsigned char>(type);
    stream.Write(&typeByte, 1);
    WriteBigEndianU16(stream, static_cast<uint32_t>(recordLength));
}

bool ReadAnnotationHeader(CFile& stream, AnnotationHeader& header)
{
    // Taken before the reads below, because they move the stream on.
    const bool complete = GetBytesLeft(stream) >= static_cast<uint64_t>(kAnnotationHeaderLength);
    header.moveNumber = ReadBigEndianI24(stream);
    unsigned char typeByte = 0;
    ReadExact(stream, &typeByte, 1);
    header.type = typeByte;
    header.length = ReadBigEndianU16(stream);
    return complete;
}

void WriteAnnotationBlockInfo(CFile& stream, uint32_t recordCount, uint32_t blockLength)
{
    const unsigned char infoLength = 14;
    stream.Write(&infoLength, 1);
    WriteBigEndianU24(stream, recordCount);
    WriteBigEndianU32(stream, blockLength);
}

AnnotationBlockInfoRecord ReadAnnotationBlockInfo(CFile& stream)
{
    AnnotationBlockInfoRecord info;
    unsigned char infoLength = 0;
    ReadExact(stream, &infoLength, 1);
    info.infoLength = infoLength;
    info.recordCount = ReadBigEndianU24(stream);
    info.blockLength = ReadBigEndianU32(stream);
    // Skips what a longer information record holds beyond the known length: a length byte of 20
    // skips 6 bytes.
    if (infoLength > 14) stream.Seek(infoLength - 14, SeekFrom::Current);
    return info;
}

} // namespace talvorn
