/*
 * Times a job from construction and redraws one line on standard error, which finish wipes; update
 * can be called after every block because it drops calls that come too soon.
 */
#include "tools/progress.h"

#include <cstdio>

namespace render {

Progress::Progress(bool on, std::int64_t t)
    : enabled(on), total(t), start(std::chrono::steady_clock::now()), last(start) {}

double Progress::elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Progress::update(std::int64_t done) {
    if (!enabled) return;
    auto now = std::chrono::steady_clock::now();
    // After the first second, at most ten redraws a second.
    if (now - start < std::chrono::seconds(1) || now - last < std::chrono::milliseconds(100)) return;
    last = now;
    drawn = true;
    if (total > 0) {
        // An automatic tail runs past total, so the bar is held at 100 %. With 30 of 120 frames
        // done it shows 10 of 40 marks and 25 %.
        std::int64_t shown = done < total ? done : total;
        int width = 40, filled = static_cast<int>(width * shown / total);
        char bar[41];
        for (int i = 0; i < width; ++i) bar[i] = i < filled ? '#' : '.';
        bar[width] = '\0';
        std::fprintf(stderr, "\r[%s] %3d%%", bar, static_cast<int>(100 * shown / total));
    } else {
        std::fprintf(stderr, "\r%lld frames", static_cast<long long>(done));
    }
    std::fflush(stderr);
}

void Progress::finish() {
    if (drawn) std::fprintf(stderr, "\r%60s\r", "");
    drawn = false;
}

}  // namespace render
