// The manual (docs/render.md) and the program agree: its table of exit codes
// is the one the program has, and its table of options names every option
// the program takes and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "tools/exit_codes.h"
#include "tools/option_table.h"

namespace {

// The rows of the first table whose header row starts with `first`, as cells.
std::vector<std::vector<std::string>> table(const std::string& first) {
    std::ifstream doc(SWEEPCOMB_RENDER_DOC);
    std::vector<std::vector<std::string>> rows;
    bool in = false;
    for (std::string line; std::getline(doc, line);) {
        if (line.rfind("| " + first + " |", 0) == 0 && rows.empty()) {
            in = true;
            continue;
        }
        if (!in) continue;
        if (line.empty() || line[0] != '|') break;
        if (line.rfind("|---", 0) == 0) continue;
        std::vector<std::string> cells;
        std::stringstream ss(line.substr(1));
        for (std::string cell; std::getline(ss, cell, '|');) {
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST(RenderDocs, TheExitCodeTableIsTheProgramsOwn) {
    const auto rows = table("Code");
    ASSERT_EQ(rows.size(), std::size(render::exitCodeTable)) << "docs/render.md's exit code table";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_GE(rows[i].size(), 2u);
        EXPECT_EQ(rows[i][0], std::to_string(render::exitCodeTable[i].code)) << "row " << i + 1;
        EXPECT_EQ(rows[i][1], render::exitCodeTable[i].meaning) << "row " << i + 1;
    }
}

TEST(RenderDocs, TheOptionTableNamesEveryOption) {
    std::set<std::string> documented, taken;
    for (const auto& row : table("Option")) {
        const std::string& cell = row.at(0);
        // `-o, --output FILE`, `--rate HZ`, `--amount PCT`: every word that starts with a dash.
        for (std::size_t at = cell.find('-'); at != std::string::npos; at = cell.find('-', at)) {
            if (at > 0 && cell[at - 1] != '`' && cell[at - 1] != ' ') {
                ++at;
                continue;
            }
            std::size_t end = cell.find_first_of(" ,`", at);
            documented.insert(cell.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end;
        }
    }
    for (const render::OptionInfo& o : render::optionTable()) {
        taken.insert(std::string("--") + o.name);
        if (o.shortName != 0) taken.insert(std::string("-") + o.shortName);
    }
    EXPECT_EQ(documented, taken);
}

}  // namespace
