// What the renderer says on standard error, always prefixed with its name;
// warnings also with "warning:", so that scripts and the suite can find them.
#pragma once

#include <cstdio>
#include <string>

namespace render {

inline int fail(int code, const std::string& message) {
    std::fprintf(stderr, "sweepcomb-render: %s\n", message.c_str());
    return code;
}

inline void note(const std::string& message) { std::fprintf(stderr, "sweepcomb-render: %s\n", message.c_str()); }

inline void warn(const std::string& message) {
    std::fprintf(stderr, "sweepcomb-render: warning: %s\n", message.c_str());
}

}  // namespace render
