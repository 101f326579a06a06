// Start to tray icon, timed by X events: starts a program and writes to a file the milliseconds from its
// exec to the moment the XEmbed tray reparents the program's icon window (a window with _XEMBED_INFO whose
// WM_CLASS instance name is the one given) out of the root window. The watch is set up before the start,
// so nothing polls: the ReparentNotify is reported to this client, which selects SubstructureNotify on
// the root window. The program replaces this process (its PID is the one that started this), so the
// caller measures and ends it as its own child; a detached watcher process writes the result.
//   pendlow-tray-watch <instance> <result file> <program> [arguments...]
// The result file gets "<milliseconds>" with three decimals, or "timeout" after 60 s.
#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "XcbLookups.h"

namespace {
using namespace xcblookups;

bool hasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr),
        &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

void writeResult(const char* path, const std::string& text) {
    if (FILE* file = std::fopen(path, "w")) {
        std::fputs(text.c_str(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

// The watcher's side: reads the start time from the pipe, then waits for the icon's reparenting.
[[noreturn]] void watch(xcb_connection_t* connection, xcb_window_t root, const std::string& instance,
                        const char* resultPath, int startPipe) {
    double start = 0;
    if (read(startPipe, &start, sizeof start) != sizeof start) {
        _exit(1);
    }
    close(startPipe);
    const xcb_atom_t xembedInfo = atom(connection, "_XEMBED_INFO");
    const double deadline = start + 60000;
    while (nowMilliseconds() < deadline) {
        xcb_generic_event_t* event = waitForEvent(connection, 1000);
        if (!event) {
            if (xcb_connection_has_error(connection)) {
                break;
            }
            continue;
        }
        const double at = nowMilliseconds();
        if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
            const auto* reparent = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            if (reparent->parent != root && instanceName(connection, reparent->window) == instance &&
                hasProperty(connection, reparent->window, xembedInfo)) {
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", at - start);
                writeResult(resultPath, text);
                std::free(event);
                _exit(0);
            }
        }
        std::free(event);
    }
    writeResult(resultPath, "timeout");
    _exit(1);
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <instance> <result file> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const std::string instance = argv[1];
    const char* resultPath = argv[2];
    std::remove(resultPath);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "pendlow-tray-watch: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        std::fprintf(stderr, "pendlow-tray-watch: cannot watch the root window\n");
        return 1;
    }

    int startPipe[2];
    if (pipe(startPipe) != 0) {
        return 1;
    }
    const pid_t child = fork();
    if (child < 0) {
        return 1;
    }
    if (child == 0) {
        // Detached from the program: its parent reaps this child at once, init the watcher.
        close(startPipe[1]);
        if (fork() == 0) {
            watch(connection, root, instance, resultPath, startPipe[0]);
        }
        _exit(0);
    }
    close(startPipe[0]);
    waitpid(child, nullptr, 0);
    // The connection is the watcher's from here on.
    close(xcb_get_file_descriptor(connection));
    const double start = nowMilliseconds();
    if (write(startPipe[1], &start, sizeof start) != sizeof start) {
        return 1;
    }
    close(startPipe[1]);
    execvp(argv[3], argv + 3);
    std::perror("pendlow-tray-watch: exec");
    return 127;
}
