// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QHash>
#include <QPair>

class QLineEdit;

namespace Ui {
class EditDialog;
}

// The modal editor of one run item's five texts, with browse buttons for the file, the working
// directory and the icon. It knows nothing of run items: the caller fills it through the setters and
// reads the getters back after an accepted exec().
class EditDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditDialog)

public:
    explicit EditDialog(QWidget *parent = nullptr);
    ~EditDialog() override;

    void setName(const QString &name);
    QString name() const;
    void setFilePath(const QString &filePath);
    QString filePath() const;
    void setArguments(const QString &arguments);
    QString arguments() const;
    void setWorkingDirectory(const QString &workingDirectory);
    QString workingDirectory() const;
    void setIconPath(const QString &iconPath);
    QString iconPath() const;

    // The icon location split for the picker: the file before the index separator (the whole text
    // when there is none) and the index after it (0 when missing, not a number or negative).
    QString iconFile() const;
    int iconIndex() const;

private slots:
    void selectPath();
    void selectWorkingDir();
    void selectIconPath();

private:
    // The fields take at most the lengths the catalogue declares. A longer value (stored earlier, or
    // chosen with a browse button) is shown shortened and comes back whole unless the user changes it.
    void setBoundedText(QLineEdit *field, const QString &value);
    QString boundedText(const QLineEdit *field) const;

    Ui::EditDialog *ui;
    QHash<const QLineEdit *, QPair<QString, QString>> m_shortened; // field: (text shown, whole value)
};
