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

QLabel *addLabel(QDialog *dialog, QGridLayout *layout, const char *objectName, int row)
{
    auto *label = new QLabel(dialog);
    label->setObjectName(QLatin1String(objectName));
    layout->addWidget(label, row, 0, 1, 1);
    return label;
}

QLineEdit *addLineEdit(QDialog *dialog, QGridLayout *layout, const char *objectName, int row)
{
    auto *lineEdit = new QLineEdit(dialog);
    lineEdit->setObjectName(QLatin1String(objectName));
    layout->addWidget(lineEdit, row, 1, 1, 1);
    return lineEdit;
}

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
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("EditDialog"));
    dialog->resize(400, 180);

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    label = addLabel(dialog, gridLayout, "label", 0);
    lineName = addLineEdit(dialog, gridLayout, "lineName", 0);

    label_2 = addLabel(dialog, gridLayout, "label_2", 1);
    linePath = addLineEdit(dialog, gridLayout, "linePath", 1);
    btnSelectPath = addBrowseButton(dialog, gridLayout, "btnSelectPath", 1);
    QSizePolicy fixedPolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fixedPolicy.setHeightForWidth(btnSelectPath->sizePolicy().hasHeightForWidth());
    btnSelectPath->setSizePolicy(fixedPolicy);

    label_3 = addLabel(dialog, gridLayout, "label_3", 2);
    lineArguments = addLineEdit(dialog, gridLayout, "lineArguments", 2);

    label_4 = addLabel(dialog, gridLayout, "label_4", 3);
    lineWorkingDir = addLineEdit(dialog, gridLayout, "lineWorkingDir", 3);
    btnSelectWorkingDir = addBrowseButton(dialog, gridLayout, "btnSelectWorkingDir", 3);

    label_5 = addLabel(dialog, gridLayout, "label_5", 4);
    lineIconPath = addLineEdit(dialog, gridLayout, "lineIconPath", 4);
    btnSelectIconPath = addBrowseButton(dialog, gridLayout, "btnSelectIconPath", 4);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    gridLayout->addWidget(buttonBox, 5, 0, 1, 3);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    QMetaObject::connectSlotsByName(dialog);
}

void EditDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("EditDialog", "Edit Item"));
    label->setText(QCoreApplication::translate("EditDialog", "Name"));
    label_2->setText(QCoreApplication::translate("EditDialog", "Path"));
    btnSelectPath->setText(QCoreApplication::translate("EditDialog", "..."));
    label_3->setText(QCoreApplication::translate("EditDialog", "Arguments"));
    label_4->setText(QCoreApplication::translate("EditDialog", "Working Dir"));
    btnSelectWorkingDir->setText(QCoreApplication::translate("EditDialog", "..."));
    label_5->setText(QCoreApplication::translate("EditDialog", "Icon path"));
    btnSelectIconPath->setText(QCoreApplication::translate("EditDialog", "..."));
}

} // namespace Ui
