// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/BoundedReader.h"

#include <QIODevice>

// A null, closed or sequential device keeps size 0, so only empty reads at offset 0 pass.
BoundedReader::BoundedReader(QIODevice *device) : m_device(device)
{
    // A stream has no end we could check against: give it no bytes at all.
    if (m_device && m_device->isOpen() && !m_device->isSequential())
        m_size = quint64(m_device->size());
}

bool BoundedReader::read(quint64 offset, void *data, quint64 length) const
{
    // Subtracting rather than adding cannot overflow: with size 100, offset 90 and length 20, 20 >
    // 10 is refused.
    if (!contains(offset, length))
        return false;
    // An empty read succeeds before any seek, so a null device is never touched.
    if (length == 0)
        return true;
    if (!m_device->seek(qint64(offset)))
        return false;
    return m_device->read(static_cast<char *>(data), qint64(length)) == qint64(length);
}

QByteArray BoundedReader::bytes(quint64 offset, quint64 length, quint64 maxLength) const
{
    if (length > maxLength || !contains(offset, length))
        return {};
    QByteArray result(qsizetype(length), Qt::Uninitialized);
    if (!read(offset, result.data(), length))
        return {};
    return result;
}
