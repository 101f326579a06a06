// pendlow-stalled-fs <mount point> <file name> <file> <lookup|open|read>: mounts a FUSE file system
// that holds one file, named <file name>, with the bytes of <file>, and never answers one kind of
// request for it: the look-up of its name (a stat or an open of the path), its open, or a read of its
// bytes. It stands for a file system that stopped answering (a network mount whose server went).
// Everything else is answered at once. On the first request held it prints "held <kind>", one line.
// A held request whose caller is ended (the kernel interrupts it) is answered "interrupted", as file
// systems that honour interrupts do: without that, nothing could end a process waiting on the file.
// SIGTERM answers every request held with an I/O error, unmounts and exits.
#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr fuse_ino_t fileInode = 2;

enum class Hold { lookup, open, read };

struct Served {
    std::string name;
    std::string bytes;
    Hold hold = Hold::read;
    time_t made = 0;
    std::vector<fuse_req_t> held;
    bool saidHeld = false;
    // Set while a request is being held: an interrupt that came before is answered by the holder.
    bool registering = false;
};

Served served;

struct stat attributesOf(fuse_ino_t inode) {
    struct stat attributes {};
    attributes.st_ino = inode;
    attributes.st_uid = ::getuid();
    attributes.st_gid = ::getgid();
    attributes.st_atime = attributes.st_mtime = attributes.st_ctime = served.made;
    if (inode == FUSE_ROOT_ID) {
        attributes.st_mode = S_IFDIR | 0700;
        attributes.st_nlink = 2;
    } else {
        attributes.st_mode = S_IFREG | 0600;
        attributes.st_nlink = 1;
        attributes.st_size = off_t(served.bytes.size());
    }
    return attributes;
}

void forget(fuse_req_t request) {
    for (auto it = served.held.begin(); it != served.held.end(); ++it) {
        if (*it == request) {
            served.held.erase(it);
            return;
        }
    }
}

void interrupted(fuse_req_t request, void*) {
    if (served.registering) {
        return; // hold() answers it
    }
    forget(request);
    fuse_reply_err(request, EINTR);
}

// Keeps the request unanswered.
void hold(fuse_req_t request, const char* kind) {
    served.registering = true;
    fuse_req_interrupt_func(request, interrupted, nullptr);
    served.registering = false;
    if (fuse_req_interrupted(request)) {
        fuse_req_interrupt_func(request, nullptr, nullptr);
        fuse_reply_err(request, EINTR);
        return;
    }
    served.held.push_back(request);
    if (!served.saidHeld) {
        served.saidHeld = true;
        std::printf("held %s\n", kind);
        std::fflush(stdout);
    }
}

void onLookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
    if (parent != FUSE_ROOT_ID || served.name != name) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    if (served.hold == Hold::lookup) {
        hold(request, "lookup");
        return;
    }
    fuse_entry_param entry{};
    entry.ino = fileInode;
    entry.attr = attributesOf(fileInode);
    entry.attr_timeout = 1.0;
    entry.entry_timeout = 1.0;
    fuse_reply_entry(request, &entry);
}

void onGetattr(fuse_req_t request, fuse_ino_t inode, fuse_file_info*) {
    if (inode != FUSE_ROOT_ID && inode != fileInode) {
        fuse_reply_err(request, ENOENT);
        return;
    }
    const struct stat attributes = attributesOf(inode);
    fuse_reply_attr(request, &attributes, 1.0);
}

void onReaddir(fuse_req_t request, fuse_ino_t inode, size_t size, off_t offset, fuse_file_info*) {
    if (inode != FUSE_ROOT_ID) {
        fuse_reply_err(request, ENOTDIR);
        return;
    }
    std::vector<char> buffer(size);
    size_t used = 0;
    const std::pair<const char*, fuse_ino_t> entries[] = {
        {".", FUSE_ROOT_ID}, {"..", FUSE_ROOT_ID}, {served.name.c_str(), fileInode}};
    for (off_t i = offset; i < off_t(std::size(entries)); ++i) {
        const struct stat attributes = attributesOf(entries[i].second);
        const size_t needed = fuse_add_direntry(request, buffer.data() + used, size - used, entries[i].first,
                                                &attributes, i + 1);
        if (needed > size - used) {
            break;
        }
        used += needed;
    }
    fuse_reply_buf(request, buffer.data(), used);
}

void onOpen(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
    if (inode != fileInode) {
        fuse_reply_err(request, EISDIR);
        return;
    }
    if (served.hold == Hold::open) {
        hold(request, "open");
        return;
    }
    info->direct_io = 1; // every read comes here
    fuse_reply_open(request, info);
}

void onRead(fuse_req_t request, fuse_ino_t, size_t size, off_t offset, fuse_file_info*) {
    if (served.hold == Hold::read) {
        hold(request, "read");
        return;
    }
    const size_t from = std::min(size_t(offset), served.bytes.size());
    fuse_reply_buf(request, served.bytes.data() + from, std::min(size, served.bytes.size() - from));
}

void onFlush(fuse_req_t request, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(request, 0);
}

void onRelease(fuse_req_t request, fuse_ino_t, fuse_file_info*) {
    fuse_reply_err(request, 0);
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s <mount point> <file name> <file> <lookup|open|read>\n", program);
    return 2;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc != 5) {
        return usage(argv[0]);
    }
    const std::string kind = argv[4];
    if (kind == "lookup") {
        served.hold = Hold::lookup;
    } else if (kind == "open") {
        served.hold = Hold::open;
    } else if (kind != "read") {
        return usage(argv[0]);
    }
    std::ifstream file(argv[3], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    served.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    served.name = argv[2];
    served.made = std::time(nullptr);

    fuse_lowlevel_ops operations{};
    operations.lookup = onLookup;
    operations.getattr = onGetattr;
    operations.readdir = onReaddir;
    operations.open = onOpen;
    operations.read = onRead;
    operations.flush = onFlush;
    operations.release = onRelease;
    char program[] = "pendlow-stalled-fs";
    char option[] = "-o";
    char name[] = "fsname=pendlow-stalled,subtype=pendlow-stalled";
    char* arguments[] = {program, option, name};
    fuse_args args = FUSE_ARGS_INIT(3, arguments);
    fuse_session* session = fuse_session_new(&args, &operations, sizeof(operations), nullptr);
    if (session == nullptr || fuse_set_signal_handlers(session) != 0) {
        return 1;
    }
    if (fuse_session_mount(session, argv[1]) != 0) {
        std::fprintf(stderr, "cannot mount on %s\n", argv[1]);
        fuse_remove_signal_handlers(session);
        fuse_session_destroy(session);
        return 1;
    }
    // One thread: a held request keeps none busy, and everything else is still answered.
    const int status = fuse_session_loop(session);
    for (fuse_req_t request : served.held) {
        fuse_req_interrupt_func(request, nullptr, nullptr);
        fuse_reply_err(request, EIO);
    }
    served.held.clear();
    fuse_session_unmount(session);
    fuse_remove_signal_handlers(session);
    fuse_session_destroy(session);
    return status < 0 ? 1 : 0;
}
