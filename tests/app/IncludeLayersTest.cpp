// The folders of app/ include one another downwards only: no screen includes another screen,
// nothing below the screens includes one, and only the start-up knows them all.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path appDir = fs::path(MIXYARD_SOURCE_DIR) / "app";

// The folder a source file of app/ belongs to: its first folder below app/, or "" for the
// start-up files that lie in app/ itself.
std::string folderOf(const fs::path& file)
{
    const fs::path relative = fs::relative(file, appDir);
    return std::distance(relative.begin(), relative.end()) > 1 ? relative.begin()->string() : std::string();
}

// Every `#include "folder/..."` of the file, by the folder it names.
std::vector<std::string> includedFolders(const fs::path& file)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z_]+)/)");
    std::vector<std::string> folders;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (std::regex_search(line, m, include))
            folders.push_back(m[1].str());
    }
    return folders;
}

struct Rule {
    std::string folder;
    std::set<std::string> forbidden;
};

const std::set<std::string> screens = {"master", "tickets", "reports", "shipping"};

std::set<std::string> screensBut(const std::string& own)
{
    std::set<std::string> others = screens;
    others.erase(own);
    return others;
}

std::set<std::string> plus(std::set<std::string> folders, const std::set<std::string>& more)
{
    folders.insert(more.begin(), more.end());
    return folders;
}

} // namespace

TEST(IncludeLayers, NoFolderIncludesAScreenButTheScreenItselfAndTheStartUp)
{
    const std::vector<Rule> rules = {
        {"tables", plus(screens, {"day", "handoff"})},
        {"program", plus(screens, {"day", "handoff"})},
        {"panel", plus(screens, {"day", "handoff"})},
        {"print", plus(screens, {"day", "handoff"})},
        {"grid", plus(screens, {"day", "handoff"})},
        {"day", plus(screens, {"handoff"})},
        {"handoff", screens},
        {"master", screensBut("master")},
        {"tickets", screensBut("tickets")},
        {"reports", screensBut("reports")},
        {"shipping", screensBut("shipping")},
    };
    ASSERT_TRUE(fs::is_directory(appDir)) << appDir;

    std::set<std::string> seen;
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(appDir)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp"))
            continue;
        const std::string folder = folderOf(file);
        seen.insert(folder);
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const Rule& r) { return r.folder == folder; });
        if (rule == rules.end())
            continue;
        for (const std::string& included : includedFolders(file)) {
            if (rule->forbidden.count(included))
                wrong.push_back(fs::relative(file, appDir).string() + " includes " + included + "/");
        }
    }
    // A rule for a folder that is not there checks nothing: the table must follow the tree.
    for (const Rule& rule : rules)
        EXPECT_TRUE(seen.count(rule.folder)) << "no folder app/" << rule.folder;
    for (const std::string& folder : seen)
        EXPECT_TRUE(folder.empty() ||
                    std::any_of(rules.begin(), rules.end(), [&](const Rule& r) { return r.folder == folder; }))
            << "no rule for app/" << folder;
    EXPECT_TRUE(wrong.empty()) << [&] {
        std::string all;
        for (const std::string& w : wrong)
            all += "\n  " + w;
        return all;
    }();
}
