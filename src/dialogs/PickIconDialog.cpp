// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PickIconDialog.h"

#include "dialogs/IconPicker.h"

#include <QWidget>

PickIconDialog::PickIconDialog(QWidget *parent) : QObject(parent), m_ownerWidget(parent) {}

// The pick works on copies, and pickIconFromFile writes to them only when the user confirms. A
// cancelled pick therefore leaves the stored path and index as they were.
bool PickIconDialog::pickIcon()
{
    QString filePath = m_iconFilePath;
    int index = m_iconIndex;
    if (!pickIconFromFile(m_ownerWidget, &filePath, &index))
        return false;
    m_iconFilePath = filePath;
    m_iconIndex = index;
    return true;
}
