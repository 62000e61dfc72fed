/*
 * Turns command-line text into automation curves and evaluates them at a given time. Both parsers
 * read a comma-separated list through parseNumber into a local Automation, and assign it to the
 * caller's only when the whole text is valid. They also enforce strictly increasing times, which
 * valueAt relies on for its search and its division.
 */
#include "tools/automation.h"

#include <charconv>
#include <cmath>

namespace render {

// out is left as it was on failure. Comparing end with last refuses trailing text such as "1.5s",
// and isfinite refuses "inf" and "nan", which from_chars accepts.
bool parseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;  // from_chars takes no '+'
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

double Automation::valueAt(double t) const {
    if (points.empty()) return 0;
    if (t <= points.front().time) return points.front().value;
    if (t >= points.back().time) return points.back().value;
    // The two returns above leave t strictly between the first and last times, so the search stops
    // inside the list.
    std::size_t k = 1;
    while (points[k].time < t) ++k;
    // A step takes effect exactly at its own time; before that the previous value holds.
    if (steps) return points[k].time == t ? points[k].value : points[k - 1].value;
    const AutomationPoint& a = points[k - 1];
    const AutomationPoint& b = points[k];
    // With points 1:10 and 3:20, t = 2.5 gives 10 + 10 * (1.5 / 2) = 17.5.
    return a.value + (b.value - a.value) * ((t - a.time) / (b.time - a.time));
}

bool parseAutomation(const std::string& text, Automation& out, std::string& error) {
    std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "expected NAME=TIME:VALUE,TIME:VALUE...";
        return false;
    }
    Automation a;
    a.name = text.substr(0, eq);
    std::string rest = text.substr(eq + 1);
    if (rest.empty()) {
        error = "no points after '='";
        return false;
    }
    std::size_t start = 0;
    // A trailing comma leaves start equal to the size, so the loop runs once more and refuses the
    // empty item instead of ignoring it.
    while (start <= rest.size()) {
        std::size_t comma = rest.find(',', start);
        std::string item = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::size_t colon = item.find(':');
        AutomationPoint p{};
        if (colon == std::string::npos || !parseNumber(item.substr(0, colon), p.time) ||
            !parseNumber(item.substr(colon + 1), p.value)) {
            error =
                "point " + std::to_string(a.points.size() + 1) + " \"" + item + "\" is not TIME:VALUE with two numbers";
            return false;
        }
        if (p.time < 0) {
            error = "point " + std::to_string(a.points.size() + 1) + ": time " + item.substr(0, colon) + " is negative";
            return false;
        }
        if (!a.points.empty() && p.time <= a.points.back().time) {
            error = "point " + std::to_string(a.points.size() + 1) + ": times must increase";
            return false;
        }
        a.points.push_back(p);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    out = std::move(a);
    return true;
}

// "1,3" becomes the points 0:0, 1:1 and 3:0, while "0,2" becomes 0:1 and 2:0. Empty text is
// refused, as its one item is not a number.
bool parseSwitchTimes(const std::string& text, const std::string& name, Automation& out, std::string& error) {
    Automation a;
    a.name = name;
    a.steps = true;
    std::size_t start = 0;
    for (bool on = true;; on = !on) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        double t = 0;
        if (!parseNumber(item, t) || t < 0) {
            error = "\"" + item + "\" is not a time in seconds, 0 or more";
            return false;
        }
        if (!a.points.empty() && t <= a.points.back().time) {
            error = "times must increase";
            return false;
        }
        // valueAt holds the first value for earlier times too, so without this point the switch
        // would be on from the very start.
        if (a.points.empty() && t > 0) a.points.push_back({0.0, 0.0});
        a.points.push_back({t, on ? 1.0 : 0.0});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    out = std::move(a);
    return true;
}

}  // namespace render
