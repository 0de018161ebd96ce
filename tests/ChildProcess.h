#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Starts `program` with `args` as a child process and returns its pid (the child exits 127 when
// the program cannot be started). `inChild`, when given, runs in the child just before the
// program starts (to set a limit on it, say).
inline pid_t spawnProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::function<void()>& inChild = {})
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (inChild)
            inChild();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the child and gives its exit code, or 128 + the signal that ended it.
inline int waitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
