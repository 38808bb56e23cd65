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
    QGridLayout *fieldLayout = nullptr;
    QLabel *nameLabel = nullptr;
    QLineEdit *lineName = nullptr;
    QLabel *pathLabel = nullptr;
    QLineEdit *linePath = nullptr;
    QPushButton *pathBrowseButton = nullptr;
    QLabel *argumentsLabel = nullptr;
    QLineEdit *lineArguments = nullptr;
    QLabel *workingDirLabel = nullptr;
    QLineEdit *lineWorkingDir = nullptr;
    QPushButton *workingDirBrowseButton = nullptr;
    QLabel *iconPathLabel = nullptr;
    QLineEdit *lineIconPath = nullptr;
    QPushButton *iconPathBrowseButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

} // namespace Ui
