// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

// Item-data roles of the run-item models beyond Qt's own, shared with the views that paint them.
namespace RunItemRoles {

// bool: nothing existed at the item's path when it was last looked at (RunItem::isFileMissing).
constexpr int FileMissing = Qt::UserRole + 1;

} // namespace RunItemRoles
