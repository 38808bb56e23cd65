// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/FancyLineEdit.h"

// The filter field: a line edit with a clear button that fades in while the field holds text, and a
// filterChanged signal that fires only when the text really changes.
class FilterLineEdit : public FancyLineEdit
{
    Q_OBJECT

public:
    explicit FilterLineEdit(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(FilterLineEdit)

signals:
    void filterChanged(const QString &filter);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void slotTextChanged();

private:
    // The clear button's image from the icon theme, with the built-in image as the last fallback.
    // Looking through a theme takes longer than building the rest of the main window, and the button
    // is invisible while the field is empty, so the look-up waits until the field has been shown: until
    // then the button holds the built-in image, which gives the field the same margins.
    void takeClearIconFromTheme();

    QString lastFilterText;
    bool m_themeIconTaken = false;
};
