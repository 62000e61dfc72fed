// Module entry and exit: the module reference count and the two directories
// worked out at the first entry.
//
// Names: module is the module-wide state and its views for tests.
#pragma once

#include <cstdint>

// Entry on Linux and macOS: true on success.
bool moduleEntryPosix();
// Entry on Windows (DLL_PROCESS_ATTACH): true on success.
bool moduleEntryWindows();
// Exit on Windows (DLL_PROCESS_DETACH).
void moduleExitWindows();
// The common exit: false when this exit released the directories.
bool vstExit();

// Read-only views for tests.
std::int32_t moduleRefs();
const char* moduleBindir();
const char* moduleDatadir();
