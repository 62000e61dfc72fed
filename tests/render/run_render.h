// Runs sweepcomb-render as a program, without a shell, and a scratch folder
// per test for its files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct RunResult {
    int code = -1;
    std::string out, err;
};

// Runs the renderer with these arguments; stdout and stderr are captured.
RunResult runRender(const std::vector<std::string>& args);
// The same with HOME set to home (where the user's preset folders are).
RunResult runRenderIn(const std::string& home, const std::vector<std::string>& args);
// A shell command line (bash -c), with R set to the renderer's path.
RunResult runShell(const std::string& command);
// The same for another program, found on PATH.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args);
bool onPath(const std::string& program);
// Starts it and returns its process ID (output discarded).
int startRender(const std::vector<std::string>& args);
// Waits for a started renderer; its exit code, or 128 + signal.
int waitRender(int pid);

class Scratch {
public:
    Scratch();
    ~Scratch();
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // The names of the files in the folder, hidden ones included.
    std::set<std::string> files() const;

private:
    std::filesystem::path dir;
};

// Mono or multi-channel float WAV files.
void writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);
std::vector<float> readWav(const std::string& path, int* channels = nullptr, int* sampleRate = nullptr,
                           int* format = nullptr);

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

// A test signal: a sine sweep and noise from a fixed seed.
std::vector<float> testSignal(std::size_t frames, int sampleRate, std::uint64_t seed);

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    static_assert(sizeof u == sizeof f);
    __builtin_memcpy(&u, &f, sizeof u);
    return u;
}
