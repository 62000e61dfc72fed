// DllMain as the real loader calls it: a test copy of the module that also
// exports views of its count and directories, loaded with LoadLibraryA.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

template <class Fn>
Fn exported(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Probe {
    HMODULE handle = nullptr;
    std::int32_t (*refs)() = nullptr;
    const char* (*bindir)() = nullptr;
    const char* (*datadir)() = nullptr;

    explicit Probe(const std::string& bundle) {
        handle = LoadLibraryA(backslashed(bundle + "/Contents/x86_64-win/probe.vst3").c_str());
        if (handle == nullptr) return;
        refs = exported<std::int32_t (*)()>(handle, "probeRefs");
        bindir = exported<const char* (*)()>(handle, "probeBindir");
        datadir = exported<const char* (*)()>(handle, "probeDatadir");
    }
    ~Probe() {
        if (handle != nullptr) FreeLibrary(handle);
    }
    bool ok() const { return handle != nullptr && refs && bindir && datadir; }
};

// The directories a module in this bundle must report. Wine shows the
// Unix root as drive Z:.
std::string windowsPath(const std::string& unixPath) { return "Z:" + backslashed(unixPath); }

TEST(WindowsLoader, ProcessAttachEntersOnceWithTheBundlesDirectories) {
    Probe p(SWEEPCOMB_PROBE_BUNDLE);
    ASSERT_TRUE(p.ok()) << "cannot load the probe, error " << GetLastError();
    EXPECT_EQ(p.refs(), 1);
    EXPECT_EQ(std::string(p.bindir()), windowsPath(SWEEPCOMB_PROBE_BUNDLE "/Contents/x86_64-win"));
    EXPECT_EQ(std::string(p.datadir()), windowsPath(SWEEPCOMB_PROBE_BUNDLE "/Contents/Resources"));
}

TEST(WindowsLoader, ThreadNotificationsFromRealThreadsChangeNothing) {
    Probe p(SWEEPCOMB_PROBE_BUNDLE);
    ASSERT_TRUE(p.ok());
    const char* bin = p.bindir();
    // Each thread start and end reaches DllMain as thread attach and detach.
    for (int i = 0; i < 4; ++i) std::thread([] {}).join();
    EXPECT_EQ(p.refs(), 1);
    EXPECT_EQ(p.bindir(), bin);
}

TEST(WindowsLoader, SecondLoadSharesTheModuleAndUnloadingForgetsIt) {
    std::string bin;
    {
        Probe first(SWEEPCOMB_PROBE_BUNDLE);
        ASSERT_TRUE(first.ok());
        Probe second(SWEEPCOMB_PROBE_BUNDLE);
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second.handle, first.handle);
        EXPECT_EQ(first.refs(), 1) << "a second LoadLibrary of a loaded module runs no attach";
        bin = first.bindir();
    }
    EXPECT_EQ(GetModuleHandleA("probe.vst3"), nullptr) << "still loaded after the last FreeLibrary";
    // Unloaded and loaded again: a fresh module, entered anew.
    Probe again(SWEEPCOMB_PROBE_BUNDLE);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.refs(), 1);
    EXPECT_EQ(std::string(again.bindir()), bin);
}

// Unlike on Linux and macOS, the path is not made canonical: a module
// reached through a link reports the link's path.
TEST(WindowsLoader, ReportsThePathItWasLoadedBy) {
    Probe p(SWEEPCOMB_PROBE_LINK);
    ASSERT_TRUE(p.ok()) << "cannot load the probe through the link, error " << GetLastError();
    EXPECT_EQ(std::string(p.bindir()), windowsPath(SWEEPCOMB_PROBE_LINK "/Contents/x86_64-win"));
    EXPECT_EQ(std::string(p.datadir()), windowsPath(SWEEPCOMB_PROBE_LINK "/Contents/Resources"));
}

}  // namespace
