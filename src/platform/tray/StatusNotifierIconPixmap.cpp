/*
 * Converts between a QImage and the icon pixel structure sent over D-Bus (width, height, bytes),
 * storing each ARGB32 pixel as four bytes in big-endian order, and marshals that structure.
 */
#include "platform/tray/StatusNotifierIconPixmap.h"

#include <QtEndian>

StatusNotifierIconPixmap StatusNotifierIconPixmap::fromImage(const QImage& image) {
    StatusNotifierIconPixmap pixmap;
    // A null image gives a default-constructed pixmap.
    if (image.isNull()) {
        return pixmap;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Rows are packed with no padding; a 16×16 icon, for example, takes 16*16*4 = 1024 bytes.
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            *out++ = qToBigEndian(line[x]);
        }
    }
    return pixmap;
}

QImage StatusNotifierIconPixmap::toImage() const {
    // The size must match exactly: width 2 and height 2 need 16 bytes, and anything else gives a
    // null image.
    if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) {
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32);
    const auto* in = reinterpret_cast<const quint32*>(bytes.constData());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qFromBigEndian(*in++);
        }
    }
    return image;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierIconPixmap& pixmap) {
    argument.beginStructure();
    // Width, height, bytes: the same order that operator>> reads.
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierIconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}
