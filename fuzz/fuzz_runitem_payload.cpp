// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the run-item drag payload: any program can offer a drag of that type, so the
// bytes are outside input. The first byte picks the drop action and target; the rest is the payload.
#include "models/RunItemListModel.h"
#include "models/RunItemMimePayload.h"
#include "store/Category.h"
#include "store/RunItem.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Run items hold pixmaps, which need a GUI application; created once, quiet, on the offscreen platform.
    static const bool started = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_runitem_payload";
        static char *argv[] = {name, nullptr};
        static QGuiApplication application(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    Q_UNUSED(started)
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const QByteArray payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QList<RunItemMimePayload::Record> records = RunItemMimePayload::decode(payload);
    // Every record stands on at least its four count bytes.
    if (records.count() > payload.size() / 4)
        abort();
    for (const RunItemMimePayload::Record &record : records) {
        const QByteArray again = RunItemMimePayload::encode({record});
        if (again.size() != 31 ||
            RunItemMimePayload::decode(again) != QList<RunItemMimePayload::Record>{record})
            abort();
    }

    // The same bytes dropped on a small category (id 7; ids of other categories are handed on).
    Category category;
    category.setId(7);
    for (int i = 0; i < 4; ++i) {
        auto *item = new RunItem;
        item->setId(i + 1);
        item->setPosition(i);
        category.addRunItem(item);
    }
    RunItemListModel model(&category, nullptr);
    QMimeData mime;
    mime.setData(RunItemMimePayload::mimeType(), payload);
    const Qt::DropAction action = (control & 1) ? Qt::MoveAction : Qt::CopyAction;
    const int target = int(control >> 1) % 7 - 1; // -1 (empty space) .. 5 (past the end)
    const QModelIndex parent = (control & 0x80) ? model.index(target, 0) : QModelIndex();
    model.dropMimeData(&mime, action, target, -1, parent);

    // A drop only ever reorders: the same four items, renumbered or untouched.
    if (category.runItems().count() != 4)
        abort();
    int idSum = 0;
    for (const RunItem *item : category.runItems())
        idSum += item->id();
    if (idSum != 10)
        abort();
    return 0;
}
