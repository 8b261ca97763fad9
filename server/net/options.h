// vaurel-serveur's command line, and what the network layer decides with it: the address a connection
// counts under, and how many messages it may send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vaurel::server {

struct ServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8080;
  std::string data_folder;
  std::string postgresql;  // the connection string of a store several instances share, instead of the folder
  std::string site_folder;
  std::vector<std::string> origins;  // allowed besides the server's own address
  std::vector<std::string> proxies;  // peers whose X-Forwarded-For is believed, as written by to_string
  int connections_per_address = 16;
  int rooms_per_hour = 20;
  int messages_per_second = 10;  // with a burst of twice as many
  int idle_seconds = 60;         // a connection that answers no ping for this long is closed
  int thinkers = 0;              // threads for the expert's decisions; 0: the cores less one, at least one
  int thinking_limit_seconds = 10;  // beyond this wait for the expert, no new room is made with him
  bool help = false;
};

extern const char* const help_text;

// Nothing, or what is wrong with the command line (French).
std::optional<std::string> parse_options(int argc, char** argv, ServerOptions& options);

// The address the per-address limits count a connection under. Only a trusted proxy's word is taken:
// from one, the right-most address of X-Forwarded-For (all its headers joined by commas, in order) that
// is not itself a trusted proxy; from anyone else, the peer, whatever the header says. An entry that is
// not an address stops the walk at the proxy that passed it on.
std::string client_address(std::string_view peer, std::string_view forwarded_for,
                           const std::vector<std::string>& proxies);

// The addresses by which other devices reach this server, for the invitation links the page makes,
// as "http://ADDRESS:PORT/": none when it listens on this computer only (a loopback address); every
// address of `interfaces` but loopback and link-local ones when it listens on all (0.0.0.0 or ::);
// else the one it listens on.
std::vector<std::string> reachable_addresses(std::string_view listening, std::uint16_t port,
                                             const std::vector<std::string>& interfaces);

// A connection's allowance of messages: `rate` a second, saved up while it is quiet only to twice as
// many, the most it may send at once however long it kept still.
struct MessageAllowance {
  double tokens = 0;
  double at = 0;  // in seconds, on a clock that never goes back
};

MessageAllowance full_allowance(int rate, double now);
// Whether one more message may be read now; it is then taken from the allowance.
bool take_message(MessageAllowance& allowance, int rate, double now);

}  // namespace vaurel::server
