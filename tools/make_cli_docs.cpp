// make_cli_docs MAN COMPLETION VERSION: writes the man page and the bash
// completion of sweepcomb-render at build time, from the option table that
// its --help is made from.
#include <cstdio>
#include <string>

#include "tools/cli_text.h"

namespace {

bool writeText(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_cli_docs MAN COMPLETION VERSION\n");
        return 2;
    }
    if (!writeText(argv[1], render::manPage(argv[3])) || !writeText(argv[2], render::bashCompletion())) {
        std::perror("make_cli_docs");
        return 1;
    }
    return 0;
}
