// MPEG transport streams, told by their packets' sync bytes.
#include <initializer_list>

#include "containers.h"

namespace media {

// Three packets in a row, so that another file starting with the sync byte
// is not taken for one.
bool IsTransportStream(Walker& walker)
{
    constexpr uint8_t kSyncByte = 0x47;
    for (const uint64_t packet : {188, 192}) {
        const uint64_t first = packet - 188;
        bool synced = true;
        for (uint64_t i = 0; i < 3 && synced; i++) {
            uint8_t byte = 0;
            synced = walker.ReadExactly(first + i * packet, &byte, 1) && byte == kSyncByte;
        }
        if (synced) return true;
    }
    return false;
}

}  // namespace media
