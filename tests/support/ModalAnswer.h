// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Answers a modal dialog from inside its exec() loop, as a user would: a short-period timer waits for
// the first modal widget of type T, then hands it to `answer`, which fills it in and accepts or
// rejects it. Observations belong in captured variables checked after exec() returns, since a failed
// QVERIFY inside the answer would only leave the lambda. A dialog that never gets answered is
// rejected after a few seconds so that a broken test fails instead of hanging.

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <functional>

template <typename T> void answerNextModal(std::function<void(T *)> answer, bool *answered = nullptr)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QDeadlineTimer deadline(5000);
    if (answered)
        *answered = false;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, deadline, answered]() {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (answered)
                *answered = true;
            answer(dialog);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            if (auto *stray = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                stray->reject();
        }
    });
    timer->start();
}
