// A cluster of the tests' own on 127.0.0.1: a PostgreSQL 15 made for the test in a folder of the build
// tree, vaurel-serveur instances, and HAProxy with the repository's configuration, each on a port of its
// own, all stopped with the test. PostgreSQL refuses to run as root: under root (as in CI) it runs as
// `nobody`, otherwise as the current user.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vaurel::testing {

inline constexpr const char* postgres_bin = "/usr/lib/postgresql/15/bin";
inline constexpr const char* haproxy_binary = "/usr/sbin/haproxy";

// A port of 127.0.0.1 free a moment ago (the kernel's choice).
inline int free_port() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
    ::close(s);
    throw std::runtime_error("no free port");
  }
  ::close(s);
  return ntohs(a.sin_port);
}

inline bool port_open(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool open = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return open;
}

// Waits until `ready` holds, for at most `seconds`.
template <class Ready>
bool wait_until(Ready ready, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// The user who runs PostgreSQL: nobody under root, else whoever runs the tests.
struct RunAs {
  bool other = ::geteuid() == 0;
  uid_t uid = ::geteuid();
  gid_t gid = ::getegid();
  RunAs() {
    if (!other) return;
    const passwd* p = ::getpwnam("nobody");
    if (!p) throw std::runtime_error("no user nobody to run PostgreSQL");
    uid = p->pw_uid;
    gid = p->pw_gid;
  }
};

// A child process, its output in a file; killed and waited for at the end.
struct Child {
  pid_t pid = -1;

  Child() = default;
  Child(const std::vector<std::string>& argv, const std::filesystem::path& log,
        const std::vector<std::string>& environment = {}, const RunAs* as = nullptr) {
    pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      // None of the test's own connections: a device the test closes must look closed to the server,
      // not stay open in a PostgreSQL or an instance started after it connected.
      ::close_range(3, ~0U, 0);
      for (const std::string& e : environment) ::putenv(const_cast<char*>(e.c_str()));
      if (as && as->other && (::setgid(as->gid) != 0 || ::setgroups(0, nullptr) != 0 || ::setuid(as->uid) != 0)) {
        ::_exit(126);
      }
      // Whatever ends the program that started it (a test's abort included) ends it too.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  Child(Child&& o) noexcept : pid(o.pid) { o.pid = -1; }
  Child& operator=(Child&& o) noexcept {
    std::swap(pid, o.pid);
    return *this;
  }
  ~Child() { stop(SIGKILL); }

  // The exit code, or -1 when it did not exit by itself.
  int stop(int signal) {
    if (pid <= 0) return -1;
    ::kill(pid, signal);
    return wait();
  }
  int wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool alive() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

// A folder of the build tree for one test's processes, removed afterwards.
struct ClusterFolder {
  std::filesystem::path path;
  explicit ClusterFolder(const std::string& build_dir) {
    std::string name = build_dir + "/grappe-XXXXXX";
    if (!::mkdtemp(name.data())) throw std::runtime_error("mkdtemp " + name);
    path = name;
    // PostgreSQL's user must reach its own folder inside.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_exec);
  }
  ~ClusterFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// PostgreSQL in `folder`/pg: its data, its socket (the only way in: no password opens its TCP port)
// and its log.
struct Postgres {
  std::filesystem::path folder;
  int port = free_port();
  RunAs as;
  Child process;

  explicit Postgres(const std::filesystem::path& parent) : folder(parent / "pg") {
    std::filesystem::create_directories(folder);
    if (as.other && ::chown(folder.c_str(), as.uid, as.gid) != 0) throw std::runtime_error("chown");
    Child init({std::string(postgres_bin) + "/initdb", "-D", (folder / "data").string(), "-U", "vaurel",
                "--auth-local=trust", "--auth-host=scram-sha-256", "--no-sync", "-E", "UTF8", "--locale=C"},
               folder / "initdb.log", {}, &as);
    if (init.wait() != 0) throw std::runtime_error("initdb: " + read_file(folder / "initdb.log"));
    start();
  }

  std::string conninfo() const {
    return "host=" + folder.string() + " port=" + std::to_string(port) + " dbname=postgres user=vaurel";
  }

  // Listens on its port and its socket; returns once it takes connections.
  void start() {
    process = Child({std::string(postgres_bin) + "/postgres", "-D", (folder / "data").string(), "-p",
                     std::to_string(port), "-k", folder.string(), "-c", "listen_addresses=127.0.0.1"},
                    folder / "postgres.log", {}, &as);
    const std::string socket = (folder / (".s.PGSQL." + std::to_string(port))).string();
    if (!wait_until([&] { return std::filesystem::exists(socket) && port_open(port); }, 30)) {
      throw std::runtime_error("PostgreSQL did not start: " + read_file(folder / "postgres.log"));
    }
    // The socket appears before the server accepts sessions: the log says when it does.
    if (!wait_until(
            [&] { return read_file(folder / "postgres.log").find("ready to accept connections") !=
                         std::string::npos; },
            30)) {
      throw std::runtime_error("PostgreSQL is not ready: " + read_file(folder / "postgres.log"));
    }
    std::ofstream(folder / "postgres.log", std::ios::trunc);
  }
  // SIGINT: the fast shutdown, every session cut; SIGQUIT: the immediate one, as a crash.
  void stop(int signal = SIGINT) { process.stop(signal); }
};

// HAProxy with server/haproxy.cfg and one `server` line per instance's port.
struct Haproxy {
  int port = free_port();
  Child process;

  Haproxy(const std::filesystem::path& folder, const std::string& source_dir, const std::vector<int>& instances) {
    std::string config = read_file(std::filesystem::path(source_dir) / "server/haproxy.cfg");
    for (std::size_t i = 0; i < instances.size(); ++i) {
      config += "  server instance" + std::to_string(i + 1) + " 127.0.0.1:" + std::to_string(instances[i]) + "\n";
    }
    const std::filesystem::path file = folder / "haproxy.cfg";
    std::ofstream(file) << config;
    process = Child({haproxy_binary, "-db", "-f", file.string()}, folder / "haproxy.log",
                    {"VAUREL_ECOUTE=127.0.0.1:" + std::to_string(port)});
    if (!wait_until([&] { return port_open(port) || !process.alive(); }, 10) || !process.alive()) {
      throw std::runtime_error("HAProxy did not start: " + read_file(folder / "haproxy.log"));
    }
  }
};

}  // namespace vaurel::testing
