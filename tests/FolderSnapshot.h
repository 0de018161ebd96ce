#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

// Every folder and file below a folder with its bytes, to tell whether a failed operation left
// anything behind or changed anything.
struct FolderSnapshot {
    std::map<std::string, std::string> entries; // relative path -> bytes ("<folder>" for a folder)

    static FolderSnapshot of(const std::filesystem::path& dir)
    {
        FolderSnapshot s;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            const std::string name = std::filesystem::relative(e.path(), dir).string();
            if (e.is_directory()) {
                s.entries[name] = "<folder>";
            } else {
                std::ifstream in(e.path(), std::ios::binary);
                s.entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return s;
    }

    bool operator==(const FolderSnapshot&) const = default;

    // The names that differ between two snapshots, for a failure message.
    static std::string difference(const FolderSnapshot& a, const FolderSnapshot& b)
    {
        std::string out;
        for (const auto& [name, bytes] : a.entries) {
            const auto it = b.entries.find(name);
            if (it == b.entries.end())
                out += " gone:" + name;
            else if (it->second != bytes)
                out += " changed:" + name;
        }
        for (const auto& [name, bytes] : b.entries) {
            if (!a.entries.contains(name))
                out += " new:" + name;
        }
        return out;
    }
};
