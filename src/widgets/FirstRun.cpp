// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/FirstRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QUrl>
#include <QWidget>

namespace FirstRun {

QString hintTitle()
{
    // Translated in the tree widget's context, like hintText and the fallback category name.
    return QCoreApplication::translate("IconBoxTreeWidget", "No categories yet");
}

QString hintText()
{
    return QCoreApplication::translate(
        "IconBoxTreeWidget",
        "Add a category with the green plus, then drop files, applications or shortcuts on it, or add "
        "installed applications with the applications button of the tool bar.\n\n"
        "Files dropped here start a first category.");
}

void paintHint(QPainter *painter, const QRect &area, const QWidget *widget)
{
    // The margin is one line height of the widget's font: with 16-pixel lines the box is 32 pixels
    // smaller each way and title and text are 8 pixels apart.
    const int margin = widget->fontMetrics().height();
    const QRect box = area.adjusted(margin, margin, -margin, -margin);
    // Nothing is drawn in an area smaller than twice the margin.
    if (box.width() <= 0 || box.height() <= 0)
        return;
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

    QFont titleFont = widget->font();
    titleFont.setBold(true);
    // Both heights are measured as wrapped to the box's width, the title in its bold font, so that
    // the two blocks can be stacked and centred together.
    const QRect titleRect = QFontMetrics(titleFont).boundingRect(box, flags, hintTitle());
    const QRect textRect = widget->fontMetrics().boundingRect(box, flags, hintText());
    const int spacing = margin / 2;
    const int height = titleRect.height() + spacing + textRect.height();
    // Centred, but never above the top of the box when the window is small.
    const int top = box.top() + qMax(0, (box.height() - height) / 2);

    // Saved and restored so that the caller's pen and font are unchanged afterwards.
    painter->save();
    painter->setPen(widget->palette().color(QPalette::PlaceholderText));
    painter->setFont(titleFont);
    painter->drawText(QRect(box.left(), top, box.width(), titleRect.height()), flags, hintTitle());
    painter->setFont(widget->font());
    painter->drawText(QRect(box.left(), top + titleRect.height() + spacing, box.width(), textRect.height()),
                      flags, hintText());
    painter->restore();
}

QString categoryNameForDrop(const QList<QUrl> &urls)
{
    QString name;
    if (!urls.isEmpty()) {
        const QUrl &first = urls.first();
        if (first.isLocalFile()) {
            // cleanPath drops a trailing separator, so a dropped folder names its parent:
            // "/home/me/Music/" gives "/home/me" and so "me". A file directly under "/" gives an
            // empty name, which falls back below.
            const QString path = QDir::cleanPath(first.toLocalFile());
            name = QFileInfo(QFileInfo(path).absolutePath()).fileName();
        } else {
            // An address without a host, such as mailto:, gives an empty name and so the general
            // one.
            name = first.host();
        }
    }
    if (name.isEmpty())
        name = QCoreApplication::translate("IconBoxTreeWidget", "Files");
    return name;
}

} // namespace FirstRun
