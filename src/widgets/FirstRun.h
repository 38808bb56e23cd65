// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class QPainter;
class QRect;
class QUrl;
class QWidget;

// What the category tree shows and does while the catalogue holds no category at all.
namespace FirstRun {

// Draws the short explanation of how a catalogue starts, centred in `area` of `widget`, in the
// widget's placeholder colour.
void paintHint(QPainter *painter, const QRect &area, const QWidget *widget);
QString hintTitle();
QString hintText();

// The name of the category that a drop on the empty tree starts: the folder that holds the first
// dropped file ("Downloads" for /home/me/Downloads/report.pdf), the host of a web address, or a general
// name when neither says anything.
QString categoryNameForDrop(const QList<QUrl> &urls);

} // namespace FirstRun
