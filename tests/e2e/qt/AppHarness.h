// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the Qt Test programs that drive the real program share. Each one's main() prepares a temporary
// working folder, hands over to Application::run and has its checks run from the program's own event
// loop once the main window shows; what can only be seen after the event loop has ended is checked in
// main() again, and outcome() turns it all into the process's exit code.

#include <QList>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <utility>

class Application;
class MainWindow;
class QWidget;

namespace AppHarness {

// A fresh temporary folder, made the current one: the program keeps its catalogue, its settings and
// its style sheet there. Removed when this ends.
class WorkFolder
{
public:
    WorkFolder();
    // False when no folder could be made or entered (said on stderr).
    bool isCurrent() const { return m_current; }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_current = false;
};

// The program's main window once the program has made it, else null.
MainWindow *mainWindow();

struct ProgramRun
{
    int exitCode = -1;     // of runInstanceProgram
    int checksResult = -1; // of the checks; -1: they never ran
};

// Runs the program with these arguments, and `checks` once from its event loop as soon as its main
// window shows; `checks` returns QTest::qExec's result. Only the program's own application object
// runs them, not one made beforehand to prepare the catalogue. `started` sees the program's controller
// before its event loop runs.
ProgramRun runWithChecks(int argc, char **argv, const std::function<int(MainWindow *)> &checks,
                         const std::function<void(Application &)> &started = {});

// Ends the program the regular way, from the event loop: for checks that stopped before their own
// quit. Nothing happens when the window is gone.
void quitLater(const QPointer<MainWindow> &window);

// A check made after the event loop has ended: whether it held, and what is said when it did not.
using Afterwards = QList<std::pair<bool, const char *>>;

// The process's exit code: 1 when the checks never ran; else their result, plus one for a non-zero
// exit code of the program and one for each check in `afterwards` that did not hold, each said on
// stderr. `passed` is printed when all of these held.
int outcome(const ProgramRun &run, const Afterwards &afterwards = {}, const char *passed = nullptr);

// Waits until the event loop has delivered an event posted now: whatever was posted before it (a
// relayout, a deferred deletion) has been handled.
bool waitForEventLoopPass(int timeoutMs = 5000);

// Asks `widget` for a paint and waits until the event loop has delivered it.
bool waitForPaint(QWidget *widget, int timeoutMs = 5000);

// Saves a picture of `widget` as `name` in the folder `folder` of the end-to-end artefacts, beside
// the other end-to-end tests' pictures; true when saved, or when no artefact folder is set.
bool saveArtefact(QWidget *widget, const QString &folder, const QString &name);

} // namespace AppHarness
