/*
 * Writes files under temporary names and gives them their real ones by a rename, so that a
 * half-written file never stands at the target; bounded reading and checks on paths are here too.
 * checkOutputPath settles the path before the work, a TempFile then takes the data through its
 * descriptor, and commit renames it. Until commit succeeds the destructor removes the temporary
 * file, so early returns need no cleaning up of their own.
 */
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

// a/b.wav gives a, b.wav gives the current folder, and /b.wav gives / where the plain cut would
// give an empty string.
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

}  // namespace

std::string tempPathFor(const std::string& target, long pid) {
    // Beside the target because a rename cannot cross file systems.
    return folderOf(target) + "/." + baseOf(target) + ".sweepcomb-render-" + std::to_string(pid) + ".part";
}

TempFile::TempFile(const std::string& target, bool replaceTarget, std::string& error)
    : targetPath(target), replace(replaceTarget) {
    const std::string name = tempPathFor(target, static_cast<long>(getpid()));
    // The name is this process's alone: one left over holds the work of a
    // dead process that had the same ID. Never followed if it is a link.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    handle = open(name.c_str(), flags, 0666);
    if (handle < 0 && errno == EEXIST && unlink(name.c_str()) == 0) handle = open(name.c_str(), flags, 0666);
    if (handle < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return;
    }
    // Set only once the file is this object's, or the destructor would unlink a name it failed to
    // create.
    tempPath = name;
    // The replacement keeps the old file's permissions, from the first byte
    // on: a private file never stands readable by others.
    struct stat st {};
    // The mask drops the set-user-ID, set-group-ID and sticky bits: 04755 becomes 0755.
    if (replace && stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(handle, st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
}

TempFile::~TempFile() {
    if (handle >= 0) close(handle);
    if (!done && !tempPath.empty()) unlink(tempPath.c_str());
}

namespace {

// Renames without replacing: fails with EEXIST when the target is there.
int renameNew(const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors lead to the fallback. Others, such as EEXIST, go back in errno, which
    // commit reads.
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // A file system without that flag: a new link fails on an existing name too.
    if (link(from, to) != 0) return -1;
    // For a moment both names lead to the same finished file.
    unlink(from);
    return 0;
}

}  // namespace

Commit TempFile::commit(std::string& error) {
    // close can report a write error that write did not, so it comes before the rename. The handle
    // is cleared even then, or the destructor would close the same number twice. After released()
    // this is skipped, and the new owner must have closed the descriptor already.
    if (handle >= 0) {
        int rc = close(handle);
        handle = -1;
        if (rc != 0) {
            error = "cannot write " + targetPath + ": " + std::strerror(errno);
            return Commit::failed;
        }
    }
    const int rc =
        replace ? std::rename(tempPath.c_str(), targetPath.c_str()) : renameNew(tempPath.c_str(), targetPath.c_str());
    if (rc != 0) {
        if (!replace && errno == EEXIST) {
            error = targetPath + " appeared while rendering; add --overwrite to replace it";
            return Commit::exists;
        }
        error = "cannot write " + targetPath + ": " + std::strerror(errno);
        return Commit::failed;
    }
    done = true;
    return Commit::written;
}

bool writeAll(int fd, const void* data, std::size_t n, std::string& error) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A count of 0 with bytes left becomes EIO, since trying again might never end; a short
        // count just moves on.
        if (w <= 0) {
            error = std::strerror(w < 0 ? errno : EIO);
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool readFileBounded(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asked of the open descriptor, so the answer is about the very file that is read.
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
        // Counted while reading, not taken from st_size, so a file that grows meanwhile is bounded
        // too. Exactly maxSize bytes pass; on failure out stays untouched.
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

Commit writeFilesWhole(const std::vector<PendingFile>& files, bool replace, std::string& error) {
    // The contents all go to temporary files before the first rename, so a write that fails leaves
    // the targets as they were. Returning early destroys temps, which removes those not committed.
    std::vector<std::unique_ptr<TempFile>> temps;
    for (const PendingFile& f : files) {
        auto t = std::make_unique<TempFile>(f.path, replace, error);
        if (t->fd() < 0) return Commit::failed;
        if (!writeAll(t->fd(), f.bytes.data(), f.bytes.size(), error)) {
            error = "cannot write " + f.path + ": " + error;
            return Commit::failed;
        }
        temps.push_back(std::move(t));
    }
    for (auto& t : temps) {
        Commit c = t->commit(error);
        if (c != Commit::written) return c;
    }
    return Commit::written;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // One does not exist yet: the same name in the same folder, however spelled.
    auto canonical = [](const std::string& p) {
        // Only the folder is resolved, as the file may not exist: a.wav and ./a.wav both become
        // the current folder's full path with /a.wav. If the folder cannot be resolved, the
        // spelling decides.
        char* real = realpath(folderOf(p).c_str(), nullptr);
        if (real == nullptr) return p;
        std::string out = std::string(real) + "/" + baseOf(p);
        std::free(real);
        return out;
    };
    return canonical(a) == canonical(b);
}

bool checkOutputPath(std::string& path, std::string& error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Write where the link points, and keep the link.
        char* real = realpath(path.c_str(), nullptr);
        // Null for a link to nothing: path then keeps the link's own name, and stat below finds no
        // file.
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
    // The folder counts because the temporary file is made and renamed in it; the target's own
    // permissions are left to isReadOnly.
    if (access(folder.c_str(), W_OK) != 0) {
        error = "cannot write " + path + ": folder " + folder + " is not writable";
        return false;
    }
    return true;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    // Any failure counts as no file, also a folder that may not be searched.
    return lstat(path.c_str(), &st) == 0;
}

bool isReadOnly(const std::string& path) {
    struct stat st {};
    // A missing file is not read-only, so false does not promise that there is a file to write.
    if (stat(path.c_str(), &st) != 0) return false;
    return access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace render
