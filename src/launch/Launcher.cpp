// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/Launcher.h"

#include "launch/FileKind.h"
#include "launch/LaunchMonitor.h"
#include "launch/SessionProcess.h"
#include "system/launchableUrl.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>

Q_LOGGING_CATEGORY(lcLaunch, "pexo.shell.launch", QtWarningMsg)

namespace {

QString homeFolder()
{
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QDir::rootPath();
}

LaunchResult failure(Launch::Failure failure, int code = 0)
{
    LaunchResult result;
    result.failure = failure;
    result.code = code;
    return result;
}

// Why an exec failed, in the terms the user is told.
LaunchResult startError(int error, const QString &program, const QString &directory)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        // The file was there a moment ago; the folder was checked as well. Missing now is one of them,
        // or what the program names as its interpreter.
        if (!QFileInfo::exists(program))
            return failure(Launch::Failure::FileMissing);
        if (!QFileInfo(directory).isDir())
            return failure(Launch::Failure::WorkingFolderMissing);
        return failure(Launch::Failure::PartMissing);
    case EACCES:
    case EPERM:
        return failure(Launch::Failure::PermissionDenied, error);
    case ENOEXEC:
    case ELIBBAD:
    case ETXTBSY:
    case EISDIR:
        return failure(Launch::Failure::NotRunnable, error);
    default:
        return failure(Launch::Failure::SystemError, error);
    }
}

LaunchResult startProgram(const QString &program, const QString &parameters, const QString &directory,
                          bool wait, const QString &name)
{
    const QString folder = directory.isEmpty() ? homeFolder() : directory;
    if (!QFileInfo(folder).isDir())
        return failure(Launch::Failure::WorkingFolderMissing);
    const SessionProcess::Started started =
        SessionProcess::start(program, QProcess::splitCommand(parameters), folder);
    if (started.pid < 0) {
        qCDebug(lcLaunch) << "cannot start" << program << started.error;
        return startError(started.error, program, folder);
    }
    if (wait)
        SessionProcess::waitForExit(started.pid);
    else
        LaunchMonitor::watch(started.pid, LaunchMonitor::Role::Program, name);
    return {};
}

LaunchResult openWithDesktop(const QUrl &url, const QString &directory, bool wait, const QString &name)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Whatever the platform offers instead; it says only whether it tried.
        return QDesktopServices::openUrl(url) ? LaunchResult() : failure(Launch::Failure::NoApplication);
    }
    // A local file goes by its path: nothing to decode on the way.
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    const QString folder = QFileInfo(directory).isDir() ? directory : homeFolder();
    const SessionProcess::Started started = SessionProcess::start(opener, {target}, folder);
    if (started.pid < 0)
        return failure(Launch::Failure::NoApplication, started.error);
    if (!wait) {
        LaunchMonitor::watch(started.pid, LaunchMonitor::Role::Opener, name);
        return {};
    }
    const int code = SessionProcess::waitForExit(started.pid);
    if (code == 0)
        return {};
    return failure(code == 3 ? Launch::Failure::NoApplication : Launch::Failure::OpenerFailed, code);
}

} // namespace

LaunchResult launch(const LaunchRequest &request)
{
    if (request.file.isEmpty())
        return failure(Launch::Failure::NothingToStart);

    QString path = request.file;
    // Tested on the text as given: a path that still holds unexpanded variables names nothing.
    if (!QFileInfo::exists(path)) {
        const QUrl url = launchableUrl(request.file);
        if (url.isEmpty())
            return failure(Launch::Failure::FileMissing);
        if (!url.isLocalFile())
            return openWithDesktop(url, request.directory, request.wait, request.name);
        path = url.toLocalFile();
    }

    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (fileKind(absolute)) {
    case FileKind::Missing:
        return failure(Launch::Failure::FileMissing);
    case FileKind::NoAccess:
        return failure(Launch::Failure::PermissionDenied, EACCES);
    case FileKind::Program:
        // The absolute path keeps a bare file name from being looked up on PATH instead.
        return startProgram(absolute, request.parameters, request.directory, request.wait, request.name);
    case FileKind::Openable:
        break;
    }
    return openWithDesktop(QUrl::fromLocalFile(absolute), request.directory, request.wait, request.name);
}
