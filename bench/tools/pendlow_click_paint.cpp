// Click to painted, timed by X events: presses and releases mouse button 1 at a point through XTest (a
// real click, as xdotool makes one), then waits for a new top-level window of the given WM_CLASS instance
// name, at least the given width, to be mapped and painted whole: the DAMAGE extension reports every
// rectangle drawn into it, and the window counts as painted once the rectangles drawn since its mapping
// cover its area. Prints "<click to map ms> <click to painted ms>", three decimals each; exits 1 when
// nothing was painted within the timeout. Given a colour of the window's finished content (content
// built after the first paint), it goes on until that colour shows in the window (looked for after
// each batch of drawing from the first whole paint on) and prints that time third.
//   pendlow-click-paint <instance> <minimum width> <x> <y> [timeout seconds, default 20] [rrggbb]
// Two helpers of the same script:
//   pendlow-click-paint --find <window id> <rrggbb>: prints "x y", the screen position of the centre of the
//     lowest group of pixels of that colour in the window (a button's symbol and text drawn in it);
//   pendlow-click-paint --close <window id>: asks the window to close (WM_DELETE_WINDOW), as a window
//     manager's close button does.
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <sys/select.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "XcbLookups.h"

namespace {
using namespace xcblookups;

int closeWindow(xcb_connection_t* connection, xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return 0;
}

struct Spot {
    int x = 0;
    int y = 0;
};

// The centre, in window coordinates, of the lowest run of rows (gaps of up to 3 rows) holding pixels
// within a small distance of the colour; false when the window holds none.
bool locateColour(xcb_connection_t* connection, xcb_window_t window, uint32_t rgb, Spot& spot) {
    const Owned<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!geometry) {
        return false;
    }
    const Owned<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0U),
                            nullptr),
        &std::free);
    if (!image || image->depth < 24) {
        return false;
    }
    const int width = geometry->width;
    const int height = geometry->height;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    const int wantRed = int(rgb >> 16 & 0xff);
    const int wantGreen = int(rgb >> 8 & 0xff);
    const int wantBlue = int(rgb & 0xff);
    int bottom = -1;
    int top = -1;
    int left = width;
    int right = -1;
    for (int y = height - 1; y >= 0; --y) {
        int found = 0;
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = pixels[y * width + x];
            const int distance = std::abs(int(pixel >> 16 & 0xff) - wantRed) +
                                 std::abs(int(pixel >> 8 & 0xff) - wantGreen) +
                                 std::abs(int(pixel & 0xff) - wantBlue);
            if (distance <= 24) {
                ++found;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (found > 0) {
            if (bottom < 0) {
                bottom = y;
            }
            top = y;
        } else if (bottom >= 0 && top - y > 3) {
            break;
        }
    }
    if (bottom < 0) {
        return false;
    }
    spot = {(left + right) / 2, (top + bottom) / 2};
    return true;
}

// Prints "x y", the screen position of the colour's lowest group of pixels in the window.
int findColour(xcb_connection_t* connection, xcb_window_t window, uint32_t rgb) {
    Spot spot;
    if (!locateColour(connection, window, rgb, spot)) {
        return 1;
    }
    const Owned<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(
            connection,
            xcb_translate_coordinates(connection, window,
                                      xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0),
            nullptr),
        &std::free);
    if (!origin) {
        return 1;
    }
    std::printf("%d %d\n", origin->dst_x + spot.x, origin->dst_y + spot.y);
    return 0;
}

struct Watched {
    xcb_damage_damage_t damage = 0;
    bool mapped = false;
    double area = 0;
    double paintedArea = 0;
};
} // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && (std::strcmp(argv[1], "--close") == 0 || std::strcmp(argv[1], "--find") == 0)) {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            return 1;
        }
        const auto window = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
        const int status = std::strcmp(argv[1], "--close") == 0
                               ? closeWindow(connection, window)
                               : findColour(connection, window,
                                            uint32_t(std::strtoul(argc > 3 ? argv[3] : "", nullptr, 16)));
        xcb_disconnect(connection);
        return status;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <instance> <minimum width> <x> <y> [timeout seconds] [rrggbb]\n",
                     argv[0]);
        return 2;
    }
    const std::string instance = argv[1];
    const int minimumWidth = std::atoi(argv[2]);
    const auto x = int16_t(std::atoi(argv[3]));
    const auto y = int16_t(std::atoi(argv[4]));
    const double timeout = (argc > 5 ? std::atof(argv[5]) : 20.0) * 1000;
    const bool waitsForFinish = argc > 6;
    const auto finishedColour = uint32_t(waitsForFinish ? std::strtoul(argv[6], nullptr, 16) : 0);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "pendlow-click-paint: no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damageExtension = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damageExtension || !damageExtension->present) {
        std::fprintf(stderr, "pendlow-click-paint: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr));
    const uint8_t damageNotify = damageExtension->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // The pointer goes there first, as a hand does before it clicks.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, x, y, 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    timespec pause{0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);

    const double click = nowMilliseconds();
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(connection);

    // Every top-level window created from the click on has a damage object from its creation, so that
    // no drawing after its mapping is missed.
    std::map<xcb_window_t, Watched> windows;
    double mappedAt = 0;
    double paintedAt = 0;
    double lookedAt = 0;
    // Whether the finished content shows in the window: looked for once the queue holds no more events,
    // so that one look serves a batch of drawing; timed at the look's request.
    const auto finishedIn = [&](xcb_window_t window) {
        while (xcb_generic_event_t* pending = xcb_poll_for_event(connection)) {
            std::free(pending);
        }
        lookedAt = nowMilliseconds();
        Spot spot;
        return locateColour(connection, window, finishedColour, spot);
    };
    while (nowMilliseconds() - click < timeout) {
        xcb_generic_event_t* event = waitForEvent(connection, 200);
        if (!event) {
            if (xcb_connection_has_error(connection)) {
                break;
            }
            continue;
        }
        const double at = nowMilliseconds();
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            Watched& watched = windows[created->window];
            watched.damage = xcb_generate_id(connection);
            xcb_damage_create(connection, watched.damage, created->window,
                              XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            xcb_flush(connection);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            const auto found = windows.find(mapped->window);
            if (found != windows.end() && instanceName(connection, mapped->window) == instance) {
                const Owned<xcb_get_geometry_reply_t> geometry(
                    xcb_get_geometry_reply(connection, xcb_get_geometry(connection, mapped->window), nullptr),
                    &std::free);
                if (geometry && geometry->width >= minimumWidth) {
                    found->second.mapped = true;
                    found->second.area = double(geometry->width) * geometry->height;
                    if (mappedAt == 0) {
                        mappedAt = at;
                    }
                }
            }
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            const auto found = windows.find(configured->window);
            if (found != windows.end() && found->second.mapped) {
                found->second.area = double(configured->width) * configured->height;
            }
        } else if (type == damageNotify) {
            const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            const auto found = windows.find(damaged->drawable);
            if (found != windows.end() && found->second.mapped) {
                found->second.paintedArea += double(damaged->area.width) * damaged->area.height;
                if (paintedAt == 0 && found->second.paintedArea >= found->second.area) {
                    paintedAt = at;
                }
                if (paintedAt != 0 && (!waitsForFinish || finishedIn(damaged->drawable))) {
                    std::printf("%.3f %.3f", mappedAt - click, paintedAt - click);
                    if (waitsForFinish) {
                        std::printf(" %.3f", lookedAt - click);
                    }
                    std::printf("\n");
                    std::free(event);
                    xcb_disconnect(connection);
                    return 0;
                }
            }
        }
        std::free(event);
    }
    std::fprintf(stderr, "pendlow-click-paint: no window of \"%s\" painted within %.0f s\n", instance.c_str(),
                 timeout / 1000);
    xcb_disconnect(connection);
    return 1;
}
