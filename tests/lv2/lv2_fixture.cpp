/*
 * Builds the shared lilv world on first use and wraps one plug-in instance for the tests.
 * World::get() makes a scratch folder, links the bundle into it, sets LV2_PATH and only then
 * loads, so lilv's search meets the link. Lv2 takes its plug-in from that world; a test connects
 * ports, activates and runs, and the destructor deactivates first if still active.
 */
#include "lv2_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "data/descriptions.h"

using namespace vst3;

namespace lv2test {

std::string capturedStderr(const std::function<void()>& f) {
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    // Works on the descriptor, not the stream, so output from C libraries is caught as well; the
    // duplicate brings the original back.
    const int saved = dup(2);
    dup2(fileno(file), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(file);
    std::string text;
    for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
    std::fclose(file);
    return text;
}

namespace {
void removeLink() {
    const World& w = World::get();
    // Innermost first, since a folder goes only when empty; this deletes the link, not the bundle
    // behind it.
    std::remove((w.lv2Path + "/sweepcomb.lv2").c_str());
    std::remove(w.lv2Path.c_str());
    std::remove(w.dir.c_str());
}
}  // namespace

World& World::get() {
    static World w = [] {
        World made;
        char tmpl[] = "/tmp/sweepcomb-lv2-XXXXXX";
        made.dir = mkdtemp(tmpl);
        made.lv2Path = made.dir + "/lv2";
        if (mkdir(made.lv2Path.c_str(), 0700) != 0 ||
            symlink(SWEEPCOMB_LV2_BUNDLE, (made.lv2Path + "/sweepcomb.lv2").c_str()) != 0) {
            std::abort();
        }
        setenv("LV2_PATH", (made.lv2Path + ":/usr/lib/lv2").c_str(), 1);
        made.world = lilv_world_new();
        made.loadErrors = capturedStderr([&] { lilv_world_load_all(made.world); });
        LilvNode* u = made.uri(dataLv2PluginUri);
        made.plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(made.world), u);
        lilv_node_free(u);
        return made;
    }();
    // Registered after w is built, so the handler runs before w's destructor and can still read
    // its paths.
    static const int cleanup = std::atexit(removeLink);
    (void)cleanup;
    return w;
}

// ---------------------------------------------------------------- LV2

Lv2::Lv2(double rate) {
    for (std::size_t k = 0; k < parameterCount; ++k) controls[k] = static_cast<float>(parameterInData[k].defaultValue);
    instance = lilv_plugin_instantiate(World::get().plugin, rate, nullptr);
}

Lv2::~Lv2() {
    if (instance == nullptr) return;
    if (active) lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

void Lv2::connectControls() {
    for (std::uint32_t k = 0; k < parameterCount; ++k) connect(k, &controls[k]);
}

void Lv2::activate() {
    lilv_instance_activate(instance);
    active = true;
}

void Lv2::deactivate() {
    lilv_instance_deactivate(instance);
    active = false;
}

}  // namespace lv2test
