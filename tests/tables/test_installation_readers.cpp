// A laid-out working folder must be readable by an independent dBASE reader: every table, with
// its Korean text, as our own store reads it.

#include "TempDir.h"
#include "dbf/Table.h"
#include "tables/Catalog.h"
#include "tables/Installer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using namespace tables;

// Runs the reader script over one table and returns what it printed.
std::string readWithDbfread(const std::filesystem::path& table)
{
    const auto script = std::filesystem::path(MIXYARD_SOURCE_DIR) / "tests/dbf/interop/read_dbfread.py";
    // The quotes keep paths with spaces in one piece. Error output joins the normal output so that
    // a script failure shows its message in the test log.
    const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + table.string() + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    // An empty result has no lines, so the caller's check for at least two of them fails.
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe))
        out.append(buf, n);
    // The pipe is read to its end before closing, so the script can finish writing, and its exit
    // status is then checked.
    const int status = ::pclose(pipe);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// Splits each line at its tabs and keeps empty cells, since blank fields must hold their column:
// "a", tab, tab, "b" gives three cells.
std::vector<std::vector<std::string>> lines(const std::string& text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            cells.push_back(line.substr(from, tab - from));
        // The text after the last tab has no tab of its own, so it is added here; a line without
        // tabs becomes one cell.
        cells.push_back(line.substr(from));
        out.push_back(std::move(cells));
    }
    return out;
}

TEST(InstalledFolder, EveryTableReadsAlikeInAnIndependentReader)
{
    TempDir dir;
    installWorkingFolder(dir.path(), {.demo = true});
    for (const TableDef* def : catalog::all()) {
        SCOPED_TRACE(def->file);
        dbf::Table ours = dbf::Table::open(def->path(dir.path()));
        const auto theirs = lines(readWithDbfread(def->path(dir.path())));
        // The first two lines are the encoding and the count, and must exist before they are
        // indexed. One line per record follows.
        ASSERT_GE(theirs.size(), 2u);
        EXPECT_EQ(theirs[0], (std::vector<std::string>{"encoding", "cp949"}));
        EXPECT_EQ(theirs[1], (std::vector<std::string>{"count", std::to_string(ours.knownCount())}));
        ASSERT_EQ(theirs.size(), 2u + ours.knownCount());
        for (std::uint32_t recno = 1; recno <= ours.knownCount(); ++recno) {
            // Record 1 is at index 2, behind the two heading lines.
            const auto& row = theirs[1 + recno];
            const dbf::Record r = ours.read(recno);
            // Two cells come before the field values, so field f is at cell 2 + f.
            ASSERT_EQ(row.size(), 2u + r.schema().fieldCount());
            for (int f = 0; f < static_cast<int>(r.schema().fieldCount()); ++f) {
                // Only text is compared by value; for other types the number of cells is checked,
                // as two readers may print the same value differently.
                if (r.schema().field(f).type == dbf::FieldType::Character) {
                    EXPECT_EQ(row[2 + f], r.text(f)) << r.schema().field(f).name;
                }
            }
        }
    }
}

} // namespace
