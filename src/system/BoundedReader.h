// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtEndian>

class QIODevice;

// Random access to the bytes of a file that refuses every read reaching past its end: offsets and
// sizes found inside a file are never trusted before they went through here.
class BoundedReader
{
public:
    explicit BoundedReader(QIODevice *device);

    quint64 size() const { return m_size; }
    bool contains(quint64 offset, quint64 length) const
    {
        return offset <= m_size && length <= m_size - offset;
    }
    // Reads exactly `length` bytes at `offset` into `data`; false when they are not all in the file.
    bool read(quint64 offset, void *data, quint64 length) const;
    // The same as a byte array; null when out of range or longer than `maxLength`, so that a size
    // field can never make us allocate more than the caller is ready for.
    QByteArray bytes(quint64 offset, quint64 length, quint64 maxLength) const;

private:
    QIODevice *m_device;
    quint64 m_size = 0;
};

inline quint16 readLe16(const char *data)
{
    return qFromLittleEndian<quint16>(data);
}

inline quint32 readLe32(const char *data)
{
    return qFromLittleEndian<quint32>(data);
}
