#pragma once

// Console output as usual, and after the runs the ratios a bench is held to: each line divides
// one benchmark's real time by another's (the median when the runs are repeated), or shows one
// benchmark's counter when the counter is itself the ratio (a share of CPU over the time that passed).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Line {
        const char* what;
        const char* a; // benchmark names as run ("Scan_Ours/200000")
        const char* b;
        const char* aim;
        bool difference = false; // a's time less b's, in milliseconds, rather than a over b
        const char* counter = nullptr; // a's counter of this name, rather than a over b (b unused)
    };

    RatioReporter(std::vector<Line> lines, const char* note = nullptr) : lines_(std::move(lines)), note_(note) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double time = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit); // seconds
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times_[name] = time;
                counters_[name] = r.counters;
                medians_.insert(name);
            } else if (r.run_type == Run::RT_Iteration && !medians_.count(name)) {
                times_[name] = time;
                counters_[name] = r.counters;
            }
        }
    }

    void printSummary() const
    {
        std::printf("\n%-40s %10s %8s\n", "ratio (real time)", "value", "aim");
        if (note_)
            std::printf("(%s)\n", note_);
        for (const Line& l : lines_) {
            if (l.counter) {
                const auto c = counters_.find(l.a);
                if (c == counters_.end() || !c->second.count(l.counter))
                    continue;
                std::printf("%-40s %10.3f %8s\n", l.what, c->second.at(l.counter).value, l.aim);
                continue;
            }
            const auto a = times_.find(l.a), b = times_.find(l.b);
            if (a == times_.end() || b == times_.end() || (!l.difference && b->second <= 0))
                continue;
            const double value = l.difference ? (a->second - b->second) * 1e3 : a->second / b->second;
            std::printf("%-40s %10.3f %8s\n", l.what, value, l.aim);
        }
    }

    // Runs the benchmarks the command line selects with this reporter, then the summary.
    static int run(int argc, char** argv, std::vector<Line> lines, const char* note = nullptr,
                   void (*beforeFirstTiming)() = nullptr)
    {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        if (beforeFirstTiming)
            beforeFirstTiming();
        RatioReporter reporter(std::move(lines), note);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printSummary();
        benchmark::Shutdown();
        return 0;
    }

private:
    std::vector<Line> lines_;
    const char* note_;
    std::map<std::string, double> times_; // seconds
    std::map<std::string, benchmark::UserCounters> counters_;
    std::set<std::string> medians_;
};
