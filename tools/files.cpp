#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace render {

namespace {

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask() {
    mode_t m = umask(022);
    umask(m);
    return m;
}

}  // namespace

TempFile::TempFile(const std::string& target, std::string& error) : targetPath(target) {
    std::string pattern = folderOf(target) + "/." + baseOf(target) + ".part-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    handle = mkstemp(name.data());
    if (handle < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return;
    }
    tempPath = name.data();
    // mkstemp makes the file private; the result should look like any other new file.
    fchmod(handle, static_cast<mode_t>(0666 & ~currentUmask()));
}

TempFile::~TempFile() {
    if (handle >= 0) close(handle);
    if (!done && !tempPath.empty()) unlink(tempPath.c_str());
}

bool TempFile::commit(std::string& error) {
    if (handle >= 0) {
        int rc = close(handle);
        handle = -1;
        if (rc != 0) {
            error = "cannot write " + targetPath + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
        error = "cannot write " + targetPath + ": " + std::strerror(errno);
        return false;
    }
    done = true;
    return true;
}

bool readFileBounded(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out,
                     std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > maxSize) {
            error = path + " is larger than " + std::to_string(maxSize) + " bytes";
            close(fd);
            return false;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    close(fd);
    out = std::move(bytes);
    return true;
}

bool writeFilesWhole(const std::vector<PendingFile>& files, std::string& error) {
    std::vector<std::unique_ptr<TempFile>> temps;
    for (const PendingFile& f : files) {
        auto t = std::make_unique<TempFile>(f.path, error);
        if (t->fd() < 0) return false;
        std::size_t at = 0;
        while (at < f.bytes.size()) {
            ssize_t n = write(t->fd(), f.bytes.data() + at, f.bytes.size() - at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = "cannot write " + f.path + ": " + std::strerror(errno);
                return false;
            }
            at += static_cast<std::size_t>(n);
        }
        temps.push_back(std::move(t));
    }
    for (auto& t : temps)
        if (!t->commit(error)) return false;
    return true;
}

bool checkOutputPath(std::string& path, std::string& error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Write where the link points, and keep the link.
        char* real = realpath(path.c_str(), nullptr);
        if (real != nullptr) {
            path = real;
            std::free(real);
        }
    }
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write " + path + ": it is a folder";
            return false;
        }
        // A device or pipe would be replaced by the rename, not written to.
        if (!S_ISREG(st.st_mode)) {
            error = "cannot write " + path + ": not a regular file";
            return false;
        }
    }
    std::string folder = folderOf(path);
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": folder " + folder + " does not exist";
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": folder " + folder + " is not writable";
        return false;
    }
    return true;
}

}  // namespace render
