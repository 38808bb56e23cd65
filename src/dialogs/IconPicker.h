// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QTimer>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Stands in for the Windows shell's icon picker: lists every icon of a file (an icon file, a PE
// executable or library, an image, or an icon-theme name - whatever extractIcon reads) in a grid,
// lets the user switch to another file, and reports the file and the index of the chosen icon.
// Icons are read in slices between events, so a file with hundreds of icons opens at once.
class IconPicker : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconPicker)

public:
    explicit IconPicker(QWidget *parent = nullptr);
    ~IconPicker() override;

    // Lists the icons of `filePath` with the icon `iconIndex` selected (the first one when the file
    // has no such icon).
    void openFile(const QString &filePath, int iconIndex);

    // The file whose icons are listed, and the selected icon's index (-1 when none is selected).
    QString filePath() const { return m_filePath; }
    int iconIndex() const;

    // True while icons of the listed file are still being read.
    bool isLoading() const { return m_loadTimer.isActive(); }

public slots:
    void accept() override;

signals:
    // Every icon of the listed file has been read.
    void iconsLoaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void browse();
    void openTypedPath();
    void loadSlice();
    void loadIcon(int row);
    void scrollToSelection();
    void updateOkButton();

    QLineEdit *m_pathEdit;
    QPushButton *m_browseButton;
    QLabel *m_statusLabel;
    QListWidget *m_iconList;
    QDialogButtonBox *m_buttonBox;

    QString m_filePath;
    QIcon m_placeholder;
    QTimer m_loadTimer;
    int m_firstLoaded = -1; // read ahead of the others, so the selection shows at once
    int m_nextToLoad = 0;
};

// Shows the icon picker modally, owned by `owner` (may be null), opened on `*filePath` at
// `*iconIndex`. On confirmation both receive the chosen file and index and the result is true; on
// cancellation they are left alone and the result is false.
bool pickIconFromFile(QWidget *owner, QString *filePath, int *iconIndex);
