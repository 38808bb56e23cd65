// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FilterLineEdit.h"

#include <QIcon>
#include <QTimer>

// Starting from the current text, the first filterChanged waits for a text that differs from it.
FilterLineEdit::FilterLineEdit(QWidget *parent) : FancyLineEdit(parent), lastFilterText(text())
{
    // The built-in image at once, so the margins are right before the theme's image arrives.
    setButtonPixmap(Right,
                    QIcon(QStringLiteral(":/img/editclear.png")).pixmap(16, 16, QIcon::Normal, QIcon::Off));
    setButtonVisible(Right, true);
    setPlaceholderText(tr("Filter"));
    setButtonToolTip(Right, tr("Clear text"));
    // Made auto-hide with an empty field, the clear icon starts at zero opacity.
    setAutoHideButton(Right, true);

    // Clearing changes the text, which emits filterChanged with an empty filter.
    connect(this, &FancyLineEdit::rightButtonClicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &FilterLineEdit::slotTextChanged);
}

void FilterLineEdit::showEvent(QShowEvent *event)
{
    FancyLineEdit::showEvent(event);
    // A zero-interval timer runs the look-up after the show has been handled, once control is back
    // in the event loop.
    if (!m_themeIconTaken)
        QTimer::singleShot(0, this, &FilterLineEdit::takeClearIconFromTheme);
}

void FilterLineEdit::takeClearIconFromTheme()
{
    // Several shows can queue several timers before the first runs; only the first looks up the
    // theme.
    if (m_themeIconTaken)
        return;
    m_themeIconTaken = true;
    // The locationbar icons are named after the direction they point; the clear icon points back over
    // the text, so a left-to-right field wants the right-to-left one.
    const QString directionalName = layoutDirection() == Qt::LeftToRight
                                        ? QStringLiteral("edit-clear-locationbar-rtl")
                                        : QStringLiteral("edit-clear-locationbar-ltr");
    // Falls back from the directional icon to the general clear icon, then to the built-in image.
    const QIcon icon =
        QIcon::fromTheme(directionalName, QIcon::fromTheme(QStringLiteral("edit-clear"),
                                                           QIcon(QStringLiteral(":/img/editclear.png"))));
    setButtonPixmap(Right, icon.pixmap(16, 16, QIcon::Normal, QIcon::Off));
}

void FilterLineEdit::slotTextChanged()
{
    const QString newText = text();
    // filterChanged fires only for a text different from the last one it carried.
    if (newText == lastFilterText)
        return;
    lastFilterText = newText;
    emit filterChanged(lastFilterText);
}
