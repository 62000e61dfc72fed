/*
 * Builds the help text, the man page and the bash completion script as strings. Each walks the
 * option table in its order, so an option added there shows up in all three. Help text goes
 * through wrap, which breaks the lines itself; man page text goes through roff, which only escapes
 * and leaves the filling to the formatter. The completion sorts option names by the kind of value
 * they take and sets them into the patterns of a shell case statement.
 */
#include "tools/cli_text.h"

#include <vector>

#include "tools/exit_codes.h"
#include "tools/formats.h"
#include "tools/option_table.h"

namespace render {

namespace {

constexpr const char* program = "sweepcomb-render";

// Words of text in lines of at most width columns, each after indent.
std::string wrap(const std::string& text, std::size_t width, const std::string& indent, std::string line = "") {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        // A line of spaces alone is an indent. Breaking there would only leave a blank line, so a
        // word too long for width is put on it and sticks out.
        const bool fresh = line.empty() || line.find_first_not_of(' ') == std::string::npos;
        // The 1 is the joining space: at width 10, "alpha beta" makes 5 + 1 + 4 = 10 and stays
        // together, while "alpha gamma" makes 11 and breaks.
        if (!fresh && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
        }
        line += (line.empty() || line.back() == ' ' ? "" : " ") + word;
    }
    return out + line + "\n";
}

std::string label(const OptionInfo& o) {
    // The four spaces are as wide as a short name with its comma and space, so the long names line
    // up.
    std::string s = o.shortName != 0 ? std::string("-") + o.shortName + ", " : "    ";
    s += std::string("--") + o.name;
    if (o.value != nullptr) s += std::string(" ") + o.value;
    return s;
}

std::string exitCodesLine() {
    std::string s;
    for (const ExitCodeInfo& e : exitCodeTable) s += (s.empty() ? "" : ", ") + std::to_string(e.code) + " " + e.meaning;
    return s + ".";
}

// roff: a backslash and a minus each need escaping; a line must not start
// with a control character.
std::string roff(const std::string& text) {
    // One pass, so the backslashes put in are not escaped again: a-b\c becomes a\-b\ec. Only the
    // very first character is checked for a control character, so text has to be a single line.
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string words(const std::vector<std::string>& list) {
    std::string s;
    for (const std::string& w : list) s += (s.empty() ? "" : " ") + w;
    return s;
}

}  // namespace

std::string helpText() {
    std::string out;
    bool first = true;
    for (const char* form : usageForms()) {
        out += std::string(first ? "Usage: " : "       ") + program + " " + form + "\n";
        first = false;
    }
    for (const char* p : descriptionParagraphs()) {
        out += '\n';
        out += wrap(p, 78, "");
    }
    out += "\nOptions:\n";
    constexpr std::size_t column = 26;
    for (const OptionInfo& o : optionTable()) {
        std::string start = "  " + label(o);
        // Two spaces must remain before the text column: a start of 24 characters just fits in 26,
        // one of 25 gets a line of its own. The cleared start is then padded to a blank column for
        // the help below it.
        if (start.size() + 2 > column) {
            out += start + "\n";
            start.clear();
        }
        start.resize(column, ' ');
        out += wrap(optionHelp(o), 78, std::string(column, ' '), start);
    }
    out += '\n';
    out += wrap("Exit codes: " + exitCodesLine(), 78, "");
    return out;
}

std::string manPage(const std::string& version) {
    std::string out = ".TH SWEEPCOMB\\-RENDER 1 \"\" \"sweepcomb " + roff(version) + "\" \"User Commands\"\n";
    out += ".SH NAME\n" + std::string(program) + " \\- render audio files through the sweepcomb flanger plug-in\n";
    out += ".SH SYNOPSIS\n";
    bool first = true;
    for (const char* form : usageForms()) {
        out += std::string(first ? "" : ".br\n") + ".B " + program + "\n" + roff(form) + "\n";
        first = false;
    }
    out += ".SH DESCRIPTION\n";
    first = true;
    for (const char* p : descriptionParagraphs()) {
        out += std::string(first ? "" : ".PP\n") + roff(p) + "\n";
        first = false;
    }
    out += ".SH OPTIONS\n";
    for (const OptionInfo& o : optionTable()) {
        // .TP takes the next line as the tag and what follows as its indented text, so the whole
        // label must come out as one line.
        out += ".TP\n";
        if (o.shortName != 0) out += "\\fB\\-" + std::string(1, o.shortName) + "\\fR, ";
        out += "\\fB\\-\\-" + roff(o.name) + "\\fR";
        if (o.value != nullptr) out += " \\fI" + roff(o.value) + "\\fR";
        out += '\n';
        out += roff(optionHelp(o));
        out += '\n';
    }
    // Already roff, so it does not pass through roff(), which would escape its backslashes and
    // show the font changes as text.
    out +=
        ".SH PRESETS\n"
        "A preset given by name to \\fB\\-\\-load\\-preset\\fR is looked for in the folders hosts use, in this "
        "order: \\fI~/.vst3/presets/VENDOR/PLUG\\-IN/\\fR, \\fI/usr/share/vst3/presets/VENDOR/PLUG\\-IN/\\fR, "
        "\\fI/usr/local/share/vst3/presets/VENDOR/PLUG\\-IN/\\fR (VENDOR and PLUG\\-IN as the plug-in names "
        "them), and, for the renderer of a build, the factory presets that build made.\n";
    out += ".SH EXIT STATUS\n";
    for (const ExitCodeInfo& e : exitCodeTable)
        out += ".TP\n.B " + std::to_string(e.code) + "\n" + roff(e.meaning) + "\n";
    out +=
        ".SH SEE ALSO\n.BR sox (1),\n.BR ffmpeg (1),\n.BR parallel (1);\n"
        "docs/render.md in the source tree, the renderer's whole manual.\n";
    return out;
}

std::string bashCompletion() {
    std::vector<std::string> all, files, folders, typed;
    for (const OptionInfo& o : optionTable()) {
        std::vector<std::string> names = {std::string("--") + o.name};
        if (o.shortName != 0) names.push_back(std::string("-") + o.shortName);
        all.insert(all.end(), names.begin(), names.end());
        std::vector<std::string>* kind = nullptr;
        switch (o.completion) {
            case Completion::file:
            case Completion::output: kind = &files; break;
            case Completion::folder:
            case Completion::bundle: kind = &folders; break;
            // An option without a value stays out of the lists, so the word after it is completed
            // as if it stood alone. One with a value goes to typed, whose arm returns without
            // offering anything.
            case Completion::none: kind = o.value != nullptr ? &typed : nullptr; break;
            // These two have arms of their own in the script, under the fixed names --format and
            // --load-preset; another option of either kind would have to be added there.
            case Completion::format:
            case Completion::preset: break;
        }
        if (kind != nullptr) kind->insert(kind->end(), names.begin(), names.end());
    }
    // Joins names into a case pattern such as --name|-n. The list must not be empty, as bash
    // refuses an arm without a pattern.
    auto pattern = [](const std::vector<std::string>& names) {
        std::string s;
        for (const std::string& n : names) s += (s.empty() ? "" : "|") + n;
        return s;
    };
    std::string formats = words(formatNames()) + " input";
    // The preset function reads cur and words from its caller, since bash shows a function's
    // locals to those it calls. It strips backslashes and an opening quote from the typed word to
    // compare it with plain names, and splits at line breaks only, so names with spaces stay
    // whole. With -s, _init_completion splits --name=value, so the case finds the name in prev;
    // "$split && return" then keeps a value that no arm took from being completed as an input
    // file.
    return "# bash completion for sweepcomb-render, made at build time from the option table\n"
           "# that its --help and man page come from. Needs the bash-completion package.\n"
           "_sweepcomb_render_presets()\n"
           "{\n"
           "    # Names from the renderer itself (it knows its preset folders), then .vstpreset files.\n"
           "    local want=${cur//\\\\/} name IFS=$'\\n'\n"
           "    want=${want#[\\\"\\']}\n"
           "    COMPREPLY=()\n"
           "    for name in $(\"${words[0]}\" --list-presets 2>/dev/null | cut -f1); do\n"
           "        [[ $name == \"$want\"* ]] && COMPREPLY+=(\"$name\")\n"
           "    done\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    _filedir vstpreset\n"
           "}\n"
           "\n"
           "_sweepcomb_render()\n"
           "{\n"
           "    local cur prev words cword split\n"
           "    _init_completion -s || return\n"
           "    case $prev in\n"
           "        " +
           pattern(files) +
           ")\n"
           "            _filedir\n"
           "            return\n"
           "            ;;\n"
           "        " +
           pattern(folders) +
           ")\n"
           "            _filedir -d\n"
           "            return\n"
           "            ;;\n"
           "        --format)\n"
           "            COMPREPLY=($(compgen -W '" +
           formats +
           "' -- \"$cur\"))\n"
           "            return\n"
           "            ;;\n"
           "        --load-preset)\n"
           "            _sweepcomb_render_presets\n"
           "            return\n"
           "            ;;\n"
           "        " +
           pattern(typed) +
           ")\n"
           "            return\n"
           "            ;;\n"
           "    esac\n"
           "    $split && return\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           words(all) +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    _filedir\n"
           "}\n"
           "complete -F _sweepcomb_render sweepcomb-render\n";
}

}  // namespace render
