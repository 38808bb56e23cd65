// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

// The wire format of a message between two starts of the program: the UTF-8 length as a big-endian
// quint32, then the UTF-8 bytes. The receiver answers a complete frame with the single byte `ack`.
namespace InstanceMessageFrame {

constexpr qsizetype headerSize = 4;
constexpr quint32 maxMessageBytes = 64 * 1024;
constexpr char ack = '\x06';

// Empty when the message is longer than maxMessageBytes in UTF-8.
std::optional<QByteArray> encode(const QString &message);

enum class Status
{
    Incomplete, // more bytes are needed
    Complete,   // `message` holds the text
    TooLong,    // the announced length exceeds maxMessageBytes
    NotUtf8,    // the bytes are not valid UTF-8
};

struct Decoded
{
    Status status = Status::Incomplete;
    quint32 length = 0; // the announced length, once the header is complete
    QString message;
};

// Decodes the frame at the start of `buffer`; bytes after a complete frame are ignored.
Decoded decode(QByteArrayView buffer);

} // namespace InstanceMessageFrame
