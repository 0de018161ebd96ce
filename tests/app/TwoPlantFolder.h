#pragma once

#include "tables/Installer.h"

#include <filesystem>
#include <fstream>
#include <string>

// A demo working folder for two plants, plant 1 on port 1 and plant 2 on port 2, with ports.chu
// naming the devices of the two ports.
inline void layTwoPlantFolder(const std::filesystem::path& dir, const std::string& port1, const std::string& port2)
{
    tables::installWorkingFolder(dir, {.demo = true});
    std::fstream config(dir / "config.chu", std::ios::in | std::ios::out | std::ios::binary);
    config.seekp(4);
    config.put('2');
    config.seekp(8);
    config.put('1');
    config.seekp(20);
    config.put('2');
    std::ofstream(dir / "ports.chu") << "1=" << port1 << "\n2=" << port2 << "\n";
}
