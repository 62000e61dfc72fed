// A file descriptor behind a large buffer, handed to libsndfile as its
// virtual I/O. libsndfile converts samples 8 KiB at a time and would make a
// system call for each (65,000 reads and as many writes for an hour of
// 24-bit mono); through this it makes one per mebibyte. Positions are
// explicit (pread, pwrite), so a seek costs nothing. Regular files only: a
// pipe goes to libsndfile as it is.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace render {

class BufferedFile {
public:
    // fd stays open (its owner closes it); the file position is not used.
    explicit BufferedFile(int fd);
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // The callbacks for sf_open_virtual, with this object as user data.
    static SF_VIRTUAL_IO* io();

    // Writes what is pending; false with the system's reason in error, and
    // so for a write that failed earlier.
    bool flush(std::string& error);

private:
    sf_count_t length();
    sf_count_t seek(sf_count_t offset, int whence);
    sf_count_t read(void* out, sf_count_t n);
    sf_count_t write(const void* data, sf_count_t n);
    bool writePending();

    int fd;
    std::int64_t pos = 0;
    std::vector<char> buffer;
    // Read ahead: bytes [readAt, readAt + readLength) of the file.
    std::int64_t readAt = 0, readLength = 0;
    // Written, not yet in the file: bytes [writeAt, writeAt + writeLength).
    std::int64_t writeAt = 0, writeLength = 0;
    int failed = 0;  // errno of a write that failed
};

}  // namespace render
