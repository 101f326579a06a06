#pragma once

#include <QRect>

#include <optional>

// Where a browser's session file says one of its windows stands: the bounds it last wrote (for a
// maximized or full-screen window the place it goes back to) and how the window is shown.
struct SessionWindowPlace {
    enum class Shown { normal, minimized, maximized, fullscreen };

    // The largest coordinate or size a screen can hold, in pixels; bounds beyond it are none.
    static constexpr qint64 maxCoordinate = 1 << 20;

    std::optional<QRect> bounds;
    Shown shown = Shown::normal;

    // Bounds a screen can hold (coordinates and sizes within maxCoordinate, sizes not negative);
    // none for any other values, which a damaged or hostile file may hold.
    static std::optional<QRect> screenBounds(qint64 x, qint64 y, qint64 width, qint64 height) {
        const auto within = [](qint64 value) { return value >= -maxCoordinate && value <= maxCoordinate; };
        if (!within(x) || !within(y) || width < 0 || height < 0 || width > maxCoordinate ||
            height > maxCoordinate) {
            return std::nullopt;
        }
        return QRect(int(x), int(y), int(width), int(height));
    }
};
