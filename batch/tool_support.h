// What the command-line tools (vorix-batch, mkprob-batch, cspconv) share about their standard
// streams, their signals and the identity of the files they name.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

// Standard descriptors
// Any of 0, 1 and 2 that is closed is opened on /dev/null, read-only: a file the tool opens
// later can then never take its number and receive messages or results meant for the
// terminal, and a write to a closed standard output still fails (and is reported as lost).
void keep_standard_descriptors();

// Flushes a stream and says whether everything written to it so far arrived; errno is set
// from the failed write.
bool flushed(std::FILE* stream);

// A number of bytes as the tools' limits take it: digits, optionally followed by K, M, G or T
// (1024, 1024^2, ...). False when the text is not one or the value does not fit 64 bits.
bool parse_byte_size(const std::string& text, std::uint64_t& out);

// Stop signals
// SIGINT, SIGTERM and SIGHUP no longer end the program: they set stop_signal, which the
// tool looks at between small steps of its work, so it can stop cleanly.
void catch_stop_signals();
extern volatile std::sig_atomic_t stop_signal; // the signal that asked to stop, or 0
inline int stop_status() {
    return 128 + stop_signal;
} // the exit status, as the shell's
const char* stop_signal_name(); // "SIGINT", ...

// File identity: the same file whatever its name (links, "./", hard links), by device and
// inode.
struct FileIdentity {
    bool exists = false; // the path names a file
    dev_t device = 0;
    ino_t inode = 0;
    // For a path with no file yet: the directory it would be made in, and its name there.
    dev_t directory_device = 0;
    ino_t directory_inode = 0;
    std::string name;

    bool operator==(const FileIdentity& other) const;
};

// Where a path leads, symbolic links followed (a link to a file not yet there names that
// file). Two outputs are the same place when they would end up as one file.
FileIdentity identify(const std::string& path);

// The file on an open descriptor (not exists when it is closed).
FileIdentity identify(int fd);

// Inputs that are read whole: a directory, a pipe or a device is no such input (a pipe may
// never end, /dev/zero never does). False with the reason when `path` names one; true for a
// regular file and for a path that names nothing (opening it says why).
bool regular_input(const std::string& path, std::string& why);
