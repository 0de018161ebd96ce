// The file calls of the store's platform layer that workstations on one folder rely on; these
// run on Linux and, cross-built, under wine.

#include "TempDir.h"
#include "dbf/Error.h"
#include "dbf/File.h"

#include <gtest/gtest.h>

namespace {

// A day's file is taken by whoever makes it first: a second try, from this or another
// workstation, finds the name taken and leaves the file as the first one made it.
TEST(FileCreateNew, MakesTheFileOnlyWhileTheNameIsFree)
{
    TempDir dir;
    const auto p = dir / "SO240315.DBF";
    std::optional<dbf::File> first = dbf::File::createNew(p);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 0u);
    first->writeAt(0, "made", 4);
    EXPECT_FALSE(dbf::File::createNew(p)) << "while the first is open";
    first.reset();
    EXPECT_FALSE(dbf::File::createNew(p)) << "after it was closed";
    EXPECT_EQ(dbf::File::open(p).size(), 4u);
    EXPECT_THROW(dbf::File::createNew(dir / "missing" / "X.DBF"), dbf::Error);
}

} // namespace
