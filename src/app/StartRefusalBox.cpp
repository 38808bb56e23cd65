// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartRefusalBox.h"

#include "start/InstanceStart.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

namespace StartRefusalBox {

namespace {

// Translations are looked up in the "InstanceStart" context, not in one named after this
// namespace.
QString tr(const char *text)
{
    return QCoreApplication::translate("InstanceStart", text);
}

} // namespace

void showIfNeeded(int argc, char **argv, const InstanceStart &start)
{
    const InstanceStart::Outcome outcome = start.outcome();
    // Only these two refusals get a box, and only when the start asks for one; every other case
    // returns before any application object exists.
    if ((outcome != InstanceStart::Outcome::CatalogueInUse && outcome != InstanceStart::Outcome::NoAnswer) ||
        !start.refusalNeedsMessageBox())
        return;
    // QApplication takes the count by reference and may change it, so it gets a local copy; the
    // object ends with this function.
    int count = argc;
    QApplication application(count, argv);
    if (outcome == InstanceStart::Outcome::CatalogueInUse) {
        // The box blocks until dismissed; the folder is shown with the platform's own separators.
        QMessageBox::critical(
            nullptr, tr("Catalogue in use"),
            tr("The catalogue in the folder %1 is in use by another Pexo that is running.\n\n"
               "Quit that Pexo first, or start this one in another folder.")
                .arg(QDir::toNativeSeparators(start.catalogueFolder())));
    } else {
        QMessageBox::critical(nullptr, tr("Pexo does not answer"),
                              tr("Pexo is running already but did not answer.\n\n"
                                 "Quit it with a right click on its tray icon and start it again."));
    }
}

} // namespace StartRefusalBox
