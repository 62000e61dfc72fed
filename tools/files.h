// Files written whole or not at all: data goes to a temporary file beside
// the target, which is renamed over the target only when everything went
// well. Names are data: no shell and no format string ever sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace render {

// The temporary file of a target while process pid writes it: hidden, in
// the target's folder, and plainly the renderer's, so that one a killed
// run leaves behind is easy to recognise (.out.wav.sweepcomb-render-4242.part).
std::string tempPathFor(const std::string& target, long pid);

// What a commit came to.
enum class Commit {
    written,
    exists,  // the target appeared during the run, and replacing was not asked for
    failed,
};

class TempFile {
public:
    // Creates the temporary file in the target's folder; on failure fd() is
    // -1 and error says why. With replace, a target that exists is replaced
    // by commit and its permission bits go to the new file from the start;
    // without it, commit never replaces a file.
    TempFile(const std::string& target, bool replace, std::string& error);
    ~TempFile();  // removes the temporary file unless committed
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return handle; }
    // Hands the descriptor to someone who closes it (libsndfile).
    void released() { handle = -1; }
    // Closes (if still open) and renames onto the target in one step.
    Commit commit(std::string& error);
    const std::string& target() const { return targetPath; }

private:
    std::string targetPath, tempPath;
    int handle = -1;
    bool replace = false;
    bool done = false;
};

// Writes all n bytes, again after an interruption; false with the system's
// reason in error.
bool writeAll(int fd, const void* data, std::size_t n, std::string& error);

// Reads a whole file of at most maxSize bytes.
bool readFileBounded(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out, std::string& error);

// A file to be written at the end of the run.
struct PendingFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Writes each to a temporary file, then renames them all; nothing is left
// behind on failure. replace as for TempFile.
Commit writeFilesWhole(const std::vector<PendingFile>& files, bool replace, std::string& error);

// Whether two names are one file: the same device and inode (a link, or
// another spelling of the path); for a file not yet there, the same name in
// the same folder.
bool sameFile(const std::string& a, const std::string& b);

// Fails early, before any work, for a target that cannot be a file: a
// folder, a device, a missing or read-only folder. A symbolic link is
// replaced by the file it points to, so that the link stays.
bool checkOutputPath(std::string& path, std::string& error);

// Whether a file is there at path (a link to nothing counts: it is a name
// that would be replaced), and whether it is read-only: no write permission
// for this user, or none in its mode at all (root may write anything, but a
// file someone made read-only is not to be replaced).
bool fileExists(const std::string& path);
bool isReadOnly(const std::string& path);

}  // namespace render
