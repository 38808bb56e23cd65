// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as the text of a single-instance message from a peer could hold them, to the
// command and reply decoders.
#include "instance/InstanceCommand.h"

#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The frame decoder hands on only valid UTF-8; anything else never reaches the command decoder.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text =
        decoder.decode(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (decoder.hasError())
        return 0;

    if (const std::optional<InstanceCommand> command = InstanceCommand::decode(text)) {
        // A decoded command encodes to a text that decodes to the same command.
        const std::optional<InstanceCommand> again = InstanceCommand::decode(command->encode());
        if (!again || !(*again == *command))
            std::abort();
        if (command->expectsReply() && command->path.isEmpty())
            std::abort();
    }
    if (const std::optional<InstanceReply> reply = InstanceReply::decode(text)) {
        if (reply->encode() != text)
            std::abort();
    }
    return 0;
}
