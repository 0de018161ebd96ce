#pragma once

#include "dbf/Table.h"

#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Another workstation that holds a table open: a child process opens it (shared or exclusive),
// does `work` on it and keeps it open until the holder is destroyed.
class TableHolder {
public:
    TableHolder(const std::filesystem::path& table, dbf::Access access,
                const std::function<void(dbf::Table&)>& work = {})
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char held = 0;
            try {
                dbf::Table t = dbf::Table::open(table, {.access = access});
                if (work)
                    work(t);
                held = 1;
                (void)!::write(ready[1], &held, 1);
                char c;
                while (::read(release[0], &c, 1) > 0) {
                }
            } catch (...) {
                (void)!::write(ready[1], &held, 1);
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char held = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
    }
    TableHolder(const TableHolder&) = delete;
    TableHolder& operator=(const TableHolder&) = delete;
    ~TableHolder() { release(); }

    // True once the child has the table open and its work done.
    bool holding() const { return holding_; }

    // Closes the table in the child and waits until the child has ended.
    void release()
    {
        if (release_ >= 0)
            ::close(release_);
        release_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        holding_ = false;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};
