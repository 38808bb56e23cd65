// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

// The private drag payload of run-item icons: a QDataStream (pinned to the Qt 4.6 format) of records
// written back to back, each a QList<QVariant> of three ints (category id, run-item id, row). With that
// stream format a record is 31 bytes.
namespace RunItemMimePayload {

struct Record
{
    int sourceCategoryId = 0;
    int runItemId = 0;
    int sourceRow = -1;

    friend bool operator==(const Record &a, const Record &b)
    {
        return a.sourceCategoryId == b.sourceCategoryId && a.runItemId == b.runItemId &&
               a.sourceRow == b.sourceRow;
    }
};

// "application/x-pexo-runitem"
const QString &mimeType();
// The one-element list that the run-item models offer and accept.
const QStringList &mimeTypes();

// A second format beside the payload that names the process whose grid started the drag. Ids and rows
// only mean something in the catalogue they came from: a drag offered by another running Pexo (a copy
// in another folder has a catalogue of its own) must not move items here.
const QString &originMimeType();
// This process's origin mark, random and fixed for the life of the process.
const QByteArray &processOrigin();
// False when the data names another process as its origin; data without a mark is not refused.
bool comesFromThisProcess(const QMimeData *data);

QByteArray encode(const QList<Record> &records);

// Reads the records of a payload that may come from any program. A record that does not hold exactly
// three elements comes back as {0, 0, -1}, which matches no category. Reading is bounded by the bytes
// present: an element count is never trusted for allocation, and an element that is not an int
// (or is cut short) ends the decoding, dropping the record it belongs to.
QList<Record> decode(const QByteArray &payload);

} // namespace RunItemMimePayload
