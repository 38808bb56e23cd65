// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/RunItemMimePayload.h"

#include <QDataStream>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMetaType>
#include <QMimeData>
#include <QUuid>
#include <QVariant>

// Only decode writes to this category, at debug level, when a payload cannot be read.
Q_LOGGING_CATEGORY(lcRunItemPayload, "pexo.models.payload")

namespace RunItemMimePayload {

namespace {

// encode and decode both set this version; each must use the same one, or they disagree on the
// bytes.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_4_6;
constexpr int ElementsPerRecord = 3;

// One element as the stream format stores an int variant: type id, null flag, value.
bool readIntVariant(QDataStream &stream, int *value)
{
    quint32 typeId = 0;
    stream >> typeId;
    // Only an int type id is accepted: any other type ends decoding rather than guessing how large
    // its value is.
    if (stream.status() != QDataStream::Ok || typeId != quint32(QMetaType::Int))
        return false;
    qint8 isNull = 0;
    qint32 number = 0;
    // The null flag is read to move past it but is otherwise ignored.
    stream >> isNull >> number;
    if (stream.status() != QDataStream::Ok)
        return false;
    *value = number;
    return true;
}

} // namespace

const QString &originMimeType()
{
    static const QString type = QStringLiteral("application/x-pexo-runitem-origin");
    return type;
}

const QByteArray &processOrigin()
{
    // 16 random bytes, made on the first call and the same for the rest of the process.
    static const QByteArray origin = QUuid::createUuid().toRfc4122();
    return origin;
}

bool comesFromThisProcess(const QMimeData *data)
{
    // Null data is refused; data with no origin mark passes.
    return data && (!data->hasFormat(originMimeType()) || data->data(originMimeType()) == processOrigin());
}

const QString &mimeType()
{
    static const QString type = QStringLiteral("application/x-pexo-runitem");
    return type;
}

const QStringList &mimeTypes()
{
    static const QStringList types{mimeType()};
    return types;
}

QByteArray encode(const QList<Record> &records)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    for (const Record &record : records)
        stream << QList<QVariant>{record.sourceCategoryId, record.runItemId, record.sourceRow};
    return bytes;
}

QList<Record> decode(const QByteArray &payload)
{
    QList<Record> records;
    QDataStream stream(payload);
    stream.setVersion(StreamVersion);
    // QDataStream's own QList reader reserves room for the stored count; here the count only bounds the
    // loop, and every element read consumes bytes, so a hostile count cannot make this allocate or spin.
    while (!stream.atEnd()) {
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok)
            break;
        int elements[ElementsPerRecord] = {};
        quint32 read = 0;
        bool broken = false;
        // A huge count ends the loop once the bytes run out.
        while (read < count && !stream.atEnd()) {
            int value = 0;
            if (!readIntVariant(stream, &value)) {
                broken = true;
                break;
            }
            // Elements past the third are read only to be skipped; the record then holds more than
            // three elements and comes back as {}.
            if (read < ElementsPerRecord)
                elements[read] = value;
            ++read;
        }
        if (broken) {
            qCDebug(lcRunItemPayload)
                << "run-item payload: unreadable element after" << records.count() << "records; rest ignored";
            break;
        }
        // A record cut short, for example by a count of 2, comes back as {0, 0, -1}.
        if (read == ElementsPerRecord)
            records.append(Record{elements[0], elements[1], elements[2]});
        else
            records.append(Record{});
    }
    return records;
}

} // namespace RunItemMimePayload
