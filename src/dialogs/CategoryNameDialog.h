// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Asks for a category name as QInputDialog::getText does (same dialog, title, label and initial
// text), with the input bounded to the length the catalogue declares for names. A current name longer
// than that is offered shortened and comes back whole when the user leaves it as it was offered.
// Returns the text entered, or a null string when the dialog was cancelled.
QString askCategoryName(QWidget *parent, const QString &title, const QString &label, const QString &current);
