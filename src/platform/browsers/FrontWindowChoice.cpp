#include "platform/browsers/FrontWindowChoice.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// How far, in pixels, a window's bounds may lie from where the X server puts it.
constexpr double placeSlack = 2;

// The scales of a screen at which the browser's bounds (device-independent pixels) may be taken.
constexpr std::array<double, 7> scales = {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// A rectangle in 64 bits: margins of any size added or removed without overflow.
struct Place {
    qint64 x;
    qint64 y;
    qint64 width;
    qint64 height;

    static Place of(const QRect& rect) {
        return {rect.left(), rect.top(), qint64(rect.right()) - rect.left() + 1,
                qint64(rect.bottom()) - rect.top() + 1};
    }
    Place grownBy(const QMargins& m, qint64 sign) const {
        return {x - sign * m.left(), y - sign * m.top(), width + sign * (qint64(m.left()) + m.right()),
                height + sign * (qint64(m.top()) + m.bottom())};
    }
};
} // namespace

bool FrontWindowChoice::boundsFit(const QRect& bounds, const WindowGeometry& geometry) {
    const Place client = Place::of(geometry.client);
    const std::array<Place, 3> places = {client, client.grownBy(geometry.frame, 1),
                                         client.grownBy(geometry.clientShadow, -1)};
    const Place written = Place::of(bounds);
    // All four values against one place at a time: a position taken from one place and a size from
    // another (the client's top with the frame's height) is no place the window stands in.
    const auto fitsAt = [&](const Place& place, double scale) {
        const auto near = [&](qint64 Place::*part) {
            return std::abs(double(place.*part) - double(written.*part) * scale) <= placeSlack * scale;
        };
        return near(&Place::x) && near(&Place::y) && near(&Place::width) && near(&Place::height);
    };
    return std::any_of(scales.cbegin(), scales.cend(), [&](double scale) {
        return std::any_of(places.cbegin(), places.cend(),
                           [&](const Place& place) { return fitsAt(place, scale); });
    });
}

bool FrontWindowChoice::fits(const SessionWindowPlace& place, const WindowGeometry& geometry) {
    switch (place.shown) {
    case SessionWindowPlace::Shown::maximized:
        return geometry.maximized && !geometry.fullscreen;
    case SessionWindowPlace::Shown::fullscreen:
        return geometry.fullscreen;
    case SessionWindowPlace::Shown::minimized:
        return false;
    case SessionWindowPlace::Shown::normal:
        break;
    }
    return place.bounds && !geometry.maximized && !geometry.fullscreen && boundsFit(*place.bounds, geometry);
}

bool FrontWindowChoice::markWritten(const QDateTime& modified, const QDateTime& frontSince) {
    return !frontSince.isValid() || !modified.isValid() || modified >= frontSince;
}

FrontWindowChoice FrontWindowChoice::among(const QList<Window>& windows, const WindowGeometry& geometry,
                                           std::optional<qint32> marked, const QDateTime& modified,
                                           const QDateTime& frontSince) {
    FrontWindowChoice choice;
    for (const auto& [id, place] : windows) {
        if (fits(place, geometry) && !choice.fitting.contains(id)) {
            choice.fitting.append(id);
        }
    }
    std::sort(choice.fitting.begin(), choice.fitting.end());
    if (choice.fitting.size() == 1) {
        choice.chosen = choice.fitting.front();
    } else if (choice.fitting.size() > 1 && marked && choice.fitting.contains(*marked) &&
               markWritten(modified, frontSince)) {
        choice.chosen = marked;
    }
    return choice;
}
