#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tables {

class Workspace;

// The day's schedule (YEDBF\YE + yymmdd) and ticket file (SODBF\SO + yymmdd).
// A file already there in another letter case (so261210.dbf) is found under its own name.
struct DayFiles {
    std::filesystem::path schedule; // lcyjfname
    std::filesystem::path tickets;  // lcsjfname

    static DayFiles forDate(const std::filesystem::path& workdir, std::chrono::year_month_day day);

    // The names keep two digits of the year: they tell apart the days of 2000 to 2099 only.
    static constexpr int firstYear = 2000;
    static constexpr int lastYear = 2099;
};

// The five index files of the day's schedule in idx\, rebuilt on every opening.
struct ScheduleIndex {
    const char* file; // without extension
    const char* expression;
};
const std::vector<ScheduleIndex>& scheduleIndexes();

// Makes a day's file from its template (emptied; the schedule with one order numbered 1 when
// `firstOrder`). An existing file is never replaced.
void createFromTemplate(const std::filesystem::path& templ, const std::filesystem::path& target, bool firstOrder);

// One step of opening the day. Each step is run on its own, so that a failing step
// can be reported and the next one still taken.
struct OpeningStep {
    std::string name; // short name of the operation, shown by the error handler
    std::function<void()> run;
    std::string caption = {}; // what the window caption shows while the step runs; empty: unchanged
};

// The steps of opening the day, in order: refresh the ticket work table, open the queues,
// create and open the schedule with its index files, create and open the ticket file,
// open the master tables and print buffers. `files` receives the day's file names.
std::vector<OpeningStep> dayOpeningSteps(Workspace& workspace, const std::filesystem::path& workdir,
                                         std::chrono::year_month_day today, DayFiles& files);

} // namespace tables
