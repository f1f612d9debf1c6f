// A throwaway PostgreSQL cluster for one test: initdb into a temporary folder, a server that
// listens only on a unix socket in that folder, stopped and deleted at the end. PostgreSQL
// refuses to run as root, so under root (CI) the cluster belongs to the unprivileged "nobody".
#pragma once

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace cstest {

class PgCluster {
 public:
  PgCluster() {
    std::string bin = BinDir();
    if (bin.empty() || !std::filesystem::exists(bin + "/initdb")) {
      why_ = "PostgreSQL's initdb is not installed (scripts/install-deps installs it)";
      return;
    }
    char tmpl[] = "/tmp/countersteer-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
      why_ = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    if (geteuid() == 0) {
      passwd* nobody = getpwnam("nobody");
      if (!nobody) {
        why_ = "running as root and there is no user \"nobody\" to own the cluster";
        return;
      }
      uid_ = nobody->pw_uid;
      gid_ = nobody->pw_gid;
      if (chown(dir_.c_str(), uid_, gid_) != 0) {
        why_ = "cannot hand the cluster folder to \"nobody\"";
        return;
      }
    }
    std::string data = dir_ + "/data";
    if (Run({bin + "/initdb", "-D", data, "-A", "trust", "-U", "cs", "-E", "UTF8", "--no-sync"}) != 0) {
      why_ = "initdb failed (see " + dir_ + "/run.log)";
      return;
    }
    if (Run({bin + "/pg_ctl", "-D", data, "-w", "-t", "60", "-l", dir_ + "/server.log", "-o",
             "-c listen_addresses='' -k " + dir_ + " -c fsync=off -c full_page_writes=off", "start"}) != 0) {
      why_ = "the PostgreSQL server did not start (see " + dir_ + "/server.log)";
      return;
    }
    started_ = true;
    conninfo_ = "host=" + dir_ + " port=5432 user=cs dbname=postgres";
  }
  ~PgCluster() {
    if (started_) Run({BinDir() + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  PgCluster(const PgCluster&) = delete;

  bool available() const { return started_; }
  const std::string& why() const { return why_; }
  const std::string& conninfo() const { return conninfo_; }

 private:
  static std::string BinDir() {
    std::string out;
    if (FILE* p = popen("pg_config --bindir 2>/dev/null", "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, p)) out += buffer;
      pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // Runs a PostgreSQL tool as the cluster's owner, its output into run.log; the exit status.
  int Run(const std::vector<std::string>& args) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      int log = open((dir_ + "/run.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
      }
      if (geteuid() == 0 && (setgid(gid_) != 0 || setuid(uid_) != 0)) _exit(126);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string dir_, conninfo_, why_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  bool started_ = false;
};

}  // namespace cstest
