// The real vaurel-serveur in a child process on a free port of 127.0.0.1, and a small WebSocket client
// on Beast, for the tests and the load program.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vaurel::testing {

// Starts the server and waits for the line that gives its port.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;

  ServerProcess(const std::string& binary, const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], 1);
      // Nothing else of the test's: a client it closes must look closed to the server, not stay open
      // in a server restarted after it connected.
      ::close_range(3, ~0U, 0);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(binary.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    FILE* in = ::fdopen(out[0], "r");
    char line[512];
    if (!std::fgets(line, sizeof line, in)) throw std::runtime_error("the server did not start");
    const char* colon = std::strrchr(line, ':');
    port = colon ? std::atoi(colon + 1) : 0;
    std::fclose(in);
    if (port <= 0) throw std::runtime_error(std::string("no port in: ") + line);
  }
  ~ServerProcess() { kill(SIGTERM); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The exit status, or -1 when the server did not exit by itself.
  int kill(int signal) {
    if (pid <= 0) return -1;
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool alive() const { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

// The processor time a process has used so far, user and system, in seconds.
inline double process_cpu_seconds(pid_t pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return -1;
  char text[1024] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  const char* fields = std::strrchr(text, ')');
  if (!fields || n == 0) return -1;
  // Past the state, the 11th and 12th numbers are utime and stime, in clock ticks.
  long long values[13] = {};
  char state = 0;
  if (std::sscanf(fields + 2, "%c %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &state, &values[0],
                  &values[1], &values[2], &values[3], &values[4], &values[5], &values[6], &values[7], &values[8],
                  &values[9], &values[10], &values[11]) != 13) {
    return -1;
  }
  return static_cast<double>(values[10] + values[11]) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

namespace beast = boost::beast;
namespace websocket = beast::websocket;

// A blocking client: every read gives up after a few seconds instead of hanging the test.
struct Client {
  boost::asio::io_context io;
  websocket::stream<boost::asio::ip::tcp::socket> ws{io};
  beast::flat_buffer buffer;

  // Nothing when the handshake succeeded, otherwise its error.
  std::optional<std::string> connect(int port, const std::string& origin = {},
                                     const std::string& forwarded_for = {}, const std::string& target = "/jeu") {
    boost::system::error_code ec;
    ws.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                            ec);
    if (ec) return ec.message();
    timeval timeout{5, 0};
    ::setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ws.set_option(websocket::stream_base::decorator([origin, forwarded_for](websocket::request_type& r) {
      if (!origin.empty()) r.set(beast::http::field::origin, origin);
      if (!forwarded_for.empty()) r.set("X-Forwarded-For", forwarded_for);
    }));
    ws.handshake("127.0.0.1:" + std::to_string(port), target, ec);
    if (ec) return ec.message();
    return std::nullopt;
  }
  bool send(const std::string& text) {
    boost::system::error_code ec;
    ws.text(true);
    ws.write(boost::asio::buffer(text), ec);
    return !ec;
  }
  bool send(const boost::json::object& o) { return send(boost::json::serialize(o)); }
  // The next message past the notes of who is connected (the last one kept in `presence`), or nothing
  // when the connection closed or nothing came in time.
  std::optional<boost::json::object> read() {
    for (;;) {
      boost::system::error_code ec;
      buffer.consume(buffer.size());
      ws.read(buffer, ec);
      if (ec) return std::nullopt;
      boost::json::value v = boost::json::parse(beast::buffers_to_string(buffer.data()), ec);
      if (ec || !v.is_object()) return std::nullopt;
      const boost::json::value* type = v.as_object().if_contains("type");
      if (type && type->is_string() && type->as_string() == "presences") {
        presence = v.as_object();
        continue;
      }
      // A device that came by its link gets the secret it shows from then on.
      if (type && type->is_string() && type->as_string() == "jeton_place") {
        seat_token = std::string(v.as_object().at("jeton").as_string());
        continue;
      }
      return v.as_object();
    }
  }
  boost::json::object presence;
  std::string seat_token;
  void close() {
    boost::system::error_code ec;
    ws.next_layer().close(ec);
  }
};

}  // namespace vaurel::testing
