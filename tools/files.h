// Files written whole or not at all: data goes to a temporary file beside
// the target, which is renamed over the target only when everything went
// well. Names are data: no shell and no format string ever sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace render {

class TempFile {
public:
    // Creates a temporary file in the target's folder; on failure fd() is -1
    // and error says why.
    TempFile(const std::string& target, std::string& error);
    ~TempFile();  // removes the temporary file unless committed
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return handle; }
    // Hands the descriptor to someone who closes it (libsndfile).
    void released() { handle = -1; }
    // Closes (if still open) and renames onto the target.
    bool commit(std::string& error);
    const std::string& target() const { return targetPath; }

private:
    std::string targetPath, tempPath;
    int handle = -1;
    bool done = false;
};

// Reads a whole file of at most maxSize bytes.
bool readFileBounded(const std::string& path, std::size_t maxSize, std::vector<std::uint8_t>& out,
                     std::string& error);

// A file to be written at the end of the run.
struct PendingFile {
    std::string path;
    std::vector<std::uint8_t> bytes;
};

// Writes each to a temporary file, then renames them all; nothing is left
// behind on failure.
bool writeFilesWhole(const std::vector<PendingFile>& files, std::string& error);

// Fails early, before any work, for a target that cannot be a file: a
// folder, a device, a missing or read-only folder. A symbolic link is
// replaced by the file it points to, so that the link stays.
bool checkOutputPath(std::string& path, std::string& error);

}  // namespace render
