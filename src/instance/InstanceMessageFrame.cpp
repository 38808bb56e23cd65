// SPDX-License-Identifier: GPL-3.0-or-later
#include "instance/InstanceMessageFrame.h"

#include <QStringDecoder>
#include <QtEndian>

namespace InstanceMessageFrame {

std::optional<QByteArray> encode(const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    if (utf8.size() > qsizetype(maxMessageBytes))
        return std::nullopt;
    // For example, "show" becomes the bytes 00 00 00 04 followed by its four UTF-8 bytes.
    QByteArray frame(headerSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(utf8.size()), frame.data());
    frame += utf8;
    return frame;
}

Decoded decode(QByteArrayView buffer)
{
    Decoded decoded;
    if (buffer.size() < headerSize)
        return decoded;

    decoded.length = qFromBigEndian<quint32>(buffer.data());
    // Checked before waiting for the body, so a huge announced length is rejected from the header
    // alone instead of being buffered.
    if (decoded.length > maxMessageBytes) {
        decoded.status = Status::TooLong;
        return decoded;
    }
    // For example, six bytes announcing a length of 4 leave 2 after the header, so the frame is
    // still Incomplete.
    if (buffer.size() - headerSize < qsizetype(decoded.length))
        return decoded;

    // Stateless, so a sequence cut off at the frame's end counts as an error rather than being
    // held back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded.message = decoder.decode(buffer.sliced(headerSize, decoded.length));
    if (decoder.hasError()) {
        decoded.message.clear();
        decoded.status = Status::NotUtf8;
        return decoded;
    }
    decoded.status = Status::Complete;
    return decoded;
}

} // namespace InstanceMessageFrame
