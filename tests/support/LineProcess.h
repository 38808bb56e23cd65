// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A helper program that a test starts and reads line by line, and that ends with the test.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class LineProcess
{
public:
    static constexpr int WaitMs = 20000;

    LineProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                const QString &workingFolder = QString())
    {
        process.setProcessEnvironment(environment);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
    }
    ~LineProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    LineProcess(const LineProcess &) = delete;
    LineProcess &operator=(const LineProcess &) = delete;

    // Every whole line written so far.
    QStringList lines()
    {
        readLines();
        return m_lines;
    }

    // Whether `line` was written within the time, or before the process ended.
    bool waitForLine(const QString &line, int timeoutMs = WaitMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            readLines();
            if (m_lines.contains(line))
                return true;
            if (deadline.hasExpired())
                return false;
            if (!process.waitForReadyRead(int(deadline.remainingTime())) &&
                process.state() == QProcess::NotRunning) {
                readLines();
                return m_lines.contains(line);
            }
        }
    }

    // Everything written to standard error so far.
    QString errors()
    {
        m_errors += QString::fromUtf8(process.readAllStandardError());
        return m_errors;
    }

    QString diagnostics() { return "stdout: " + lines().join(" | ") + "\nstderr: " + errors(); }

    QProcess process;

private:
    void readLines()
    {
        m_partial += process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_partial.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_partial.left(end));
            m_partial.remove(0, end + 1);
        }
    }

    QStringList m_lines;
    QByteArray m_partial;
    QString m_errors;
};
