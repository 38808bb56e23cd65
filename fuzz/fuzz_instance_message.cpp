// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a peer on the single-instance socket could send them, to the frame decoder.
#include "instance/InstanceMessageFrame.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const InstanceMessageFrame::Decoded decoded = InstanceMessageFrame::decode(bytes);
    if (decoded.status == InstanceMessageFrame::Status::Complete) {
        // A decoded frame encodes back to the bytes it came from.
        const std::optional<QByteArray> frame = InstanceMessageFrame::encode(decoded.message);
        if (!frame || !bytes.startsWith(*frame))
            std::abort();
    }
    return 0;
}
