// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppHarness.h"

#include "app/runInstanceProgram.h"
#include "widgets/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace AppHarness {

namespace {

// Set while runWithChecks waits for the program's application object.
std::function<int(MainWindow *)> g_checks;
// -1 stays when the checks never ran; outcome() reads that as failure.
int g_checksResult = -1;

void runChecksWhenShown()
{
    // Parented to the application object, so an unfired timer goes with it.
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll]() {
        MainWindow *window = mainWindow();
        // Polls every 10 ms until a MainWindow is top-level and visible; the checks need a shown
        // window.
        if (!window || !window->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        // Cleared before the call, so any later application object finds no checks to schedule.
        const std::function<int(MainWindow *)> checks = std::exchange(g_checks, nullptr);
        g_checksResult = checks(window);
    });
    poll->start();
}

// Runs inside the construction of every application object: the program's own is a QApplication.
void scheduleChecks()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Only a QApplication qualifies, so an application object without widgets made earlier never
    // runs them; queued, the call waits until the event loop runs, after construction ends.
    if (g_checks && qobject_cast<QApplication *>(application))
        QMetaObject::invokeMethod(application, &runChecksWhenShown, Qt::QueuedConnection);
}

} // namespace

// Makes Qt call scheduleChecks from every application object's constructor.
Q_COREAPP_STARTUP_FUNCTION(scheduleChecks)

WorkFolder::WorkFolder()
{
    // Entering is tried only when the folder was made.
    m_current = m_folder.isValid() && QDir::setCurrent(m_folder.path());
    if (!m_current)
        std::fprintf(stderr, "FAIL: no temporary working folder\n");
}

MainWindow *mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<MainWindow *>(widget))
            return window;
    }
    return nullptr;
}

ProgramRun runWithChecks(int argc, char **argv, const std::function<int(MainWindow *)> &checks,
                         const std::function<void(Application &)> &started)
{
    // Set before the program starts, so the startup function of its application object sees the
    // checks; cleared afterwards, so a later run does not reuse them.
    g_checks = checks;
    g_checksResult = -1;
    ProgramRun run;
    run.exitCode = runInstanceProgram(argc, argv, started);
    run.checksResult = g_checksResult;
    g_checks = nullptr;
    return run;
}

void quitLater(const QPointer<MainWindow> &window)
{
    if (window)
        QMetaObject::invokeMethod(window, &MainWindow::quitRequested, Qt::QueuedConnection);
}

int outcome(const ProgramRun &run, const Afterwards &afterwards, const char *passed)
{
    // Without checks there is no result to add to, so the program's exit code alone decides
    // nothing.
    if (run.checksResult < 0) {
        std::fprintf(stderr, "FAIL: the checks never ran (runInstanceProgram returned %d)\n", run.exitCode);
        return 1;
    }
    int failures = 0;
    if (run.exitCode != 0) {
        std::fprintf(stderr, "FAIL: runInstanceProgram returned %d after quit\n", run.exitCode);
        ++failures;
    }
    for (const auto &[held, failure] : afterwards) {
        if (!held) {
            std::fprintf(stderr, "FAIL: %s\n", failure);
            ++failures;
        }
    }
    if (failures == 0 && passed)
        std::printf("PASS: %s\n", passed);
    // Checks returning 2, a non-zero exit code and one failed afterwards check give 2 + 1 + 1 = 4.
    return run.checksResult + failures;
}

bool waitForEventLoopPass(int timeoutMs)
{
    bool passed = false;
    // Should the wait give up, the context's end drops the call before it could reach `passed`.
    QObject context;
    QMetaObject::invokeMethod(
        &context, [&passed]() { passed = true; }, Qt::QueuedConnection);
    // qWaitFor keeps processing events, which is what delivers the queued call.
    return QTest::qWaitFor([&passed]() { return passed; }, timeoutMs);
}

bool waitForPaint(QWidget *widget, int timeoutMs)
{
    class PaintSeen : public QObject
    {
    public:
        bool seen = false;

    protected:
        // Returns false so the paint still reaches the widget; once seen, `seen` stays true.
        bool eventFilter(QObject *, QEvent *event) override
        {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    // Installed before update() so the requested paint cannot slip past.
    widget->installEventFilter(&watch);
    widget->update();
    const bool painted = QTest::qWaitFor([&watch]() { return watch.seen; }, timeoutMs);
    // Removed before the local filter object ends, whether or not the paint came.
    widget->removeEventFilter(&watch);
    return painted;
}

bool saveArtefact(QWidget *widget, const QString &folder, const QString &name)
{
    const QString artefacts = qEnvironmentVariable("PEXO_E2E_ARTEFACTS");
    // Without the environment variable no picture is wanted, which counts as success.
    if (artefacts.isEmpty())
        return true;
    const QDir target(artefacts + QLatin1Char('/') + folder);
    // mkpath(".") creates the whole target folder chain first.
    return target.mkpath(QStringLiteral(".")) && widget->grab().save(target.filePath(name));
}

} // namespace AppHarness
