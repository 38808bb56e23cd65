// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/EditDialogForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Ui {

namespace {

// Creates a label in column 0 of `row`, spanning one cell. The dialog is its parent, so the dialog
// deletes it along with itself.
QLabel *addLabel(QDialog *dialog, QGridLayout *layout, const char *objectName, int row)
{
    auto *label = new QLabel(dialog);
    label->setObjectName(QLatin1String(objectName));
    layout->addWidget(label, row, 0, 1, 1);
    return label;
}

// Creates a line edit in column 1 of `row`, next to that row's label, with the dialog as parent.
QLineEdit *addLineEdit(QDialog *dialog, QGridLayout *layout, const char *objectName, int row)
{
    auto *lineEdit = new QLineEdit(dialog);
    lineEdit->setObjectName(QLatin1String(objectName));
    layout->addWidget(lineEdit, row, 1, 1, 1);
    return lineEdit;
}

// Creates a browse button in column 2 of `row`, capped at 30 by 23 pixels so the line edit keeps
// most of the row's width.
QPushButton *addBrowseButton(QDialog *dialog, QGridLayout *layout, const char *objectName, int row)
{
    auto *button = new QPushButton(dialog);
    button->setObjectName(QLatin1String(objectName));
    button->setMaximumSize(QSize(30, 23));
    layout->addWidget(button, row, 2, 1, 1);
    return button;
}

} // namespace

void EditDialog::setupUi(QDialog *dialog)
{
    // A name the caller has already given the dialog is kept; only an unnamed dialog is named
    // "EditDialog".
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("EditDialog"));
    dialog->resize(400, 180);

    // The layout is given the dialog as its parent, which makes it the dialog's layout.
    fieldLayout = new QGridLayout(dialog);
    fieldLayout->setObjectName(QStringLiteral("fieldLayout"));

    // Rows run name 0, path 1, arguments 2, working dir 3 and icon path 4, with the buttons in row
    // 5. Only the path, working dir and icon path rows get a browse button in column 2.
    nameLabel = addLabel(dialog, fieldLayout, "nameLabel", 0);
    lineName = addLineEdit(dialog, fieldLayout, "lineName", 0);

    pathLabel = addLabel(dialog, fieldLayout, "pathLabel", 1);
    linePath = addLineEdit(dialog, fieldLayout, "linePath", 1);
    pathBrowseButton = addBrowseButton(dialog, fieldLayout, "pathBrowseButton", 1);
    // Only the path button gets a fixed size policy. Its height-for-width flag is copied over, so
    // only the stretching behaviour changes.
    QSizePolicy fixedPolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixedPolicy.setHeightForWidth(pathBrowseButton->sizePolicy().hasHeightForWidth());
    pathBrowseButton->setSizePolicy(fixedPolicy);

    argumentsLabel = addLabel(dialog, fieldLayout, "argumentsLabel", 2);
    lineArguments = addLineEdit(dialog, fieldLayout, "lineArguments", 2);

    workingDirLabel = addLabel(dialog, fieldLayout, "workingDirLabel", 3);
    lineWorkingDir = addLineEdit(dialog, fieldLayout, "lineWorkingDir", 3);
    workingDirBrowseButton = addBrowseButton(dialog, fieldLayout, "workingDirBrowseButton", 3);

    iconPathLabel = addLabel(dialog, fieldLayout, "iconPathLabel", 4);
    lineIconPath = addLineEdit(dialog, fieldLayout, "lineIconPath", 4);
    iconPathBrowseButton = addBrowseButton(dialog, fieldLayout, "iconPathBrowseButton", 4);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    // The OK and Cancel box spans all three columns of the last row.
    fieldLayout->addWidget(buttonBox, 5, 0, 1, 3);

    // This must run after every label and button above exists, because retranslateUi sets texts
    // through all of those pointers.
    retranslateUi(dialog);
    // OK closes the dialog with the Accepted result and Cancel with Rejected.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    // Matches the dialog's slots named on_<objectName>_<signal> against the children named above,
    // so renaming a widget breaks any such slot.
    QMetaObject::connectSlotsByName(dialog);
}

// Sets only texts and leaves the layout untouched. It needs setupUi to have run first, since it
// writes to the widgets that setupUi creates.
void EditDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("EditDialog", "Edit Item"));
    nameLabel->setText(QCoreApplication::translate("EditDialog", "Name"));
    pathLabel->setText(QCoreApplication::translate("EditDialog", "Path"));
    pathBrowseButton->setText(QCoreApplication::translate("EditDialog", "..."));
    argumentsLabel->setText(QCoreApplication::translate("EditDialog", "Arguments"));
    workingDirLabel->setText(QCoreApplication::translate("EditDialog", "Working Dir"));
    workingDirBrowseButton->setText(QCoreApplication::translate("EditDialog", "..."));
    iconPathLabel->setText(QCoreApplication::translate("EditDialog", "Icon path"));
    iconPathBrowseButton->setText(QCoreApplication::translate("EditDialog", "..."));
}

} // namespace Ui
