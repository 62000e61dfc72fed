/*
 * Serves reads and writes at explicit offsets through one buffer, which holds either bytes read
 * ahead or bytes waiting to be written, never both. A write drops what was read ahead; a read
 * first sends out what is pending, so that it sees it. Both move a shared position, which a seek
 * merely sets. Destruction writes nothing, so flush has to follow the last write.
 */
#include "tools/buffered_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace render {

namespace {

constexpr std::size_t bufferBytes = 1 << 20;

BufferedFile* self(void* user) { return static_cast<BufferedFile*>(user); }

}  // namespace

BufferedFile::BufferedFile(int f) : fd(f), buffer(bufferBytes) {}

SF_VIRTUAL_IO* BufferedFile::io() {
    // One table does for all objects, as each callback finds its own through u.
    static SF_VIRTUAL_IO callbacks = {
        [](void* u) { return self(u)->length(); },
        [](sf_count_t offset, int whence, void* u) { return self(u)->seek(offset, whence); },
        [](void* out, sf_count_t n, void* u) { return self(u)->read(out, n); },
        [](const void* data, sf_count_t n, void* u) { return self(u)->write(data, n); },
        [](void* u) { return static_cast<sf_count_t>(self(u)->pos); },
    };
    return &callbacks;
}

bool BufferedFile::writePending() {
    for (std::int64_t done = 0; done < writeLength;) {
        ssize_t w = pwrite(fd, buffer.data() + done, static_cast<std::size_t>(writeLength - done),
                           static_cast<off_t>(writeAt + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            // The error is kept: write refuses from now on and flush reports it. The pending bytes
            // are dropped, not tried again.
            failed = w < 0 ? errno : EIO;
            writeLength = 0;
            return false;
        }
        done += w;
    }
    writeLength = 0;
    return true;
}

bool BufferedFile::flush(std::string& error) {
    if (failed == 0) writePending();
    if (failed == 0) return true;
    error = std::strerror(failed);
    return false;
}

sf_count_t BufferedFile::length() {
    struct stat st {};
    if (fstat(fd, &st) != 0) return -1;
    // Pending bytes may reach past the end on disk: with 1,000 bytes in the file and 500 pending
    // at 900, the length is 1,400.
    return std::max<sf_count_t>(st.st_size, writeAt + writeLength);
}

sf_count_t BufferedFile::seek(sf_count_t offset, int whence) {
    std::int64_t to = offset;
    if (whence == SEEK_CUR) to += pos;
    else if (whence == SEEK_END) to += length();
    if (to < 0) return -1;
    pos = to;
    return pos;
}

sf_count_t BufferedFile::read(void* out, sf_count_t n) {
    if (writeLength > 0 && !writePending()) return 0;
    char* to = static_cast<char*>(out);
    sf_count_t done = 0;
    while (done < n) {
        if (pos >= readAt && pos < readAt + readLength) {
            const std::int64_t take = std::min<std::int64_t>(n - done, readAt + readLength - pos);
            std::memcpy(to + done, buffer.data() + (pos - readAt), static_cast<std::size_t>(take));
            pos += take;
            done += take;
            continue;
        }
        ssize_t got = pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(pos));
        if (got < 0 && errno == EINTR) continue;
        // The end of the file gives 0 and so a short count; a read error ends the loop the same
        // way and is not kept in failed.
        if (got <= 0) break;
        readAt = pos;
        readLength = got;
    }
    return done;
}

sf_count_t BufferedFile::write(const void* data, sf_count_t n) {
    if (failed != 0) return 0;
    readLength = 0;  // what was read ahead may be written over
    const bool follows = writeLength > 0 && pos == writeAt + writeLength;
    // Only a write that starts where the pending bytes end can join them. Of writes of 8 KiB, 128
    // fill the buffer exactly; the 129th would make 1,056,768 bytes, over 1,048,576, so the 128 go
    // out first.
    if (!follows || writeLength + n > static_cast<sf_count_t>(buffer.size())) {
        if (!writePending()) return 0;
        writeAt = pos;
    }
    // Such a write has passed through writePending above, so nothing older is still waiting.
    if (n > static_cast<sf_count_t>(buffer.size())) {
        // Larger than the buffer: straight to the file.
        for (sf_count_t done = 0; done < n;) {
            ssize_t w = pwrite(fd, static_cast<const char*>(data) + done, static_cast<std::size_t>(n - done),
                               static_cast<off_t>(pos + done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                failed = w < 0 ? errno : EIO;
                return done;
            }
            done += w;
        }
        pos += n;
        return n;
    }
    std::memcpy(buffer.data() + writeLength, data, static_cast<std::size_t>(n));
    writeLength += n;
    pos += n;
    return n;
}

}  // namespace render
