// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the catalogue import reader: the file to import comes from anywhere (another
// machine, a dotfiles repository, a download). Whatever it holds, reading ends with records within the
// bounds or with a reason, and what was read writes back to a file that reads the same.
#include "store/CatalogueJson.h"

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    Q_UNUSED(quiet)
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<CategoryRecord> records;
    QString error;
    if (!CatalogueJson::read(json, &records, &error)) {
        if (error.isEmpty() || !records.isEmpty())
            abort();
        return 0;
    }
    if (records.size() > CatalogueJson::MaxCategories)
        abort();
    qsizetype items = 0;
    for (const CategoryRecord &category : records) {
        items += category.runItems.size();
        if (category.name.size() > CatalogueJson::MaxTextLength)
            abort();
        for (const RunItemRecord &item : category.runItems) {
            for (const QString *text :
                 {&item.name, &item.filePath, &item.arguments, &item.workingDirectory, &item.iconPath}) {
                if (text->size() > CatalogueJson::MaxTextLength)
                    abort();
            }
            if (item.iconData.size() > CatalogueJson::MaxIconBytes)
                abort();
        }
    }
    if (items > CatalogueJson::MaxRunItems)
        abort();

    QList<CategoryRecord> again;
    if (!CatalogueJson::read(CatalogueJson::write(records), &again, &error) ||
        again.size() != records.size() || CatalogueJson::write(again) != CatalogueJson::write(records))
        abort();
    return 0;
}
