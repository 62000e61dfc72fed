// Linked into every Windows program that tests/windows/wine-run.sh runs:
// before main, it creates the file that SWEEPCOMB_STARTED_MARK names, so the
// runner can tell a program that Wine never started (no mark: retried once)
// from one that ran and failed (judged by its own result, never retried).
#include <cstdio>
#include <cstdlib>

namespace {

const bool startedMarked = [] {
    const char* path = std::getenv("SWEEPCOMB_STARTED_MARK");
    if (path == nullptr) return false;
    std::FILE* f = std::fopen(path, "w");
    if (f != nullptr) std::fclose(f);
    return f != nullptr;
}();

}  // namespace
