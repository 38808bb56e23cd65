// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the benchmark programs share: the median of their runs, and running what the event loop has
// pending.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <algorithm>

namespace bench {

// The median of `values` (the upper one of an even count); 0 for none.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Runs every pending event and timer that is due, until nothing is left.
inline void drainEvents()
{
    QCoreApplication::sendPostedEvents();
    while (QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
        QCoreApplication::sendPostedEvents();
}

} // namespace bench
