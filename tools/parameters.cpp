/*
 * Describes the plug-in's parameters, turns the command line's plain values into normalized ones
 * and prints the parameter table. The list from describeParameters feeds the other functions:
 * names are looked up in it, and its ids address the controller. resolveSettings takes settings
 * first and automations second, so that it can refuse a parameter that has both. It also writes
 * accepted values to the controller, so printParameters shows them only when called afterwards.
 */
#include "tools/parameters.h"

#include <cmath>

#include "tools/exit_codes.h"

namespace render {

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// %g keeps six significant digits and drops trailing zeros: 20.0 prints as 20.
std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The plain range as the controller maps the ends of [0, 1].
std::string range(host::Controller& c, const ParamEntry& p) {
    return number(c.normalizedToPlain(p.id, 0.0)) + " to " + number(c.normalizedToPlain(p.id, 1.0)) +
           (p.units.empty() ? "" : " " + p.units);
}

// Whether a plain value lies in the parameter's range: its normalized value
// is in [0, 1] (NaN and infinities fail).
bool inRange(host::Controller& c, const ParamEntry& p, double plain, double& normalized) {
    // Relies on a controller that does not clamp: one that forced its result into [0, 1] would
    // make out-of-range values pass. normalized is written even when the test fails.
    normalized = c.plainToNormalized(p.id, plain);
    return normalized >= 0.0 && normalized <= 1.0;
}

// text and spaces after it to fill `width` columns, counting characters
// rather than bytes: a unit such as the degree sign takes two bytes.
std::string padded(const std::string& text, std::size_t width) {
    std::size_t columns = 0;
    // UTF-8 continuation bytes start with the bits 10 and are not counted. The degree sign is C2
    // B0: C2 counts, B0 masks to 80 and does not, so at width 6 it gets five spaces.
    for (char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return text + std::string(columns < width ? width - columns : 0, ' ');
}

}  // namespace

std::vector<ParamEntry> describeParameters(host::Controller& controller) {
    std::vector<ParamEntry> out;
    std::int32_t n = controller.parameterCount();
    // The limit of 1024 bounds the work if a plug-in reports a huge count. Parameters whose
    // description fails are skipped, so a position in the result need not be the controller's
    // index; use the id.
    for (std::int32_t i = 0; i < n && i < 1024; ++i) {
        vst3::ParameterInfo info{};
        if (!controller.parameterInfo(i, info)) continue;
        out.push_back({info.id, host::utf8(info.title, 128), host::utf8(info.shortTitle, 128),
                       host::utf8(info.units, 128), info.defaultNormalizedValue});
    }
    return out;
}

// The first match in list order wins. The pointer refers into params and lasts only while that
// vector is unchanged.
const ParamEntry* findParameter(const std::vector<ParamEntry>& params, const std::string& name) {
    std::string n = lower(name);
    for (const ParamEntry& p : params)
        if (lower(p.title) == n || (!p.shortTitle.empty() && lower(p.shortTitle) == n)) return &p;
    return nullptr;
}

// Stops at the first error; what was resolved before it stays in changes, tracks and the
// controller.
bool resolveSettings(host::Controller& controller, const std::vector<ParamEntry>& params, const Options& options,
                     std::vector<host::ParamChange>& changes, std::vector<AutomationTrack>& tracks, std::string& error,
                     int& code) {
    auto known = [&] {
        std::string s;
        for (const ParamEntry& p : params) s += (s.empty() ? "" : ", ") + p.title;
        return s;
    };
    // Holds the ids set by the command line's settings. changes cannot serve for the test against
    // automations, since the caller may pass it in with entries already.
    std::vector<vst3::ParamID> set;
    for (const ParamSetting& s : options.params) {
        const ParamEntry* p = findParameter(params, s.name);
        if (p == nullptr) {
            error = s.option + ": the plug-in has no parameter \"" + s.name + "\" (it has " + known() + ")";
            code = exitUnknownParam;
            return false;
        }
        double normalized = 0;
        if (!inRange(controller, *p, s.value, normalized)) {
            error =
                s.option + ": " + number(s.value) + " is outside " + p->title + "'s range, " + range(controller, *p);
            code = exitUsage;
            return false;
        }
        // A later setting of the same parameter wins, as on most command lines.
        bool replaced = false;
        // Overwriting in place keeps one change per parameter: --rate 1 --rate 2 leaves a single
        // entry with the second value.
        for (host::ParamChange& c : changes)
            if (c.id == p->id) c.normalized = normalized, replaced = true;
        if (!replaced) changes.push_back({p->id, normalized});
        set.push_back(p->id);
        controller.setNormalized(p->id, normalized);
    }
    for (const Automation& a : options.automations) {
        const ParamEntry* p = findParameter(params, a.name);
        if (p == nullptr) {
            error = "--automate: the plug-in has no parameter \"" + a.name + "\" (it has " + known() + ")";
            code = exitUnknownParam;
            return false;
        }
        for (const AutomationPoint& pt : a.points) {
            double normalized = 0;
            if (!inRange(controller, *p, pt.value, normalized)) {
                error = "--automate " + a.name + ": value " + number(pt.value) + " at " + number(pt.time) +
                        " s is outside " + p->title + "'s range, " + range(controller, *p);
                code = exitAutomation;
                return false;
            }
        }
        // Compares ids, so a title in one option and the short title in another still collide.
        for (vst3::ParamID id : set)
            if (id == p->id) {
                error = p->title + " is both set and automated; give one of them";
                code = exitUsage;
                return false;
            }
        for (const AutomationTrack& t : tracks)
            if (t.id == p->id) {
                error = p->title + " is automated twice; give all its points in one --automate";
                code = exitAutomation;
                return false;
            }
        tracks.push_back({p->id, a});
        // The controller holds one value per parameter, so an automated one shows its value at
        // time 0.
        controller.setNormalized(p->id, controller.plainToNormalized(p->id, a.valueAt(0.0)));
    }
    return true;
}

void printParameters(std::FILE* out, host::Controller& controller, const std::vector<ParamEntry>& params) {
    // The widths 10, 6, 22 and 8 must match those given to padded below; 0x and eight digits fill
    // the 10 of the ID column. The rows use padded because printf's widths count bytes.
    std::fprintf(out, "%-10s  %-10s  %-6s  %-22s  %-8s  %s\n", "ID", "Title", "Units", "Range", "Default", "Current");
    for (const ParamEntry& p : params) {
        std::string def = controller.text(p.id, p.defaultNormalized);
        std::string cur = controller.text(p.id, controller.normalized(p.id));
        std::fprintf(out, "0x%08x  %s  %s  %s  %s  %s\n", static_cast<unsigned>(p.id), padded(p.title, 10).c_str(),
                     padded(p.units, 6).c_str(), padded(range(controller, p), 22).c_str(), padded(def, 8).c_str(),
                     cur.c_str());
    }
}

}  // namespace render
