#pragma once

// A private PostgreSQL server for one test program: initdb into a temporary folder, the server on
// a Unix socket in that folder (no TCP), stopped and removed at the end. The server refuses to run
// as root, so under root (CI) it runs as the `postgres` user that Debian's server package makes.
// pg_hba lets every role in without a password except `refused`, which must give its password:
// a wrong one is a refused login.

#include "ChildProcess.h"
#include "TempDir.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

class PgServer {
public:
    PgServer()
    {
        const std::filesystem::path bin = serverBin();
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw)
                throw std::runtime_error("no postgres user to run the test server as");
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            if (::chown(dir_.path().c_str(), uid_, gid_) != 0)
                throw std::runtime_error("cannot hand the server's folder to postgres");
        }
        run({(bin / "initdb").string(), "-D", data(), "-U", "postgres", "--auth=trust", "-E", "UTF8", "--locale=C",
             "--no-sync"});
        {
            std::ofstream hba(data() + "/pg_hba.conf", std::ios::trunc);
            hba << "local all refused scram-sha-256\nlocal all all trust\n";
        }
        start();
        psql("CREATE ROLE refused LOGIN PASSWORD 'right'");
    }

    ~PgServer()
    {
        if (running_)
            stop();
    }

    // Stops the server at once, as a crash or a pulled cable would look to a client.
    void stop()
    {
        run({(serverBin() / "pg_ctl").string(), "-D", data(), "-m", "immediate", "-w", "stop"});
        running_ = false;
    }

    void start()
    {
        run({(serverBin() / "pg_ctl").string(), "-D", data(), "-w", "-s", "-l", dir_.path().string() + "/log", "-o",
             "-k " + dir_.path().string() + " -c listen_addresses='' -c fsync=off", "start"});
        running_ = true;
    }

    std::string conninfo(const std::string& db = "postgres") const
    {
        return "host=" + dir_.path().string() + " dbname=" + db + " user=postgres";
    }
    const std::filesystem::path& socketDir() const { return dir_.path(); }

    // Runs SQL through psql and gives its output (unaligned, no headers).
    std::string psql(const std::string& sql, const std::string& db = "postgres") const
    {
        TempDir out;
        const std::string file = (out.path() / "out").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::FILE* f = std::freopen(file.c_str(), "w", stdout);
            (void)f;
            ::execlp("psql", "psql", "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", dir_.path().c_str(), "-U",
                     "postgres", "-d", db.c_str(), "-c", sql.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (waitExit(pid) != 0)
            throw std::runtime_error("psql failed: " + sql);
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string data() const { return dir_.path().string() + "/data"; }

    static std::filesystem::path serverBin()
    {
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql")) {
            if (std::filesystem::exists(e.path() / "bin" / "initdb"))
                return e.path() / "bin";
        }
        throw std::runtime_error("no PostgreSQL server installed");
    }

    // Runs a server program, as postgres when we are root.
    void run(const std::vector<std::string>& args) const
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (uid_ != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
                ::_exit(126);
            std::vector<char*> argv;
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            std::FILE* f = std::freopen("/dev/null", "w", stdout);
            (void)f;
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (waitExit(pid) != 0)
            throw std::runtime_error("server command failed: " + args.front());
    }

    TempDir dir_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool running_ = false;
};
