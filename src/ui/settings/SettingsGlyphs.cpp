/*
 * Draws the settings outcome glyphs into transparent pixmaps. Each public function picks a mark
 * and passes it to one shared painter, which fills a coloured disc and strokes the mark over it in
 * white.
 */
#include "ui/settings/SettingsGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class Mark { check, cross, exclamation };

QPixmap disc(int size, const QColor& color, qreal dpr, Mark mark) {
    // The buffer is sized in device pixels and then given the ratio, so the painting below works
    // in logical units; size 14 at ratio 2 gives a 28 x 28 buffer.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal s = size;
    painter.drawEllipse(QRectF(0, 0, s, s));
    // The stroke width scales with the size but never goes below 1.2; at size 14 it is 1.68.
    QPen pen(Qt::white, qMax(1.2, s * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (mark) {
    case Mark::check: {
        QPainterPath path;
        // The coordinates are fractions of the size, so the mark keeps its shape at any size.
        path.moveTo(s * 0.28, s * 0.52);
        path.lineTo(s * 0.44, s * 0.68);
        path.lineTo(s * 0.72, s * 0.34);
        painter.drawPath(path);
        break;
    }
    case Mark::cross:
        painter.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        painter.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
        break;
    case Mark::exclamation:
        painter.drawLine(QPointF(s * 0.5, s * 0.24), QPointF(s * 0.5, s * 0.56));
        painter.drawPoint(QPointF(s * 0.5, s * 0.75));
        break;
    }
    return pixmap;
}

} // namespace

QPixmap SettingsGlyphs::checkmarkDisc(int size, const QColor& color, qreal devicePixelRatio) {
    return disc(size, color, devicePixelRatio, Mark::check);
}

QPixmap SettingsGlyphs::crossDisc(int size, const QColor& color, qreal devicePixelRatio) {
    return disc(size, color, devicePixelRatio, Mark::cross);
}

QPixmap SettingsGlyphs::exclamationDisc(int size, const QColor& color, qreal devicePixelRatio) {
    return disc(size, color, devicePixelRatio, Mark::exclamation);
}
