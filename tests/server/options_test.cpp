#include "server/net/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace vaurel {
namespace {

TEST(ServerOptions, TrustedProxiesAreReadOnceEachAndAWrongOneIsRefused) {
  std::vector<std::string> words = {"vaurel-serveur",  "--donnees",    "/tmp/x",
                                    "--mandataire",    "10.0.0.1",     "--mandataire",
                                    "::ffff:10.0.0.2", "--mandataire", "fd00::1"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  server::ServerOptions options;
  EXPECT_EQ(server::parse_options(static_cast<int>(argv.size()), argv.data(), options), std::nullopt);
  EXPECT_EQ(options.proxies, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "fd00::1"}));

  words = {"vaurel-serveur", "--donnees", "/tmp/x", "--mandataire", "proxy.example"};
  argv.clear();
  for (std::string& w : words) argv.push_back(w.data());
  server::ServerOptions wrong;
  EXPECT_EQ(server::parse_options(static_cast<int>(argv.size()), argv.data(), wrong),
            "adresse de mandataire invalide : proxy.example");
}

TEST(ServerOptions, TheClientsAddressIsTakenFromXForwardedForOnlyThroughTrustedProxies) {
  const std::vector<std::string> proxies = {"10.0.0.1", "10.0.0.2", "fd00::1"};
  struct Case {
    const char* peer;
    const char* forwarded_for;
    const char* client;
  };
  const std::vector<Case> cases = {
      // Anyone else's header is ignored.
      {"203.0.113.9", "198.51.100.1", "203.0.113.9"},
      {"203.0.113.9", "", "203.0.113.9"},
      {"::ffff:203.0.113.9", "198.51.100.1", "203.0.113.9"},
      // One proxy: the address it saw, whatever the client wrote before it.
      {"10.0.0.1", "198.51.100.1", "198.51.100.1"},
      {"10.0.0.1", "1.2.3.4, 198.51.100.1", "198.51.100.1"},
      {"10.0.0.1", " 198.51.100.1 ", "198.51.100.1"},
      {"::ffff:10.0.0.1", "198.51.100.1", "198.51.100.1"},
      {"fd00::1", "2001:db8::5", "2001:db8::5"},
      // A chain of proxies: the right-most address that is not one of them.
      {"10.0.0.2", "198.51.100.1,10.0.0.1", "198.51.100.1"},
      {"10.0.0.2", "10.0.0.1, 198.51.100.1, 10.0.0.1", "198.51.100.1"},
      // A client that writes a trusted proxy's address cannot hide behind it: the walk goes on left,
      // and when nothing is left, the left-most proxy is the client.
      {"10.0.0.1", "10.0.0.2", "10.0.0.2"},
      // A trusted proxy with no header: the proxy itself.
      {"10.0.0.1", "", "10.0.0.1"},
      // Something that is not an address stops the walk at the proxy that passed it on.
      {"10.0.0.1", "198.51.100.1, inconnu", "10.0.0.1"},
      {"10.0.0.2", "inconnu, 10.0.0.1", "10.0.0.1"},
      {"10.0.0.1", "198.51.100.1,", "10.0.0.1"},
      {"10.0.0.1", "198.51.100.1:4000", "10.0.0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::client_address(c.peer, c.forwarded_for, proxies), c.client)
        << c.peer << " / " << c.forwarded_for;
  }
  EXPECT_EQ(server::client_address("10.0.0.1", "198.51.100.1", {}), "10.0.0.1");
}

// Ten messages a second: a connection may send twenty at once, and however long it kept still, never
// more.
TEST(ServerOptions, InvitationsUseAnAddressOtherDevicesReach) {
  const std::vector<std::string> machine = {"127.0.0.1", "192.168.1.23", "169.254.7.1", "::1", "fe80::1",
                                            "2001:db8::5", "10.0.0.4"};
  struct Case {
    const char* listening;
    std::vector<std::string> links;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1", {}},
      {"::1", {}},
      {"0.0.0.0", {"http://192.168.1.23:8080/", "http://[2001:db8::5]:8080/", "http://10.0.0.4:8080/"}},
      {"::", {"http://192.168.1.23:8080/", "http://[2001:db8::5]:8080/", "http://10.0.0.4:8080/"}},
      {"192.168.1.23", {"http://192.168.1.23:8080/"}},
      {"2001:db8::5", {"http://[2001:db8::5]:8080/"}},
      {"not an address", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::reachable_addresses(c.listening, 8080, machine), c.links) << c.listening;
  }
  EXPECT_TRUE(server::reachable_addresses("0.0.0.0", 8080, {"127.0.0.1"}).empty()) << "a machine off any network";
}

TEST(ServerOptions, AQuietConnectionSavesUpTwiceItsRateAtMost) {
  const int rate = 10;
  const auto burst = [&](server::MessageAllowance& allowance, double now) {
    int taken = 0;
    while (taken <= 100 * rate && server::take_message(allowance, rate, now)) ++taken;
    return taken;
  };
  server::MessageAllowance fresh = server::full_allowance(rate, 100);
  EXPECT_EQ(burst(fresh, 100), 2 * rate);
  struct Case {
    double quiet;  // seconds since the last burst emptied it
    int taken;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {0.25, 2}, {1, rate}, {2, 2 * rate}, {3600, 2 * rate}}) {
    server::MessageAllowance allowance = server::full_allowance(rate, 100);
    burst(allowance, 100);
    EXPECT_EQ(burst(allowance, 100 + c.quiet), c.taken) << "after " << c.quiet << " s";
  }
}

}  // namespace
}  // namespace vaurel
