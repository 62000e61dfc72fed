// Module entry and exit on each platform, and the module's own directories.
//
// The module reference count and the directories are plain globals: hosts
// call entry and exit from one thread at a time.
#include "plugin/module_entry.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {
std::int32_t refs = 0;
char* bindir = nullptr;
char* datadir = nullptr;

// Cuts text at its last separator; false when it holds none.
bool cutAtLastSeparator(char* text, char separator) {
    char* last = std::strrchr(text, separator);
    if (last == nullptr) return false;
    *last = '\0';
    return true;
}
}  // namespace

std::int32_t moduleRefs() { return refs; }
const char* moduleBindir() { return bindir; }
const char* moduleDatadir() { return datadir; }

bool vstExit() {
    --refs;
    if (refs != 0) return true;
    std::free(bindir);
    std::free(datadir);
    bindir = nullptr;
    datadir = nullptr;
    return false;
}

#if !defined(_WIN32)

namespace {

// Formats into a new malloc'ed text of exactly the needed size, or null.
// Used once, for the Resources path.
char* x_asprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n < 0) return nullptr;
    char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (text == nullptr) return nullptr;
    va_start(args, format);
    std::vsnprintf(text, static_cast<std::size_t>(n) + 1, format, args);
    va_end(args);
    return text;
}

}  // namespace

bool moduleEntryPosix() {
    if (refs != 0) {
        ++refs;
        return true;
    }
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&vstExit), &info) == 0 || info.dli_fname == nullptr) return false;
    char* path = realpath(info.dli_fname, nullptr);
    if (path == nullptr) return false;
    // A module file with fewer than two separators in its path (directly in
    // the root) has no parent folder for Resources: the entry refuses it.
    if (!cutAtLastSeparator(path, '/')) {
        std::free(path);
        return false;
    }
    char* bin = strdup(path);
    if (bin == nullptr) {
        std::free(path);
        return false;
    }
    if (!cutAtLastSeparator(path, '/')) {
        std::free(bin);
        std::free(path);
        return false;
    }
    char* data = x_asprintf("%s/Resources", path);
    if (data == nullptr) {
        std::free(bin);
        std::free(path);
        return false;
    }
    std::free(path);
    bindir = bin;
    datadir = data;
    refs = 1;
    return true;
}
#else
namespace {
// The longest path Windows can report, in characters with the terminator.
constexpr DWORD longestPath = 32768;

// The module's full file name in a new malloc'ed text, or null. The first
// read uses a MAX_PATH buffer. A path of MAX_PATH characters or more comes
// back cut short (the call then fills the whole buffer), and cutting such a
// text at its separators would name the wrong directories, so it is read
// again into buffers twice as large, up to the longest path there is. A path
// that still does not fit, or a read that fails, gives null.
char* readModuleFileName(HMODULE module) {
    char* path = nullptr;
    for (DWORD size = MAX_PATH;; size = size * 2 < longestPath ? size * 2 : longestPath) {
        char* grown = static_cast<char*>(std::realloc(path, size));
        if (grown == nullptr) break;
        path = grown;
        DWORD n = GetModuleFileNameA(module, path, size);
        if (n == 0) break;
        if (n < size) return path;
        if (size == longestPath) break;
    }
    std::free(path);
    return nullptr;
}
}  // namespace

bool moduleEntryWindows() {
    if (refs != 0) {
        ++refs;
        return true;
    }
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&bindir), &module)) {
        return false;
    }
    // Used as the system reports it, not made canonical.
    char* path = readModuleFileName(module);
    if (path == nullptr) return false;
    // As on the other platforms, a module with no parent folder for
    // Resources (directly in a drive's root) is refused.
    if (!cutAtLastSeparator(path, '\\')) {
        std::free(path);
        return false;
    }
    std::size_t binLength = std::strlen(path);
    char* bin = static_cast<char*>(std::malloc(binLength + 1));
    if (bin == nullptr) {
        std::free(path);
        return false;
    }
    std::memcpy(bin, path, binLength + 1);
    if (!cutAtLastSeparator(path, '\\')) {
        std::free(bin);
        std::free(path);
        return false;
    }
    std::size_t dataSize = std::strlen(path) + 11;
    char* data = static_cast<char*>(std::malloc(dataSize));
    if (data == nullptr) {
        std::free(bin);
        std::free(path);
        return false;
    }
    std::snprintf(data, dataSize, "%s%s", path, "\\Resources");
    std::free(path);
    bindir = bin;
    datadir = data;
    ++refs;
    return true;
}

void moduleExitWindows() {
    --refs;
    if (refs == 0) {
        std::free(bindir);
        std::free(datadir);
        bindir = nullptr;
        datadir = nullptr;
    }
}
#endif
