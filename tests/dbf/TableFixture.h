/*
 * Gives table tests a temporary folder, a sample schema, whole-file reads and writes, and a way to
 * run work in two processes at once.
 */
#pragma once

#include "TempDir.h"
#include "dbf/Table.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

// A small ticket-like table: one field of every type.
inline std::vector<dbf::FieldDef> sampleFields()
{
    // Tests compute file sizes from these six fields: the header takes 32 * 7 + 1 = 225 bytes, and
    // a record 42 bytes of fields plus its deletion mark.
    return {
        {"CONO", dbf::FieldType::Numeric, 4, 0},
        {"SAHO", dbf::FieldType::Character, 20, 0},
        {"LUBE", dbf::FieldType::Numeric, 5, 2},
        {"DATE", dbf::FieldType::Date, 8, 0},
        {"OK", dbf::FieldType::Logical, 1, 0},
        {"CHEK_CONT", dbf::FieldType::Character, 4, 0},
    };
}

inline std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeAll(const std::filesystem::path& p, const std::string& bytes)
{
    // Truncation matters when the new bytes are shorter, or the old tail would remain.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class TableTest : public ::testing::Test {
protected:
    std::filesystem::path create(const std::string& name = "T.DBF",
                                 const std::vector<dbf::FieldDef>& fields = sampleFields())
    {
        const auto p = dir / name;
        dbf::Table::create(p, fields);
        return p;
    }

    // Fills three fields, leaves the others blank and returns what append gives back.
    static std::uint32_t addTicket(dbf::Table& t, int cono, const std::string& saho, double lube)
    {
        dbf::Record r = t.blank();
        r.setNumber("CONO", cono);
        r.setText("SAHO", saho);
        r.setNumber("LUBE", lube);
        return t.append(r);
    }

    TempDir dir;
};

// Two workstations at once: runs `work(0)` and `work(1)` in two child processes started together
// and expects both to end normally (an exception in `work` fails its process).
inline void inTwoProcesses(const std::function<void(int child)>& work)
{
    std::vector<pid_t> children;
    // Both children are forked before either is waited for; waiting inside this loop would run
    // them one after the other.
    for (int child = 0; child < 2; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child must leave through _exit, or it would return into the test runner and
            // carry on with the parent's tests. Work has to throw to report failure, since gtest
            // results recorded in the child stay in its own memory.
            int rc = 0;
            try {
                work(child);
            } catch (...) {
                rc = 1;
            }
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal fails the first condition, one that threw the second.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
