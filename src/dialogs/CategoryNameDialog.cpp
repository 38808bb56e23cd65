// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CategoryNameDialog.h"

#include "store/FieldLengths.h"

#include <QInputDialog>
#include <QLineEdit>

QString askCategoryName(QWidget *parent, const QString &title, const QString &label, const QString &current)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Normal);
    // The name as offered, elided when longer than FieldLengths::Name.
    const QString shown = FieldLengths::elided(current, FieldLengths::Name);
    // The input dialog's own line edit is looked up among its children. If none is found, the
    // input stays unbounded.
    if (auto *field = dialog.findChild<QLineEdit *>())
        field->setMaxLength(FieldLengths::Name);
    dialog.setTextValue(shown);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString entered = dialog.textValue();
    // Unchanged offered text gives back the whole current name. When current already fits, shown
    // equals current and both branches agree.
    return entered == shown ? current : entered;
}
