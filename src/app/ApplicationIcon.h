// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QIcon;

namespace ApplicationIcon {

// Pexo's own icon, for the tray and every window: the embedded icon file (16 to 48 pixels) together
// with larger renderings of the same drawing, so that a screen with 1.5 or 2 device pixels per
// logical pixel gets an image at least as large as it draws and never an enlarged one.
QIcon icon();

} // namespace ApplicationIcon
