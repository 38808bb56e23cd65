// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGuiApplication>
#include <QtGlobal>

// Image plugins, QPixmap and theme icons need a GUI application. Fuzz targets create one, once, on
// the offscreen platform, and silence Qt's messages so that they do not slow every run down.
inline void startFuzzGuiApplication()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}
