#pragma once

#include <QColor>
#include <QPixmap>

// The outcome glyphs of the settings window, drawn: a filled disc with a white check mark, a white
// cross or a white exclamation mark, at `size` logical pixels.
class SettingsGlyphs {
public:
    static QPixmap checkmarkDisc(int size, const QColor& color, qreal devicePixelRatio);
    static QPixmap crossDisc(int size, const QColor& color, qreal devicePixelRatio);
    static QPixmap exclamationDisc(int size, const QColor& color, qreal devicePixelRatio);
};
