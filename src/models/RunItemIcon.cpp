// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/RunItemIcon.h"

#include "icons/IconLocation.h"
#include "icons/IconReader.h"

#include <QCache>
#include <QCoreApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace RunItemIcon {

namespace {

// Drawings kept, by their size in KiB: some 1,000 icons at 64 x 64, far more than a window shows.
constexpr int CacheKiB = 16 * 1024;

QCache<QString, QPixmap> &cache()
{
    static QCache<QString, QPixmap> drawings(CacheKiB);
    // Pixmaps go with the application object, not after it.
    static const bool cleared = [] {
        qAddPostRoutine([] { cache().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return drawings;
}

int sideFor(qreal ratio)
{
    return std::clamp(qRound(LogicalSide * ratio), 1, IconReader::MaxPixelSize);
}

QPixmap withRatio(QPixmap pixmap)
{
    if (!pixmap.isNull())
        pixmap.setDevicePixelRatio(qreal(pixmap.width()) / LogicalSide);
    return pixmap;
}

QPixmap drawFromSource(const QString &iconLocation, int side)
{
    if (iconLocation.isEmpty())
        return {};
    const IconLocation location = IconLocation::parse(iconLocation);
    const std::unique_ptr<IconReader> reader = IconReader::open(location.path);
    if (!reader)
        return {};
    reader->setPixelSize(side);
    if (location.index >= reader->count())
        return {};
    return QPixmap::fromImage(reader->read(location.index), Qt::NoOpaqueDetection);
}

class Engine final : public QIconEngine
{
public:
    Engine(const QPixmap &stored, const QString &iconLocation) : m_stored(stored), m_location(iconLocation) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return size.boundedTo(QSize(LogicalSide, LogicalSide));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap drawn = RunItemIcon::pixmap(m_stored, m_location, scale);
        if (mode == QIcon::Normal || mode == QIcon::Active || drawn.isNull())
            return drawn;
        // Selected and disabled icons look as the application makes any other icon look (in a widget
        // application, as its style makes them): a plain icon of the drawing is given that look.
        QPixmap looked = QIcon(drawn).pixmap(drawn.deviceIndependentSize().toSize(), drawn.devicePixelRatio(),
                                             mode, state);
        looked.setDevicePixelRatio(drawn.devicePixelRatio());
        return looked;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The painter's device knows the density of the screen (or image) that the icon goes to.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = scaledPixmap(rect.size(), mode, state, ratio);
        if (drawn.isNull())
            return;
        QRect target(QPoint(), drawn.deviceIndependentSize().toSize());
        target.moveCenter(rect.center());
        painter->drawPixmap(target, drawn);
    }

    void virtual_hook(int id, void *data) override
    {
        if (id == QIconEngine::ScaledPixmapHook) {
            auto *argument = static_cast<QIconEngine::ScaledPixmapArgument *>(data);
            argument->pixmap = scaledPixmap(argument->size, argument->mode, argument->state, argument->scale);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(LogicalSide, LogicalSide)};
    }
    bool isNull() override { return m_stored.isNull() && m_location.isEmpty(); }
    QString key() const override { return QStringLiteral("RunItemIcon"); }
    QIconEngine *clone() const override { return new Engine(m_stored, m_location); }

private:
    QPixmap m_stored;
    QString m_location;
};

} // namespace

QIcon icon(const QPixmap &stored, const QString &iconLocation)
{
    return QIcon(new Engine(stored, iconLocation));
}

QPixmap pixmap(const QPixmap &stored, const QString &iconLocation, qreal ratio)
{
    const int side = sideFor(ratio);
    // The stored icon is the one for its own density: nothing to draw.
    if (!stored.isNull() && stored.width() == side && stored.height() == side)
        return withRatio(stored);
    const QString key = QString::number(stored.cacheKey()) + QLatin1Char('|') + QString::number(side) +
                        QLatin1Char('|') + iconLocation;
    if (const QPixmap *known = cache().object(key))
        return *known;
    QPixmap drawn = drawFromSource(iconLocation, side);
    qsizetype cost = qsizetype(side) * side * 4 / 1024;
    if (drawn.isNull() && !stored.isNull()) {
        if (stored.width() < side && stored.width() >= LogicalSide) {
            // Scaling up adds no detail: the stored image is drawn as it is, at 32 x 32, and the entry
            // only saves looking for the source again.
            drawn = stored;
            cost = 1;
        } else {
            drawn = QPixmap::fromImage(
                stored.toImage().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                Qt::NoOpaqueDetection);
        }
    }
    drawn = withRatio(drawn);
    if (drawn.isNull())
        return drawn;
    cache().insert(key, new QPixmap(drawn), std::max<qsizetype>(1, cost));
    return drawn;
}

} // namespace RunItemIcon
