// The texts made from the option table (tools/option_table.h) and the exit
// codes (tools/exit_codes.h): --help, the man page sweepcomb-render.1 and
// the bash completion, so that none of them can drift from the others.
#pragma once

#include <string>

namespace render {

// --help, wrapped for an 80-column terminal.
std::string helpText();

// The man page, in roff (man -l shows it). No date, so the same build gives
// the same bytes.
std::string manPage(const std::string& version);

// A bash completion script (it needs the bash-completion package's
// helpers): options, file and folder names where options take them, the
// --format names, and preset names from `sweepcomb-render --list-presets`.
std::string bashCompletion();

}  // namespace render
