// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/CatalogueTransfer.h"

#include "store/CatalogueJson.h"
#include "store/Category.h"
#include "store/DataManager.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <algorithm>

namespace {

// The program stores its icons as PNG files; bytes of another kind (from a catalogue written by some
// other tool) are written as PNG, and bytes that are no icon at all are left out.
QByteArray iconAsPng(const QByteArray &bytes)
{
    // Empty input and bytes that already begin with the PNG signature come back unchanged, so
    // icons the program wrote go out byte for byte.
    if (bytes.isEmpty() || bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return bytes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the image header before any pixels are decoded. A picture wider or
    // taller than MaxIconSide is therefore dropped without decoding it.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > CatalogueJson::MaxIconSide ||
        size.height() > CatalogueJson::MaxIconSide)
        return QByteArray();
    const QImage image = reader.read();
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    // A picture that cannot be decoded or saved as PNG also gives an empty array, which a record
    // reads as no icon.
    if (image.isNull() || !image.save(&output, "PNG"))
        return QByteArray();
    return png;
}

} // namespace

// Refuses an existing path that is not a regular file, reads the whole catalogue as records and
// converts each icon to PNG. It then writes the JSON through QSaveFile. The target changes only at
// commit, so a failure leaves any earlier file as it was.
bool CatalogueTransfer::exportCatalogue(DataManager &store, const QString &path, QString *error,
                                        int *categoryCount)
{
    const QFileInfo target(path);
    // A path that does not exist yet passes; QSaveFile creates it.
    if (target.exists() && !target.isFile()) {
        *error = tr("%1 is not a regular file.").arg(path);
        return false;
    }
    QList<CategoryRecord> records;
    QString problem;
    if (!store.readRecords(&records, &problem)) {
        *error = tr("The catalogue cannot be read: %1").arg(problem);
        return false;
    }
    // Only the records read for the file are converted; the icon bytes in the catalogue are not
    // changed.
    for (CategoryRecord &category : records) {
        for (RunItemRecord &item : category.runItems)
            item.iconData = iconAsPng(item.iconData);
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = tr("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray json = CatalogueJson::write(records);
    // A short write and a failed commit report the same way. An uncommitted QSaveFile discards its
    // temporary file.
    if (file.write(json) != json.size() || !file.commit()) {
        *error = tr("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    if (categoryCount)
        *categoryCount = int(records.size());
    return true;
}

// Checks that the path is an existing regular file no larger than MaxFileBytes, reads at most one
// byte past that limit and parses it. Items are sorted by position, then everything goes to
// addRecords, which stores it all in one transaction or none of it.
bool CatalogueTransfer::importCatalogue(DataManager &store, const QString &path, QList<Category *> *imported,
                                        QString *error)
{
    imported->clear();
    const QFileInfo source(path);
    if (!source.exists()) {
        *error = tr("%1 does not exist.").arg(path);
        return false;
    }
    // A FIFO or a device would block or never end.
    if (!source.isFile()) {
        *error = tr("%1 is not a regular file.").arg(path);
        return false;
    }
    if (source.size() > CatalogueJson::MaxFileBytes) {
        *error = tr("%1 is larger than %2 MiB.").arg(path).arg(CatalogueJson::MaxFileBytes / (1024 * 1024));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("%1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    // The file may have grown since its size was taken: reading one byte past the limit shows it.
    const QByteArray json = file.read(CatalogueJson::MaxFileBytes + 1);

    QList<CategoryRecord> records;
    QString problem;
    if (!CatalogueJson::read(json, &records, &problem)) {
        *error = tr("%1 cannot be imported: %2").arg(path, problem);
        return false;
    }
    // The items go in in the order a later load gives them, so that the window shows that order now.
    for (CategoryRecord &category : records) {
        // The same stable order readRecords gives: items with equal positions keep their order in
        // the file.
        std::stable_sort(
            category.runItems.begin(), category.runItems.end(),
            [](const RunItemRecord &a, const RunItemRecord &b) { return a.position < b.position; });
    }
    if (!store.addRecords(records, imported, &problem)) {
        *error = tr("%1 was not imported: %2").arg(path, problem);
        return false;
    }
    return true;
}

// The DataManager lives only for this call, so the catalogue is opened here and closed on return.
// Only Unavailable access stops the call; any other access, read-only included, goes on to the
// export.
bool CatalogueTransfer::exportCurrentCatalogue(const QString &path, int *categoryCount, QString *error)
{
    DataManager store;
    if (store.access() == DataManager::Access::Unavailable) {
        *error = store.accessProblem();
        return false;
    }
    return exportCatalogue(store, path, error, categoryCount);
}

bool CatalogueTransfer::importIntoCurrentCatalogue(const QString &path, int *categoryCount, QString *error)
{
    DataManager store;
    // An import writes, so a catalogue that takes no changes is refused with its access problem
    // before the file is read.
    if (!store.isWritable()) {
        *error = store.accessProblem();
        return false;
    }
    QList<Category *> imported;
    if (!importCatalogue(store, path, &imported, error))
        return false;
    *categoryCount = int(imported.size());
    // With no window to show them, the new categories are only counted and then deleted.
    qDeleteAll(imported);
    return true;
}
