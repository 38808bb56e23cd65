#include "widgets/FilterLineEdit.h"

#include <QIcon>

FilterLineEdit::FilterLineEdit(QWidget *parent) : FancyLineEdit(parent), lastFilterText(text())
{
    // The locationbar icons are named after the direction they point; the clear icon points back over
    // the text, so a left-to-right field wants the right-to-left one.
    const QString directionalName = layoutDirection() == Qt::LeftToRight
                                        ? QStringLiteral("edit-clear-locationbar-rtl")
                                        : QStringLiteral("edit-clear-locationbar-ltr");
    const QIcon icon =
        QIcon::fromTheme(directionalName, QIcon::fromTheme(QStringLiteral("edit-clear"),
                                                           QIcon(QStringLiteral(":/img/editclear.png"))));

    setButtonPixmap(Right, icon.pixmap(16, 16, QIcon::Normal, QIcon::Off));
    setButtonVisible(Right, true);
    setPlaceholderText(tr("Filter"));
    setButtonToolTip(Right, tr("Clear text"));
    setAutoHideButton(Right, true);

    connect(this, &FancyLineEdit::rightButtonClicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &FilterLineEdit::slotTextChanged);
}

void FilterLineEdit::slotTextChanged()
{
    const QString newText = text();
    if (newText == lastFilterText)
        return;
    lastFilterText = newText;
    emit filterChanged(lastFilterText);
}
