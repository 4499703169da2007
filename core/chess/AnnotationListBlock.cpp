// The stored form of one move's annotation list: a signed 16-bit
// little-endian record count, then per record its length (16-bit
// little-endian, equal to the record's own length field) and the record.

#include "core/chess/AnnotationList.h"

#include "core/util/BinaryStream.h"
#include "platform/MemFile.h"

#include <cstdint>

namespace talvorn {

namespace {

// The count field is signed.
constexpr int kMaxRecordsInBlock = INT16_MAX;
constexpr int kRecordLengthFieldSize = 2;

} // namespace

void CAnnotationList::Write(CFile& stream) const
{
    // Records are collected first so the count written is the number of
    // records that follow.
    CMemFile records;
    int written = 0;
    for (const auto& annotation : m_items) {
        if (!annotation || written == kMaxRecordsInBlock) continue;
        CMemFile record;
        if (!annotation->Write(record) || record.GetLength() == 0) continue;
        WriteRawU16(records, static_cast<uint16_t>(record.GetLength()));
        records.Write(record.Bytes().data(), record.Bytes().size());
        ++written;
    }
    WriteRawU16(stream, static_cast<uint16_t>(written));
    if (!records.Bytes().empty()) stream.Write(records.Bytes().data(), records.Bytes().size());
}

bool CAnnotationList::Read(CFile& stream) { return Read(stream, stream.GetLength()); }

bool CAnnotationList::Read(CFile& stream, uint64_t end)
{
    DeleteAll();
    if (stream.GetPosition() + kRecordLengthFieldSize > end) {
        stream.Seek(static_cast<int64_t>(end), SeekFrom::Begin);
        return false;
    }
    const int count = static_cast<int16_t>(ReadRawU16(stream));
    for (int i = 0; i < count; ++i) {
        const uint64_t start = stream.GetPosition();
        if (start + kRecordLengthFieldSize + kAnnotationHeaderLength > end) return false;
        ReadRawU16(stream); // the record's own header repeats the length
        const uint64_t recordStart = start + kRecordLengthFieldSize;
        AnnotationHeader header;
        ReadAnnotationHeader(stream, header);
        if (header.length < kAnnotationHeaderLength || recordStart + static_cast<uint64_t>(header.length) > end) {
            // Damaged: leave the stream at the record so nothing beyond the
            // block is taken for a record.
            stream.Seek(static_cast<int64_t>(start), SeekFrom::Begin);
            return false;
        }
        const int payloadLength = header.length - kAnnotationHeaderLength;
        if (std::unique_ptr<CAnnotation> annotation = CAnnotation::Create(header.type)) {
            annotation->ReadPayload(payloadLength, stream);
            Add(std::move(annotation));
        }
        stream.Seek(static_cast<int64_t>(recordStart + static_cast<uint64_t>(header.length)), SeekFrom::Begin);
    }
    return true;
}

} // namespace talvorn
