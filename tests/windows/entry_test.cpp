// The Windows entry layer: DllMain's reasons, the module count and the two
// directories, called in-process the way the loader calls them. The module
// that holds the entry code is this test program itself, so the directories
// are those of the program's own file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "plugin/module_entry.h"
#include "vst3/factory.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID);
extern "C" vst3::IPluginFactory3* GetPluginFactory();

namespace {

// The program's own path, read by its process handle with a buffer that
// holds any path: a second route to what the entry must find.
std::string programPath() {
    std::string path(32768, '\0');
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    return path;
}

std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('\\')); }

struct Directories {
    std::string bin, data;
};

Directories expectedDirectories() {
    std::string bin = parentOf(programPath());
    return {bin, parentOf(bin) + "\\Resources"};
}

class WindowsEntry : public ::testing::Test {
protected:
    void TearDown() override {
        // Leave the module not entered for the next test.
        while (moduleRefs() > 0) DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
        while (moduleRefs() < 0) DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    }
};

TEST_F(WindowsEntry, AttachFindsTheProgramsDirectoryAndResourcesBesideIt) {
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), 1);
    Directories want = expectedDirectories();
    ASSERT_NE(moduleBindir(), nullptr);
    ASSERT_NE(moduleDatadir(), nullptr);
    EXPECT_EQ(std::string(moduleBindir()), want.bin);
    EXPECT_EQ(std::string(moduleDatadir()), want.data);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), 0);
    EXPECT_EQ(moduleBindir(), nullptr);
    EXPECT_EQ(moduleDatadir(), nullptr);
}

TEST_F(WindowsEntry, ThreadNotificationsChangeNothing) {
    for (int entered = 0; entered <= 1; ++entered) {
        if (entered) {
            ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
        }
        const char* bin = moduleBindir();
        const char* data = moduleDatadir();
        for (DWORD reason : {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}}) {
            SCOPED_TRACE(testing::Message() << "entered " << entered << ", reason " << reason);
            EXPECT_EQ(DllMain(nullptr, reason, nullptr), TRUE);
            EXPECT_EQ(moduleRefs(), entered);
            EXPECT_EQ(moduleBindir(), bin);
            EXPECT_EQ(moduleDatadir(), data);
        }
    }
}

TEST_F(WindowsEntry, NestedEntriesShareTheFirstDirectoriesAndTheLastExitFreesThem) {
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    const char* bin = moduleBindir();
    const char* data = moduleDatadir();
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), 2);
    EXPECT_EQ(moduleBindir(), bin);
    EXPECT_EQ(moduleDatadir(), data);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), 1);
    EXPECT_EQ(moduleBindir(), bin);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), 0);
    EXPECT_EQ(moduleBindir(), nullptr);

    // Entered again after the full exit: the directories are worked out anew.
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    ASSERT_NE(moduleBindir(), nullptr);
    EXPECT_EQ(std::string(moduleBindir()), expectedDirectories().bin);
}

TEST_F(WindowsEntry, UnbalancedExitGoesBelowZeroAndTheNextEntryOnlyBalancesIt) {
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), -1);
    EXPECT_EQ(moduleBindir(), nullptr);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(moduleRefs(), 0);
    EXPECT_EQ(moduleBindir(), nullptr);
    EXPECT_EQ(moduleDatadir(), nullptr);
}

TEST_F(WindowsEntry, FactoryIsTheSamePointerWhetherEnteredOrNot) {
    vst3::IPluginFactory3* before = GetPluginFactory();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(GetPluginFactory(), before);
    DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
    EXPECT_EQ(GetPluginFactory(), before);
}

// Run from a copy of this program in a folder whose path is longer than
// MAX_PATH (several times over, so the buffer grows more than once). A read
// into a MAX_PATH buffer comes back cut short there; the entry must still
// find the real directories. Skipped where the program's path is short.
TEST_F(WindowsEntry, PathLongerThanMaxPathGivesTheFullDirectories) {
    std::string path = programPath();
    if (path.size() < MAX_PATH) GTEST_SKIP() << "run from a short path";
    char shortBuffer[MAX_PATH];
    ASSERT_EQ(GetModuleFileNameA(nullptr, shortBuffer, MAX_PATH), DWORD{MAX_PATH}) << "the read is not cut short";
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    Directories want = expectedDirectories();
    EXPECT_GT(want.bin.size(), 2u * MAX_PATH);
    EXPECT_EQ(std::string(moduleBindir()), want.bin);
    EXPECT_EQ(std::string(moduleDatadir()), want.data);
}

}  // namespace
