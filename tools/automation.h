// Parameter automation from the command line: NAME=t:v,t:v,... with times in
// seconds and values in the parameter's plain unit, linear between points
// and held before the first and after the last.
#pragma once

#include <string>
#include <vector>

namespace render {

struct AutomationPoint {
    double time;
    double value;
};

struct Automation {
    std::string name;                     // parameter title as typed; matched later
    std::vector<AutomationPoint> points;  // times strictly increasing
    bool steps = false;                   // each value held until the next point, not a ramp

    // The value at time t (seconds).
    double valueAt(double t) const;
};

// Parses NAME=t:v,t:v. At least one point; times finite, >= 0 and strictly
// increasing; values finite. On failure returns false and says why.
bool parseAutomation(const std::string& text, Automation& out, std::string& error);

// A switch from TIME,TIME,...: on at the first time, off at the next and
// so on, as steps (off before the first). Times finite, >= 0 and strictly
// increasing. On failure returns false and says why.
bool parseSwitchTimes(const std::string& text, const std::string& name, Automation& out, std::string& error);

// Strict number: the whole text, finite, in the C locale's decimal form.
bool parseNumber(const std::string& text, double& out);

}  // namespace render
