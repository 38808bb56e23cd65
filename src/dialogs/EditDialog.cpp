// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/EditDialog.h"

#include "dialogs/EditDialogForm.h"
#include "dialogs/PickIconDialog.h"
#include "store/FieldLengths.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The separator between icon file and index. A drive letter's colon ("C:") is never one. A Linux
// path may hold colons of its own, so the last colon separates, as when the run item reads its
// icon; a path without colons in it (every Windows path) has only the one colon anyway. Unlike the
// run item, the picker also cuts the file name there when no index follows.
qsizetype iconIndexSeparator(const QString &location)
{
    const qsizetype colon = location.lastIndexOf(QLatin1Char(':'));
    return colon >= 2 ? colon : -1;
}

} // namespace

EditDialog::EditDialog(QWidget *parent) : QDialog(parent), ui(new Ui::EditDialog)
{
    ui->setupUi(this);
    ui->lineName->setMaxLength(FieldLengths::Name);
    for (QLineEdit *field : {ui->linePath, ui->lineArguments, ui->lineWorkingDir, ui->lineIconPath})
        field->setMaxLength(FieldLengths::Path);
    connect(ui->btnSelectPath, &QPushButton::clicked, this, &EditDialog::selectPath);
    connect(ui->btnSelectWorkingDir, &QPushButton::clicked, this, &EditDialog::selectWorkingDir);
    connect(ui->btnSelectIconPath, &QPushButton::clicked, this, &EditDialog::selectIconPath);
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
    if (value.size() <= field->maxLength()) {
        m_shortened.remove(field);
        field->setText(value);
        return;
    }
    const QString shown = FieldLengths::elided(value, field->maxLength());
    m_shortened.insert(field, {shown, value});
    field->setText(shown);
}

QString EditDialog::boundedText(const QLineEdit *field) const
{
    const QString text = field->text();
    const auto shortened = m_shortened.constFind(field);
    if (shortened != m_shortened.constEnd() && text == shortened->first)
        return shortened->second;
    return text;
}

QString EditDialog::iconFile() const
{
    const QString location = iconPath();
    const qsizetype separator = iconIndexSeparator(location);
    return separator < 0 ? location : location.left(separator);
}

int EditDialog::iconIndex() const
{
    const QString location = iconPath();
    const qsizetype separator = iconIndexSeparator(location);
    if (separator < 0)
        return 0;
    bool ok = false;
    const int index = QStringView(location).mid(separator + 1).toInt(&ok, 10);
    return ok && index >= 0 ? index : 0;
}

void EditDialog::selectPath()
{
    // Linux programs carry no extension; the further filter lets the user pick them (and documents,
    // which open with their application) while the Windows kinds stay the default filter.
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Select file path"), filePath(),
                                     QStringLiteral("Executables (*.exe *.bat *.cmd);;All files (*)"));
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
    picker.setIconFilePath(iconFile());
    picker.setIconIndex(iconIndex());
    if (!picker.pickIcon())
        return;
    // One arg() call with both values, so that a "%2" inside a file name is not taken for the index.
    const QString location =
        QStringLiteral("%1:%2").arg(picker.iconFilePath(), QString::number(picker.iconIndex()));
    setBoundedText(ui->lineIconPath, QDir::toNativeSeparators(location));
}
