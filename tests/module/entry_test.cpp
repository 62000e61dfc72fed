// Module entry and exit as a host drives them, through the exports only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/module_loader.h"

namespace fs = std::filesystem;

namespace {

// Drives a module's entry and exit by hand and checks the reference count and directory strings
// after each step. Probe loads a bundle without entering it and resolves three exported readers,
// so a test can look at the state before the first entry and after the last exit. That state
// belongs to the loaded module, not to Probe, and it goes away when Probe is destroyed and the
// module unloads.
struct Probe {
    std::unique_ptr<host::Module> module;
    std::int32_t (*refs)() = nullptr;
    const char* (*bindir)() = nullptr;
    const char* (*datadir)() = nullptr;

    explicit Probe(const std::string& bundle) {
        std::string error;
        module = host::Module::load(bundle, error, /*enter=*/false);
        EXPECT_TRUE(module) << error;
        // EXPECT_TRUE does not leave the constructor, so this return keeps the lookups off a null
        // module. The three readers then stay null, which is why each test asserts p.module before
        // calling them.
        if (!module) return;
        refs = reinterpret_cast<std::int32_t (*)()>(module->symbol("probeRefs"));
        bindir = reinterpret_cast<const char* (*)()>(module->symbol("probeBindir"));
        datadir = reinterpret_cast<const char* (*)()>(module->symbol("probeDatadir"));
    }
    // Building a std::string from a null pointer is undefined, so an absent directory becomes text
    // that fails the comparison instead.
    std::string bin() const { return bindir() ? bindir() : "(null)"; }
    std::string data() const { return datadir() ? datadir() : "(null)"; }
};

// Resolves symlinks and throws if the path does not exist.
std::string canonical(const std::string& p) { return fs::canonical(p).string(); }

}  // namespace

TEST(ModuleEntry, DirectoriesAreComputedOnceAndFreedByTheLastExit) {
    Probe p(SWEEPCOMB_PROBE_BUNDLE);
    ASSERT_TRUE(p.module);
    const std::string contents = canonical(SWEEPCOMB_PROBE_BUNDLE) + "/Contents";

    EXPECT_EQ(p.refs(), 0);
    EXPECT_EQ(p.bindir(), nullptr);
    ASSERT_TRUE(p.module->entry(nullptr));
    EXPECT_EQ(p.bin(), contents + "/" SWEEPCOMB_ARCH_FOLDER);
    EXPECT_EQ(p.data(), contents + "/Resources");
    // Keeps the address, because directories computed again would have the same text.
    const char* first = p.bindir();

    ASSERT_TRUE(p.module->entry(nullptr));
    EXPECT_EQ(p.refs(), 2);
    EXPECT_EQ(p.bindir(), first) << "a second entry must not compute the directories again";

    EXPECT_TRUE(p.module->exit()) << "the first of two exits keeps the directories";
    EXPECT_EQ(p.bindir(), first);
    // The count goes 2, 1, 0 here, and the exit that reaches zero is the one that returns false.
    EXPECT_FALSE(p.module->exit()) << "the last exit returns false";
    EXPECT_EQ(p.refs(), 0);
    EXPECT_EQ(p.bindir(), nullptr);
    EXPECT_EQ(p.datadir(), nullptr);

    // Entered again after a full exit: computed afresh.
    ASSERT_TRUE(p.module->entry(nullptr));
    EXPECT_EQ(p.bin(), contents + "/" SWEEPCOMB_ARCH_FOLDER);
    EXPECT_FALSE(p.module->exit());
}

// The count runs 0, -1, 0, 1, and the directories appear only at the step from 0 to 1.
TEST(ModuleEntry, UnbalancedExitOnlyLowersTheCount) {
    Probe p(SWEEPCOMB_PROBE_BUNDLE);
    ASSERT_TRUE(p.module);
    EXPECT_TRUE(p.module->exit()) << "an exit without entry frees nothing and returns true";
    EXPECT_EQ(p.refs(), -1);
    EXPECT_TRUE(p.module->entry(nullptr));
    EXPECT_EQ(p.refs(), 0);
    EXPECT_EQ(p.bindir(), nullptr) << "that entry only brings the count back to zero";
    EXPECT_TRUE(p.module->entry(nullptr));
    EXPECT_EQ(p.refs(), 1);
    EXPECT_NE(p.bindir(), nullptr);
    EXPECT_FALSE(p.module->exit());
}

TEST(ModuleEntry, SymlinkedBundleReportsTheTargetsDirectories) {
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("sweepcomb-link-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path link = dir / "linked.vst3";
    fs::create_directory_symlink(canonical(SWEEPCOMB_PROBE_BUNDLE), link);
    {
        // The loader looks for Contents/<arch>-linux/linked.so; point it at the binary itself.
        Probe p((link / "Contents" / SWEEPCOMB_ARCH_FOLDER / "probe.so").string());
        ASSERT_TRUE(p.module);
        ASSERT_TRUE(p.module->entry(nullptr));
        // Expected paths start from the real bundle, so a module reporting the link's own path
        // would fail.
        const std::string contents = canonical(SWEEPCOMB_PROBE_BUNDLE) + "/Contents";
        EXPECT_EQ(p.bin(), contents + "/" SWEEPCOMB_ARCH_FOLDER);
        EXPECT_EQ(p.data(), contents + "/Resources");
        EXPECT_FALSE(p.module->exit());
    }
    // Runs after Probe has gone out of scope. remove_all deletes the link itself and does not
    // follow it, so the probe bundle survives.
    fs::remove_all(dir);
}

TEST(ModuleEntry, FactoryIsTheSamePointerBeforeBetweenAndAfterEntries) {
    for (const char* bundle : {SWEEPCOMB_BUNDLE, SWEEPCOMB_PROBE_BUNDLE}) {
        SCOPED_TRACE(bundle);
        std::string error;
        auto m = host::Module::load(bundle, error, /*enter=*/false);
        ASSERT_TRUE(m) << error;
        auto* before = m->getFactory();
        ASSERT_NE(before, nullptr);
        ASSERT_TRUE(m->entry(nullptr));
        EXPECT_EQ(m->getFactory(), before);
        EXPECT_FALSE(m->exit());
        EXPECT_EQ(m->getFactory(), before);
    }
}

TEST(ModuleEntry, ModuleUnloadsAndLoadsAgain) {
    // Built with -fno-gnu-unique: dlclose really unloads, so a new load
    // starts from a zero count.
    for (int round = 0; round < 2; ++round) {
        // Destroyed at the end of each round, which unloads the module before the next load.
        Probe p(SWEEPCOMB_PROBE_BUNDLE);
        ASSERT_TRUE(p.module);
        EXPECT_EQ(p.refs(), 0) << "round " << round;
        // Leave the count at -1 (an unbalanced exit holds nothing): the next
        // round must still start from zero.
        EXPECT_TRUE(p.module->exit());
    }
    std::string binary = host::bundleBinaryPath(SWEEPCOMB_PROBE_BUNDLE);
    // RTLD_NOLOAD never loads anything: it gives a handle only if the library is already resident,
    // so null proves the unload.
    EXPECT_EQ(dlopen(binary.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module stayed loaded";
}
