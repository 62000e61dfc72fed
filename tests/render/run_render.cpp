/*
 * Runs the renderer and other programs as child processes for the tests, and makes and reads the
 * files they work on. The calls that wait for a result go through runWith, which starts the child,
 * waits for it and then collects its exit code and what it wrote to two temporary files.
 * startRender instead returns a process ID at once, to be handed to waitRender later. The
 * temporary files are named after the test process, so such runs must follow one another within
 * it.
 */
#include "run_render.h"

#include <fcntl.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace {

// Starts the program and returns its process ID without waiting; the caller must pass that to
// waitRender. Throws if the program cannot be started.
int spawn(const std::string& program, const std::vector<std::string>& args, const std::string& outPath,
          const std::string& errPath, const std::vector<std::string>& setEnv = {}) {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, so all must be complete before this loop and stay
    // unchanged until the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A child that reads standard input meets the end of file at once instead of waiting on the
    // terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The environment with NAME=VALUE of setEnv in place of the same names.
    std::vector<std::string> env = setEnv;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares up to and including the "=": for HOME=/x that is 5 characters, so an entry
        // HOMEDIR=/y stays. Each string in setEnv must therefore contain a "=".
        for (const std::string& s : setEnv)
            replaced = replaced || entry.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    // Freed before the check below, so the throw does not leak it.
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + all[0]);
    return pid;
}

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

// Waits again when a signal interrupts the wait. The process must be a child not yet waited for,
// since any error is retried. A child ended by signal 9 gives 128 + 9 = 137, as in a shell.
int waitRender(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static RunResult runWith(const std::vector<std::string>& env, const std::string& program,
                         const std::vector<std::string>& args) {
    std::string base = std::filesystem::temp_directory_path() / ("render-run-" + std::to_string(getpid()));
    RunResult r;
    // The files are complete only once the child has ended, so the wait comes before reading them.
    r.code = waitRender(spawn(program, args, base + ".out", base + ".err", env));
    r.out = slurp(base + ".out");
    r.err = slurp(base + ".err");
    std::filesystem::remove(base + ".out");
    std::filesystem::remove(base + ".err");
    return r;
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args) {
    return runWith({}, program, args);
}

RunResult runRender(const std::vector<std::string>& args) { return runProgram(SWEEPCOMB_RENDER, args); }

RunResult runRenderIn(const std::string& home, const std::vector<std::string>& args) {
    return runWith({"HOME=" + home}, SWEEPCOMB_RENDER, args);
}

// Commands name the renderer as $R, unquoted in the tests, so its path must hold no spaces. With
// pipefail a renderer that fails ahead of "| cat" still makes the whole command fail.
RunResult runShell(const std::string& command) {
    return runWith({std::string("R=") + SWEEPCOMB_RENDER}, "bash", {"-c", "set -o pipefail; " + command});
}

int startRender(const std::vector<std::string>& args) {
    return spawn(SWEEPCOMB_RENDER, args, "/dev/null", "/dev/null");
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // With <= an empty last entry is looked at too; at then becomes size + 1, which ends the loop.
    for (std::size_t at = 0; at <= dirs.size();) {
        std::size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

Scratch::Scratch() {
    // mkdtemp writes the final name over the X's, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "sweepcomb-render-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    dir = pattern;
}

Scratch::~Scratch() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which a destructor must not do; ec is
    // ignored.
    std::filesystem::remove_all(dir, ec);
}

std::set<std::string> Scratch::files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

void writeWav(const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    // Counts frames, not samples: 5 samples in 2 channels make 2 frames, and the odd one is
    // dropped.
    sf_writef_float(f, interleaved.data(),
                    static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels)));
    sf_close(f);
}

// Returns interleaved samples; libsndfile scales integer formats to full scale 1, so 16384 at 16
// bits reads as 0.5. Null pointers skip the details not wanted.
std::vector<float> readWav(const std::string& path, int* channels, int* sampleRate, int* format) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) throw std::runtime_error("cannot read " + path);
    std::vector<float> data(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, data.data(), info.frames);
    sf_close(f);
    if (channels) *channels = info.channels;
    if (sampleRate) *sampleRate = info.samplerate;
    if (format) *format = info.format;
    return data;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The same arguments give the same samples: a rising sine plus noise, at most 0.5 + 0.15 = 0.65 in
// size, so below full scale.
std::vector<float> testSignal(std::size_t frames, int sampleRate, std::uint64_t seed) {
    std::vector<float> x(frames);
    std::uint64_t s = seed * 2862933555777941757ull + 3037000493ull;
    for (std::size_t i = 0; i < frames; ++i) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        // The top 53 bits over 2^53 give 0 up to but not including 1, shifted here to centre on 0.
        double noise = static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5;
        double t = static_cast<double>(i) / sampleRate;
        // The phase (200 + 2000 t) t makes the frequency 200 + 4000 t: 200 Hz at the start, 2200
        // Hz after half a second.
        x[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * (200 + 2000 * t) * t) + 0.3 * noise);
    }
    return x;
}
