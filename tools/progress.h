// A progress bar on standard error, drawn only on a terminal and only once
// the job has run for a second; and the clock for the summary.
#pragma once

#include <chrono>
#include <cstdint>

namespace render {

class Progress {
public:
    // total: expected frames, or -1 when unknown (then a frame count shows).
    Progress(bool enabled, std::int64_t total);
    void update(std::int64_t done);
    void finish();  // clears the bar
    double elapsed() const;

private:
    bool enabled;
    bool drawn = false;
    std::int64_t total;
    std::chrono::steady_clock::time_point start, last;
};

}  // namespace render
