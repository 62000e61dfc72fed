/*
 * Renders many files into one folder, each in a process of its own. planBatch comes first: it
 * pairs every input with an output path and refuses the whole batch on a conflict, making the
 * folder only at the end. runBatch then forks up to the allowed number of renders, collects them
 * as they end, and reports their messages and failures. The index passed to renderFile refers to
 * the same list of files that planBatch filled.
 */
#include "tools/batch.h"

#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

#include "tools/exit_codes.h"
#include "tools/files.h"
#include "tools/formats.h"
#include "tools/messages.h"
#include "tools/render.h"
#include "tools/render_one.h"

namespace render {

namespace {

std::string baseOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The cores this process may run on (as nproc counts them).
std::size_t cores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    // The fallback is never below 1: with 0 jobs runBatch would start nothing and loop forever.
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<std::size_t>(n) : 1;
}

}  // namespace

// code is set ahead of the checks it belongs to, so it means something only when false is
// returned.
bool planBatch(const Options& o, std::vector<BatchFile>& files, std::string& error, int& code) {
    std::string dir = o.outputDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    struct stat st {};
    code = exitOutput;
    // A folder that is not there yet is made, once everything else is known
    // to be right, when the folder it goes into is there.
    bool make = false;
    std::string writable = dir;
    if (stat(dir.c_str(), &st) != 0) {
        const std::size_t slash = dir.find_last_of('/');
        // The parent of "out" is ".", of "/out" it is "/", and of "a/out" it is "a".
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
        // errno still belongs to the stat of dir, so it is tested before the second stat can
        // change it. Any reason other than a missing folder is refused.
        if (errno != ENOENT || stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = "--output-dir: " + dir + " does not exist, nor does the folder " + parent + " to make it in";
            return false;
        }
        make = true;
        writable = parent;
    } else if (!S_ISDIR(st.st_mode)) {
        error = "--output-dir: " + dir + " is not a folder";
        return false;
    }
    if (access(writable.c_str(), W_OK) != 0) {
        error = "--output-dir: folder " + writable + " is not writable";
        return false;
    }
    std::string ext = ".wav";
    if (!o.format.empty() && o.format != "input") {
        int format = 0;
        code = exitUsage;
        if (!formatByName(o.format, 0, format, error)) return false;
        ext = extensionOf(format);
    }

    // Keyed by device and inode, so that an input is recognised under another spelling of its path
    // or through a link. Inputs that cannot be found are left out here.
    std::map<std::pair<dev_t, ino_t>, std::string> inputs;
    for (const std::string& in : o.inputs)
        if (stat(in.c_str(), &st) == 0) inputs[{st.st_dev, st.st_ino}] = in;
    std::map<std::string, std::string> outputs;  // output -> input
    std::vector<std::string> paths;
    files.clear();
    for (const std::string& in : o.inputs) {
        const std::string name = baseOf(in), inExt = extensionOfPath(name);
        // With ".flac" as its extension, "music/song.flac" goes to "out/song.wav" by default and
        // to "out/song.flac" when the input's format is kept. The root folder is written as an
        // empty prefix to avoid a double slash.
        const std::string out = (dir == "/" ? "" : dir) + "/" + name.substr(0, name.size() - inExt.size()) +
                                (o.format == "input" ? inExt : ext);
        auto [at, added] = outputs.emplace(out, in);
        // Inputs from different folders, or differing only in extension, can meet here: a/x.flac
        // and b/x.flac both become x.wav.
        if (!added) {
            code = exitUsage;
            error = "--output-dir: " + at->second + " and " + in + " would both be written to " + out;
            return false;
        }
        // An output that exists may be one of the inputs, for instance when the output folder is
        // also the input folder. This is refused whatever the overwrite option says.
        if (stat(out.c_str(), &st) == 0) {
            auto same = inputs.find({st.st_dev, st.st_ino});
            if (same != inputs.end()) {
                code = exitOutput;
                error = "cannot write " + out + ": it is the input file " + same->second + ", which would be lost";
                return false;
            }
        }
        files.push_back({in, out});
        paths.push_back(out);
    }
    // Every output is checked before the first render: a batch is refused
    // whole rather than stopped half way.
    if (!checkReplace(paths, o.overwrite, error, code)) return false;
    if (make) {
        // EEXIST is accepted because the folder may have appeared since the check above.
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
            code = exitOutput;
            error = "--output-dir: cannot make " + dir + ": " + std::strerror(errno);
            return false;
        }
        if (!o.quiet) note("made the folder " + dir);
    }
    return true;
}

namespace {

// What a render said on its standard error, kept until it ends and then
// shown under the count of files finished, so that renders running side by
// side never mix their lines.
// "[3/10] "
std::string countText(std::size_t finished, std::size_t total) {
    std::string s = "[";
    s += std::to_string(finished);
    s += '/';
    s += std::to_string(total);
    s += "] ";
    return s;
}

// Closes the log, which the caller must not use afterwards. A null log means that the render wrote
// straight to our standard error, so there is nothing left to show.
void showMessages(std::FILE* log, std::size_t finished, std::size_t total) {
    if (log == nullptr) return;
    std::fflush(log);
    // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
    // would otherwise begin at the end.
    std::rewind(log);
    const std::string count = countText(finished, total);
    const std::string ours = "sweepcomb-render: ";
    char line[4096];
    while (std::fgets(line, sizeof line, log) != nullptr) {
        std::string text = line;
        // The count goes behind the program's own prefix, as in "sweepcomb-render: [3/10] ...",
        // and in front of other lines.
        if (text.rfind(ours, 0) == 0) text.insert(ours.size(), count);
        else text.insert(0, count);
        std::fputs(text.c_str(), stderr);
    }
    std::fclose(log);
}

}  // namespace

// The parent only starts, waits and reports; renderFile runs in the child, and its return value
// becomes the child's exit code. A failed file does not stop the others, but an interrupt stops
// new ones from starting.
int runBatch(const Options& o, const std::vector<BatchFile>& files, const std::function<int(std::size_t)>& renderFile) {
    const std::size_t jobs = o.jobs > 0 ? static_cast<std::size_t>(o.jobs) : cores();
    struct Running {
        pid_t pid;
        std::size_t index;
        std::FILE* log;  // the render's standard error, or null when it writes to ours
    };
    std::vector<Running> running;
    std::vector<std::pair<std::size_t, int>> failures;
    std::size_t next = 0, written = 0, finished = 0;
    bool forwarded = false;
    std::fflush(nullptr);  // nothing buffered may be written twice

    while (next < files.size() || !running.empty()) {
        if (renderStop != 0 && !forwarded) {
            // Passed on once. No render starts after renderStop is set, so this reaches all that
            // are still running.
            for (const Running& r : running) kill(r.pid, SIGTERM);
            forwarded = true;
        }
        while (renderStop == 0 && next < files.size() && running.size() < jobs) {
            std::FILE* log = std::tmpfile();
            pid_t pid = fork();
            if (pid == 0) {
                if (log != nullptr) dup2(fileno(log), STDERR_FILENO);
                int code = renderFile(next);
                std::fflush(nullptr);
                // _exit skips the exit handlers and static destructors copied from the parent, and
                // flushes no streams, hence the fflush before it.
                _exit(code);
            }
            if (pid < 0) {
                if (log != nullptr) std::fclose(log);
                note("cannot start a process for " + files[next].input);
                // A failed fork counts as a failure of this file alone, and the loop goes on to
                // the next.
                failures.push_back({next, exitProcessing});
            } else {
                running.push_back({pid, next, log});
            }
            ++next;
        }
        // Gives up the files not yet started, so that the outer loop ends once the running ones
        // have been collected.
        if (renderStop != 0) next = files.size();
        if (running.empty()) continue;

        int status = 0;
        // Polling instead of blocking brings the loop back to its renderStop test about every 5
        // ms, even while no render ends.
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid == 0 || (pid < 0 && errno == EINTR)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (pid < 0) break;  // no children left to wait for
        for (std::size_t i = 0; i < running.size(); ++i) {
            if (running[i].pid != pid) continue;
            const BatchFile& f = files[running[i].index];
            // A signal is mapped as shells do it: a render killed by signal 9 gets 128 + 9 = 137.
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            showMessages(running[i].log, ++finished, files.size());
            if (WIFSIGNALED(status)) {
                // It had no chance to remove its temporary file.
                unlink(tempPathFor(f.output, pid).c_str());
                note(countText(finished, files.size()) + f.input + ": the render was killed by signal " +
                     std::to_string(WTERMSIG(status)));
            }
            if (code == exitOk) ++written;
            else failures.push_back({running[i].index, code});
            // The erase shifts the later entries, so the search stops here; one waitpid result
            // matches one entry.
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }

    // An interrupt takes precedence over failures. Renders that still finished after the signal
    // are included in written.
    if (renderStop != 0) {
        note("interrupted; " + std::to_string(written) + " of " + std::to_string(files.size()) +
             " files were written, no other file");
        return exitInterrupted;
    }
    // Failures are listed in the order they were noticed, which with several jobs can differ from
    // the order of the inputs.
    if (!failures.empty()) {
        note(std::to_string(failures.size()) + " of " + std::to_string(files.size()) + " files failed:");
        for (const auto& [index, code] : failures)
            std::fprintf(stderr, "  %s (exit %d, %s)\n", files[index].input.c_str(), code, exitCodeMeaning(code));
        return exitBatch;
    }
    if (!o.quiet) note(std::to_string(files.size()) + " files rendered into " + o.outputDir);
    return exitOk;
}

}  // namespace render
