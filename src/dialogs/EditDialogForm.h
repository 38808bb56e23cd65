// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Ui {

// The widgets of the item editor, built in code the way a designer form would be: setupUi creates
// them as children of the dialog and lays them out, retranslateUi sets their texts.
class EditDialog
{
public:
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QLineEdit *lineName = nullptr;
    QLabel *label_2 = nullptr;
    QLineEdit *linePath = nullptr;
    QPushButton *btnSelectPath = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *lineArguments = nullptr;
    QLabel *label_4 = nullptr;
    QLineEdit *lineWorkingDir = nullptr;
    QPushButton *btnSelectWorkingDir = nullptr;
    QLabel *label_5 = nullptr;
    QLineEdit *lineIconPath = nullptr;
    QPushButton *btnSelectIconPath = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

} // namespace Ui
