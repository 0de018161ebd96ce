#pragma once

#include <string_view>
#include <vector>

namespace tables {

// A printed layout as the installation writes it: the layout's name and its file's text.
// The files are app/tables/layouts/<name>.json; the installer writes them into PRINT.
struct DefaultLayout {
    std::string_view name;
    std::string_view text;
};

const std::vector<DefaultLayout>& defaultLayouts();

} // namespace tables
