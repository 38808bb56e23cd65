// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class InstanceStart;

// A start that was refused (the catalogue is in use by another Pexo, or the running Pexo does not
// answer) is told in a message box when it came from a menu or a click, where nobody reads the
// terminal (InstanceStart::refusalNeedsMessageBox).
namespace StartRefusalBox {

void showIfNeeded(int argc, char **argv, const InstanceStart &start);

} // namespace StartRefusalBox
