#include "shell/launchFile.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

bool launchFile(const QString &file, const QString &parameters, const QString &directory, bool show,
                bool wait, const QString &verb)
{
    Q_UNUSED(show) // a started program chooses its own window state here
    if (!verb.isEmpty() && verb != QLatin1String("open"))
        return false;
    const QFileInfo info(file);
    if (file.isEmpty() || !info.exists())
        return false;

    if (!info.isFile() || !info.isExecutable())
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));

    // The program is started directly with its arguments split like a command line, never through a
    // shell, so nothing in the arguments can run further commands. The absolute path keeps a file name
    // without "/" from being looked up on PATH instead.
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    process.setArguments(QProcess::splitCommand(parameters));
    process.setWorkingDirectory(directory);
    if (!wait)
        return process.startDetached();
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}
