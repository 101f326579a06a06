// A quit, timed by the kernel: asks a running process to quit and prints the milliseconds from the
// request to the process's end, which its pidfd reports (readable once every thread of it has exited;
// the process need not be ours). Nothing polls: the tool sleeps in poll() on the pidfd.
//   pendlow-quit-timer <pid> [gate] [--click <x> <y>] [--timeout <seconds>] [--gate-timeout <seconds>]
//                      [--kill-after-timeout]
// The request is SIGTERM, or with --click a press and release of mouse button 1 at that point of the
// X display through XTest (a real click, as on a Quit button). A gate first waits for a moment to quit
// at, so that the request falls inside a read of a file; the moment is the file's opening, which
// inotify reports (IN_OPEN on its folder, for its name):
//   --after-open <file> <fresh copy>: puts the copy's bytes in place of the file first (written under
//     another name in its folder and renamed over it, as a browser rewrites its session file);
//   --fifo-in-place-of <file>: renames a new FIFO over the file first, which this tool holds open for
//     writing and never writes: the reader's read waits for as long as the process lives.
// Prints "<milliseconds>" with three decimals; exits 0 when the process ended within the timeout
// (default 5 s), 3 when it did not (printing "timeout"; with --kill-after-timeout the process is then
// killed, SIGKILL, and waited for before a FIFO of the gate lets its reader go), 4 when the process
// ended before the quit was asked (printing "ended before the quit"), 1 when the gate did not open
// within its own timeout (default 30 s) or something failed, 2 on a wrong command line.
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

// How a gate ended.
enum class Gate { opened, processEnded, timedOut, failed };

// Waits until the file of the watch (an inotify descriptor watching its folder for IN_OPEN) is opened,
// or the process ends.
Gate waitForOpen(int notify, const std::string& file, int pidfd, int timeoutMs) {
    const std::string name = nameOf(file);
    const double end = nowMilliseconds() + timeoutMs;
    alignas(inotify_event) char events[4096];
    for (double left = timeoutMs; left > 0; left = end - nowMilliseconds()) {
        pollfd ready[2] = {{notify, POLLIN, 0}, {pidfd, POLLIN, 0}};
        if (::poll(ready, 2, int(left)) <= 0) {
            continue;
        }
        if (ready[1].revents != 0) {
            return Gate::processEnded;
        }
        const ssize_t size = ::read(notify, events, sizeof events);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && name == event->name) {
                return Gate::opened;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return Gate::timedOut;
}

// The gate of the options: the file put in place (a fresh copy, or a FIFO), then its opening awaited.
// fifo is set to the FIFO's descriptor, open for reading and writing: with a writer present, a reader's
// open returns at once (and is reported) and its read waits for bytes that never come.
Gate passGate(const Options& options, int pidfd, int& fifo) {
    const std::string& file = options.openedFile.empty() ? options.fifoFile : options.openedFile;
    const int notify = ::inotify_init1(IN_CLOEXEC);
    if (notify < 0) {
        return Gate::failed;
    }
    bool placed = false;
    if (!options.openedFile.empty()) {
        placed = ::inotify_add_watch(notify, folderOf(file).c_str(), IN_OPEN) >= 0 &&
                 replaceWithCopy(file, options.freshCopy);
    } else {
        const std::string temporary = file + ".pendlow-bench-fifo";
        ::unlink(temporary.c_str());
        placed = ::mkfifo(temporary.c_str(), 0600) == 0 &&
                 (fifo = ::open(temporary.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) >= 0 &&
                 ::inotify_add_watch(notify, folderOf(file).c_str(), IN_OPEN) >= 0 &&
                 ::rename(temporary.c_str(), file.c_str()) == 0;
    }
    const Gate gate = placed ? waitForOpen(notify, file, pidfd, options.gateTimeoutMs) : Gate::failed;
    ::close(notify);
    return gate;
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
        std::printf("ended before the quit\n");
        return 4;
    }
    int fifo = -1;
    if (!options.openedFile.empty() || !options.fifoFile.empty()) {
        switch (passGate(options, pidfd, fifo)) {
        case Gate::opened:
            break;
        case Gate::processEnded:
            std::printf("ended before the quit\n");
            return 4;
        case Gate::timedOut:
            errno = ETIMEDOUT;
            return fail("the file was not opened");
        case Gate::failed:
            return fail("cannot put the file in place");
        }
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
