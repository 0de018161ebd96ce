// Making a day's file and laying out a working folder meet a full disk at each of their write
// calls in turn (the store's dbf::WriteFault seam): afterwards the working folder is byte for
// byte as before and holds nothing half-made, or the work went through whole.

#include "FolderSnapshot.h"
#include "TempDir.h"
#include "tables/Catalog.h"
#include "tables/DayOpening.h"
#include "tables/Installer.h"
#include "tables/Workspace.h"

#include "dbf/File.h"
#include "dbf/Table.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace tables;
using dbf::WriteFault;

// The cases name the day's files from this one date both when they run a step and when they check
// its result, so the two look at the same paths.
constexpr std::chrono::year_month_day day1{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{22}};

// Nothing of a scratch copy, a side file or a staging folder is left.
void expectNoLeftovers(const fs::path& dir)
{
    // The snapshot's names can hold folders, so the tests below look at the last path component
    // alone. This helper serves runs that did not throw; after a failed write, equality with the
    // earlier snapshot already rules out leftovers.
    for (const auto& [name, bytes] : FolderSnapshot::of(dir).entries) {
        const std::string file = fs::path(name).filename().string();
        EXPECT_FALSE(file.ends_with(".tmp") || file.ends_with(".PAK") || file.find(".new") != std::string::npos ||
                     file.starts_with(".install"))
            << name;
    }
}

// One operation to interrupt. prepare runs before the snapshot and without a fault, run is the
// part the fault strikes, and completed states what must hold when run returns without throwing.
struct Case {
    const char* name;
    std::function<void(const fs::path& dir)> prepare;
    std::function<void(const fs::path& dir)> run;
    std::function<void(const fs::path& dir)> completed;
};

// Runs one step of opening the day (by its name), with the day's file names formed first.
void dayStep(const fs::path& dir, const std::string& name)
{
    // The steps fill in and use the same files object, so it must outlive the loop. The naming
    // step runs too, whichever step was asked for, because the others need the file names. A
    // WriteError from a step passes straight through to the test.
    Workspace ws(dir);
    DayFiles files;
    bool ran = false;
    for (auto& step : dayOpeningSteps(ws, dir, day1, files)) {
        if (step.name == "form the day's file names" || step.name == name) {
            step.run();
            // Or-ing keeps the mark once it is set: later steps that do not match would otherwise
            // clear it. A misspelt step name then fails below instead of passing as a run that did
            // nothing.
            ran |= step.name == name;
        }
    }
    ASSERT_TRUE(ran) << "no step " << name;
}

// The list is built on first use, so it is ready whenever the test generator asks for its size,
// and references into it stay valid for the whole run.
const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"day_schedule", [](const fs::path& d) { installWorkingFolder(d, {.demo = true}); },
         [](const fs::path& d) { dayStep(d, "create the day's schedule"); },
         [](const fs::path& d) {
             const dbf::Table t = dbf::Table::open(DayFiles::forDate(d, day1).schedule);
             ASSERT_EQ(t.knownCount(), 1u);
             EXPECT_EQ(dbf::Table::open(DayFiles::forDate(d, day1).schedule).read(1).number("CODE"), 1);
         }},
        {"day_tickets", [](const fs::path& d) { installWorkingFolder(d, {.demo = true}); },
         [](const fs::path& d) { dayStep(d, "create the day's ticket file"); },
         [](const fs::path& d) { EXPECT_EQ(dbf::Table::open(DayFiles::forDate(d, day1).tickets).knownCount(), 0u); }},
        {"ticket_work_table", [](const fs::path& d) {
             // Twenty blank rows make the work table differ from the clean one. Without them the
             // final count of 0 would hold even if nothing had been copied.
             installWorkingFolder(d, {.demo = true});
             dbf::Table work = dbf::Table::open(catalog::IM_SONG.path(d));
             for (int i = 0; i < 20; ++i)
                 work.appendBlank();
         },
         [](const fs::path& d) {
             dbf::Table::copyFile(catalog::IM_SONG_CLEAN.path(d), catalog::IM_SONG.path(d));
         },
         [](const fs::path& d) { EXPECT_EQ(dbf::Table::open(catalog::IM_SONG.path(d)).knownCount(), 0u); }},
        {"fresh_installation", [](const fs::path&) {},
         [](const fs::path& d) { installWorkingFolder(d, {.demo = true}); },
         [](const fs::path& d) {
             for (const TableDef* def : catalog::all())
                 EXPECT_NO_THROW(dbf::Table::open(def->path(d))) << def->file;
             // The six rows come from the demo data, so this shows that the tables were filled as
             // well as created.
             EXPECT_EQ(dbf::Table::open(catalog::GER.path(d)).knownCount(), 6u);
             EXPECT_EQ(fs::file_size(d / "config.chu"), 40u);
         }},
        {"installation_over_another", [](const fs::path& d) { installWorkingFolder(d, {.demo = true}); },
         [](const fs::path& d) { installWorkingFolder(d, {.overwrite = true}); },
         [](const fs::path& d) {
             // The demo rows of the first installation must be gone, 6 down to 0, while the queue
             // has its five rows again: the second installation replaced the tables and did not
             // merge into them.
             EXPECT_EQ(dbf::Table::open(catalog::GER.path(d)).knownCount(), 0u);
             EXPECT_EQ(dbf::Table::open(catalog::CH_IP1.path(d)).knownCount(), 5u);
         }},
    };
    return all;
}

// The parameter is an index into cases() paired with the kind of fault, which keeps the generator
// free of the lambdas.
class FailedLayout : public ::testing::TestWithParam<std::tuple<std::size_t, WriteFault::Kind>> {};

TEST_P(FailedLayout, LeavesTheWorkingFolderAsItWasOrCompletes)
{
    const Case& c = cases()[std::get<0>(GetParam())];
    int failures = 0;
    // The number of write calls is not known beforehand, so the loop finds it. If an operation
    // makes three, faults 1 to 3 strike and the fault set for call 4 does not fire, which ends the
    // loop after one undisturbed run.
    for (int at = 1;; ++at) {
        SCOPED_TRACE("write call " + std::to_string(at));
        // A new folder for each attempt keeps what one interrupted run did from helping or hiding
        // the next.
        TempDir dir;
        c.prepare(dir.path());
        const FolderSnapshot before = FolderSnapshot::of(dir.path());
        bool failed = false, fired = false;
        {
            // The fault lives only in this block: prepare has finished before it, and the checks
            // below read the folder after it has gone. Whether it fired must be asked before the
            // block ends.
            WriteFault fault(at, std::get<1>(GetParam()));
            try {
                c.run(dir.path());
            } catch (const dbf::WriteError& e) {
                // Only WriteError counts as the expected failure. Another exception type leaves
                // the test and fails it.
                failed = true;
                EXPECT_NE(std::string(e.what()).find("가득 차서 쓰지 못했습니다"), std::string::npos) << e.what();
            }
            fired = fault.fired();
        }
        if (failed) {
            ++failures;
            const FolderSnapshot after = FolderSnapshot::of(dir.path());
            EXPECT_TRUE(after == before) << FolderSnapshot::difference(before, after);
        } else {
            // This branch is also taken when the fault fired but the operation still returned
            // normally; then the work must be whole, just as without a fault.
            c.completed(dir.path());
            expectNoLeftovers(dir.path());
        }
        if (!fired || HasFailure())
            break;
    }
    // An operation that never met the fault would pass the loop at once and prove nothing.
    EXPECT_GT(failures, 0);
    RecordProperty("failures", failures);
}

// Five cases with two kinds of fault give ten tests, named for example day_schedule_half_written.
// The case names must stay unique and use only letters, digits and underscores, as they become
// test names.
INSTANTIATE_TEST_SUITE_P(EveryWriteCall, FailedLayout,
                         ::testing::Combine(::testing::Range<std::size_t>(0, cases().size()),
                                            ::testing::Values(WriteFault::Kind::Fail, WriteFault::Kind::Short)),
                         [](const auto& info) {
                             return std::string(cases()[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == WriteFault::Kind::Fail ? "_nothing_written"
                                                                                       : "_half_written");
                         });

} // namespace
