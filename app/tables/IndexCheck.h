#pragma once

#include "Finding.h"

#include <filesystem>
#include <string>
#include <vector>

namespace dbf {
class Table;
}

namespace tables {

// An index kept on disk for a table: a tag of its production index (.MDX) or an index file of
// its own (.NDX).
struct StoredIndex {
    std::filesystem::path file;
    std::string tag; // empty for an NDX file
    std::string expression;
};

// The tags of the production index beside `table`, as its file names them; throws dbf::Error
// when the file cannot be read.
std::vector<StoredIndex> productionTags(dbf::Table& table);

// Compares each stored index with the keys of the table's records (deleted ones included, in
// key order, equal keys in record order). One finding for each index that disagrees or cannot
// be read.
std::vector<Finding> checkIndexes(dbf::Table& table, const std::vector<StoredIndex>& indexes);

} // namespace tables
