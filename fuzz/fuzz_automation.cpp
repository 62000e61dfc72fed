// The renderer's automation argument (NAME=t:v,t:v,...) and its strict
// number reader over any text. What is accepted keeps the promises the
// renderer builds on: at least one point, times finite, at or above 0 and
// strictly increasing, values finite; refusals say why.
#include <cmath>
#include <string>

#include "fuzz/fuzz_objects.h"
#include "tools/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    double number = 12345.0;
    if (render::parseNumber(text, number)) fuzz::check(std::isfinite(number), "an accepted number is finite");
    else fuzz::check(number == 12345.0, "a refused number writes nothing");

    render::Automation a;
    std::string error;
    if (!render::parseAutomation(text, a, error)) {
        fuzz::check(!error.empty(), "a refused automation says why");
        return 0;
    }
    fuzz::check(!a.name.empty() && !a.points.empty(), "an accepted automation has a name and a point");
    double lo = a.points[0].value, hi = lo;
    for (std::size_t k = 0; k < a.points.size(); ++k) {
        const render::AutomationPoint& p = a.points[k];
        fuzz::check(std::isfinite(p.time) && p.time >= 0.0 && std::isfinite(p.value), "points are finite");
        fuzz::check(k == 0 || p.time > a.points[k - 1].time, "times increase strictly");
        lo = std::fmin(lo, p.value);
        hi = std::fmax(hi, p.value);
    }
    // Between and beyond the points the value stays within the points'
    // values (give or take rounding). Values more than the largest double
    // apart overflow the interpolation to an infinity, which the renderer
    // hands on as a plain value (the module limits it, or skips the NaN it
    // maps to for Rate): a known flaw of the renderer, not checked here.
    if (!std::isfinite(hi - lo)) return 0;
    const double slack = 1e-9 * (std::fabs(lo) + std::fabs(hi));
    auto within = [&](double v) { return std::isfinite(v) && v >= lo - slack && v <= hi + slack; };
    const double probes[] = {-1.0,
                             0.0,
                             a.points.front().time,
                             a.points.back().time,
                             a.points.back().time + 1.0,
                             (a.points.front().time + a.points.back().time) * 0.5};
    for (double t : probes) {
        const double v = a.valueAt(t);
        fuzz::check(within(v), "valueAt stays within the points' values");
    }
    for (std::size_t k = 1; k < a.points.size(); ++k) {
        const double t = a.points[k - 1].time + (a.points[k].time - a.points[k - 1].time) * 0.5;
        const double v = a.valueAt(t);
        fuzz::check(within(v), "valueAt between two points stays within the points' values");
    }
    return 0;
}
