// Feeds bytes through a memory AVIOContext into opening a lesson, reading
// every packet, decoding the audio and parsing the script packets.

#include "mediaplayer/pipeline/MediaInput.h"
#include "mediaplayer/pipeline/ScriptPayload.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvorn::media;
    CMediaInput input;
    if (input.OpenMemory({data, size})) return 0;
    input.DurationMilliseconds();
    PacketPtr packet(av_packet_alloc());
    std::vector<uint8_t> pcm;
    // Bounded: a hostile file may hold many tiny packets. Read, seek back to
    // the start, read a little again.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < (pass == 0 ? 4096 : 64) && input.ReadPacket(*packet) >= 0; ++i) {
            input.PacketMilliseconds(*packet);
            if (input.IsAudio(*packet)) {
                input.PacketEndMilliseconds(*packet);
                input.Decode(*packet, pcm);
            } else if (input.IsScript(*packet)) {
                ParseScriptPayload({packet->data, static_cast<size_t>(packet->size)});
            }
            av_packet_unref(packet.get());
        }
        input.Seek(0);
    }
    return 0;
}
