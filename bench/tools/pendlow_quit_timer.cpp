// A quit, timed by the kernel: asks a running process to quit and prints the milliseconds from the
// request to the process's end, which its pidfd reports (readable once every thread of it has exited;
// the process need not be ours). Nothing polls: the tool sleeps in poll() on the pidfd.
//   pendlow-quit-timer <pid> [gate] [--click <x> <y>] [--timeout <seconds>] [--gate-timeout <seconds>]
//                      [--kill-after-timeout]
// The request is SIGTERM, or with --click a press and release of mouse button 1 at that point of the
// X display through XTest (a real click, as on a Quit button). A gate first waits for a moment to quit
// at, so that the request falls inside a read of a file:
//   --after-open <file> <fresh copy>: puts the copy's bytes in place of the file (written under another
//     name in its folder and renamed over it, as a browser rewrites its session file), then waits until
//     some process opens the file (inotify IN_OPEN on its folder, for its name);
//   --fifo-in-place-of <file>: renames a new FIFO over the file and opens it for writing, which returns
//     once a reader opened it; the reader then waits for bytes that never come while this tool runs.
// Prints "<milliseconds>" with three decimals; exits 0 when the process ended within the timeout
// (default 5 s), 3 when it did not (printing "timeout"; with --kill-after-timeout the process is then
// killed, SIGKILL, and waited for before a FIFO of the gate lets its reader go), 1 when the gate did not
// open within its own timeout (default 30 s) or something failed, 2 on a wrong command line.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "XcbLookups.h"

namespace {
using xcblookups::nowMilliseconds;

struct Options {
    pid_t pid = 0;
    std::string openedFile;
    std::string freshCopy;
    std::string fifoFile;
    bool click = false;
    int clickX = 0;
    int clickY = 0;
    int timeoutMs = 5000;
    int gateTimeoutMs = 30000;
    bool killAfterTimeout = false;
};

int usage() {
    std::fputs(
        "usage: pendlow-quit-timer <pid> [--after-open <file> <fresh copy> | --fifo-in-place-of <file>]\n"
        "       [--click <x> <y>] [--timeout <seconds>] [--gate-timeout <seconds>] [--kill-after-timeout]\n",
        stderr);
    return 2;
}

int fail(const char* what) {
    std::fprintf(stderr, "pendlow-quit-timer: %s (%s)\n", what, std::strerror(errno));
    return 1;
}

bool parse(int argc, char** argv, Options& options) {
    if (argc < 2 || (options.pid = pid_t(std::atoi(argv[1]))) <= 0) {
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        const int left = argc - i - 1;
        if (option == "--after-open" && left >= 2) {
            options.openedFile = argv[++i];
            options.freshCopy = argv[++i];
        } else if (option == "--fifo-in-place-of" && left >= 1) {
            options.fifoFile = argv[++i];
        } else if (option == "--click" && left >= 2) {
            options.click = true;
            options.clickX = std::atoi(argv[++i]);
            options.clickY = std::atoi(argv[++i]);
        } else if (option == "--timeout" && left >= 1) {
            options.timeoutMs = int(std::atof(argv[++i]) * 1000);
        } else if (option == "--kill-after-timeout") {
            options.killAfterTimeout = true;
        } else if (option == "--gate-timeout" && left >= 1) {
            options.gateTimeoutMs = int(std::atof(argv[++i]) * 1000);
        } else {
            return false;
        }
    }
    return options.openedFile.empty() || options.fifoFile.empty();
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the copy's bytes under a new name beside the file and renames it over the file.
bool replaceWithCopy(const std::string& file, const std::string& copy) {
    const std::string temporary = file + ".pendlow-bench-new";
    const int in = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = in >= 0 && out >= 0;
    char buffer[1 << 16];
    for (ssize_t n = 0; written && (n = ::read(in, buffer, sizeof buffer)) != 0;) {
        written = n > 0 && ::write(out, buffer, size_t(n)) == n;
    }
    if (in >= 0) {
        ::close(in);
    }
    if (out >= 0) {
        ::close(out);
    }
    return written && ::rename(temporary.c_str(), file.c_str()) == 0;
}

// Rewrites the file, then waits until it is opened; false when it was not within the timeout.
bool waitForOpen(const Options& options) {
    const int notify = ::inotify_init1(IN_CLOEXEC);
    if (notify < 0 || ::inotify_add_watch(notify, folderOf(options.openedFile).c_str(), IN_OPEN) < 0 ||
        !replaceWithCopy(options.openedFile, options.freshCopy)) {
        return false;
    }
    const std::string name = nameOf(options.openedFile);
    const double end = nowMilliseconds() + options.gateTimeoutMs;
    alignas(inotify_event) char events[4096];
    for (double left = options.gateTimeoutMs; left > 0; left = end - nowMilliseconds()) {
        pollfd readable{notify, POLLIN, 0};
        if (::poll(&readable, 1, int(left)) <= 0) {
            continue;
        }
        const ssize_t size = ::read(notify, events, sizeof events);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && name == event->name) {
                ::close(notify);
                return true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    ::close(notify);
    return false;
}

// Puts a FIFO in place of the file and opens it for writing; the descriptor (or -1 when no reader
// came within the timeout: an alarm breaks the blocking open). The descriptor stays open.
int holdFifo(const Options& options) {
    const std::string temporary = options.fifoFile + ".pendlow-bench-fifo";
    ::unlink(temporary.c_str());
    if (::mkfifo(temporary.c_str(), 0600) != 0 ||
        ::rename(temporary.c_str(), options.fifoFile.c_str()) != 0) {
        return -1;
    }
    struct sigaction alarm {};
    alarm.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &alarm, nullptr); // no SA_RESTART: the open ends with EINTR
    ::alarm(unsigned((options.gateTimeoutMs + 999) / 1000));
    const int fd = ::open(options.fifoFile.c_str(), O_WRONLY | O_CLOEXEC);
    ::alarm(0);
    return fd;
}

// Presses and releases button 1 at the point; the time just before the press, or a negative number.
double click(int x, int y) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        return -1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(x), int16_t(y), 0);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    const double start = nowMilliseconds();
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_flush(connection);
    // The click reaches the server before this connection goes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return start;
}
} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        return usage();
    }
    const int pidfd = int(::syscall(SYS_pidfd_open, options.pid, 0));
    if (pidfd < 0) {
        return fail("no such process");
    }
    if (!options.openedFile.empty() && !waitForOpen(options)) {
        return fail("the file was not opened after its rewrite");
    }
    const int fifo = options.fifoFile.empty() ? -1 : holdFifo(options);
    if (!options.fifoFile.empty() && fifo < 0) {
        return fail("no reader opened the FIFO");
    }
    double start = 0;
    if (options.click) {
        start = click(options.clickX, options.clickY);
        if (start < 0) {
            return fail("no X display");
        }
    } else {
        start = nowMilliseconds();
        if (::kill(options.pid, SIGTERM) != 0) {
            return fail("cannot signal the process");
        }
    }
    pollfd ended{pidfd, POLLIN, 0};
    const int ready = ::poll(&ended, 1, options.timeoutMs);
    const double elapsed = nowMilliseconds() - start;
    if (ready <= 0) {
        std::printf("timeout\n");
        if (options.killAfterTimeout && ::kill(options.pid, SIGKILL) == 0) {
            ::poll(&ended, 1, -1);
        }
        return 3;
    }
    std::printf("%.3f\n", elapsed);
    if (fifo >= 0) {
        ::close(fifo);
    }
    return 0;
}
