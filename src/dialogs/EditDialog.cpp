// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/EditDialog.h"

#include "dialogs/EditDialogForm.h"
#include "dialogs/PickIconDialog.h"
#include "icons/IconLocation.h"
#include "store/FieldLengths.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

EditDialog::EditDialog(QWidget *parent) : QDialog(parent), ui(new Ui::EditDialog)
{
    ui->setupUi(this);
    ui->lineName->setMaxLength(FieldLengths::Name);
    // The four path-like fields share FieldLengths::Path, and the name uses FieldLengths::Name.
    for (QLineEdit *field : {ui->linePath, ui->lineArguments, ui->lineWorkingDir, ui->lineIconPath})
        field->setMaxLength(FieldLengths::Path);
    connect(ui->pathBrowseButton, &QPushButton::clicked, this, &EditDialog::selectPath);
    connect(ui->workingDirBrowseButton, &QPushButton::clicked, this, &EditDialog::selectWorkingDir);
    connect(ui->iconPathBrowseButton, &QPushButton::clicked, this, &EditDialog::selectIconPath);
}

EditDialog::~EditDialog()
{
    delete ui;
}

void EditDialog::setName(const QString &name)
{
    setBoundedText(ui->lineName, name);
}

QString EditDialog::name() const
{
    return boundedText(ui->lineName);
}

void EditDialog::setFilePath(const QString &filePath)
{
    setBoundedText(ui->linePath, QDir::toNativeSeparators(filePath));
}

QString EditDialog::filePath() const
{
    return QDir::toNativeSeparators(boundedText(ui->linePath));
}

void EditDialog::setArguments(const QString &arguments)
{
    setBoundedText(ui->lineArguments, arguments);
}

QString EditDialog::arguments() const
{
    return boundedText(ui->lineArguments);
}

void EditDialog::setWorkingDirectory(const QString &workingDirectory)
{
    setBoundedText(ui->lineWorkingDir, QDir::toNativeSeparators(workingDirectory));
}

QString EditDialog::workingDirectory() const
{
    return QDir::toNativeSeparators(boundedText(ui->lineWorkingDir));
}

void EditDialog::setIconPath(const QString &iconPath)
{
    setBoundedText(ui->lineIconPath, QDir::toNativeSeparators(iconPath));
}

QString EditDialog::iconPath() const
{
    return QDir::toNativeSeparators(boundedText(ui->lineIconPath));
}

void EditDialog::setBoundedText(QLineEdit *field, const QString &value)
{
    // A value that fits drops any earlier shortened record, so an old whole value cannot come back
    // for matching text.
    if (value.size() <= field->maxLength()) {
        m_shortened.remove(field);
        field->setText(value);
        return;
    }
    const QString shown = FieldLengths::elided(value, field->maxLength());
    // The field is remembered with the text it shows and the value it stands for.
    m_shortened.insert(field, {shown, value});
    field->setText(shown);
}

QString EditDialog::boundedText(const QLineEdit *field) const
{
    const QString text = field->text();
    const auto shortened = m_shortened.constFind(field);
    // The whole value comes back only while the field still shows exactly the shortened text.
    // After any edit, the edited text is returned.
    if (shortened != m_shortened.constEnd() && text == shortened->first)
        return shortened->second;
    return text;
}

QString EditDialog::iconFile() const
{
    // The icon text is parsed again on each call, so iconFile() and iconIndex() always follow what
    // the field currently holds.
    return IconLocation::parseLoosely(iconPath()).path;
}

int EditDialog::iconIndex() const
{
    return IconLocation::parseLoosely(iconPath()).index;
}

void EditDialog::selectPath()
{
    // Linux programs carry no extension; the further filter lets the user pick them (and documents,
    // which open with their application) while the Windows kinds stay the default filter.
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Select file path"), filePath(),
                                     QStringLiteral("Executables (*.exe *.bat *.cmd);;All files (*)"));
    // A cancelled dialog gives an empty name and leaves the field unchanged.
    if (!file.isEmpty())
        setBoundedText(ui->linePath, QDir::toNativeSeparators(file));
}

void EditDialog::selectWorkingDir()
{
    const QString directory = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Select working directory"), workingDirectory(), QFileDialog::ShowDirsOnly);
    if (!directory.isEmpty())
        setBoundedText(ui->lineWorkingDir, QDir::toNativeSeparators(directory));
}

void EditDialog::selectIconPath()
{
    PickIconDialog picker(this);
    // The picker starts on the file and index currently in the field.
    picker.setIconFilePath(iconFile());
    picker.setIconIndex(iconIndex());
    if (!picker.pickIcon())
        return;
    // One arg() call with both values, so that a "%2" inside a file name is not taken for the index.
    const QString location =
        QStringLiteral("%1:%2").arg(picker.iconFilePath(), QString::number(picker.iconIndex()));
    // A location longer than FieldLengths::Path is shown shortened and still comes back whole
    // through iconPath().
    setBoundedText(ui->lineIconPath, QDir::toNativeSeparators(location));
}
