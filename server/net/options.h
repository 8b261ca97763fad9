// vaurel-serveur's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vaurel::server {

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8080;
  std::string data_folder;
  std::string site_folder;
  std::vector<std::string> origins;  // allowed besides the server's own address
  int connections_per_address = 16;
  int rooms_per_hour = 20;
  int messages_per_second = 10;  // with a burst of twice as many
  int idle_seconds = 60;         // a connection that answers no ping for this long is closed
  bool help = false;
};

extern const char* const help_text;

// Nothing, or what is wrong with the command line (French).
std::optional<std::string> parse_options(int argc, char** argv, ServerOptions& options);

}  // namespace vaurel::server
