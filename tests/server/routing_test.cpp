// Several vaurel-serveur instances behind HAProxy with the repository's configuration: the code in the
// WebSocket's address sends every connection of a room to one instance, and a dead instance's codes
// move to the others while the other rooms stay where they are. Each instance keeps its own rooms here
// (SQLite): an instance answers `regarder` with a view only for the rooms it holds, which shows where
// the proxy sent the connection.
#include <gtest/gtest.h>

#include "cluster_process.h"
#include "hub_support.h"
#include "server_process.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
namespace fs = std::filesystem;

struct Routing : ::testing::Test {
  ClusterFolder folder{VAUREL_BUILD_DIR};
  std::vector<std::unique_ptr<ServerProcess>> instances;
  std::unique_ptr<Haproxy> proxy;
  std::vector<std::pair<std::string, std::size_t>> rooms;  // code, instance that holds it

  void SetUp() override {
    std::vector<int> ports;
    for (int i = 0; i < 3; ++i) {
      const fs::path data = folder.path / ("instance" + std::to_string(i));
      fs::create_directories(data);
      instances.push_back(std::make_unique<ServerProcess>(
          VAUREL_SERVER_BINARY,
          std::vector<std::string>{"--donnees", data.string(), "--port", "0", "--mandataire", "127.0.0.1",
                                   "--salles-par-heure", "1000"}));
      ports.push_back(instances.back()->port);
    }
    proxy = std::make_unique<Haproxy>(folder.path, VAUREL_SOURCE_DIR, ports);
    for (std::size_t i = 0; i < instances.size(); ++i) {
      for (int n = 0; n < 8; ++n) rooms.emplace_back(create_room(instances[i]->port), i);
    }
  }

  static std::string create_room(int port) {
    Client c;
    EXPECT_FALSE(c.connect(port));
    c.send(create_message("humain", {"ordinateur", "ordinateur", "absent", "absent", "absent"},
                          {device(true, {})}));
    const std::optional<json::object> created = c.read();
    return created ? text_of(*created, "salle") : std::string();
  }

  // What the instance the proxy chose for the code answers: "vue" when it holds the room, "erreur"
  // when it does not, nothing when no instance answered.
  std::string watch(const std::string& code) const {
    Client c;
    if (c.connect(proxy->port, {}, {}, "/jeu?salle=" + code)) return {};
    c.send(json::object{{"v", 1}, {"type", "regarder"}, {"salle", code}});
    const std::optional<json::object> answer = c.read();
    return answer ? text_of(*answer, "type") : std::string();
  }
};

TEST_F(Routing, EveryConnectionOfARoomReachesTheInstanceItsCodeLeadsTo) {
  std::vector<std::size_t> reached(instances.size());
  for (const auto& [code, holder] : rooms) {
    const std::string first = watch(code);
    ASSERT_TRUE(first == "vue" || first == "erreur") << code << ": " << first;
    for (int again = 0; again < 3; ++again) EXPECT_EQ(watch(code), first) << code;
    if (first == "vue") ++reached[holder];
  }
  // Each instance's share of the codes: 24 codes all on one instance would mean no hashing at all.
  std::size_t found = 0;
  for (std::size_t n : reached) found += n;
  EXPECT_GT(found, 0u);
  EXPECT_LT(found, rooms.size());

  // Without a code (the pages, creating a room), any instance answers.
  Client creator;
  ASSERT_FALSE(creator.connect(proxy->port));
  creator.send(create_message("humain", {"ordinateur", "absent", "absent", "absent", "absent"},
                              {device(true, {})}));
  const std::optional<json::object> created = creator.read();
  ASSERT_TRUE(created);
  EXPECT_EQ(text_of(*created, "type"), "salle_creee");
}

TEST_F(Routing, ADeadInstancesCodesLeadToTheOthersAndNoOtherRoomMoves) {
  std::vector<std::string> before;
  for (const auto& room : rooms) before.push_back(watch(room.first));
  // The instance that the most reached rooms lead to dies.
  std::vector<int> reached(instances.size());
  for (std::size_t r = 0; r < rooms.size(); ++r) reached[rooms[r].second] += before[r] == "vue";
  const std::size_t dead = static_cast<std::size_t>(std::max_element(reached.begin(), reached.end()) -
                                                    reached.begin());
  ASSERT_GT(reached[dead], 0);
  instances[dead]->kill(SIGKILL);

  // At once, a connection the dead instance refuses goes to another; once its checks have failed, the
  // proxy leaves it out altogether.
  for (std::size_t r = 0; r < rooms.size(); ++r) {
    const std::string now = watch(rooms[r].first);
    if (before[r] == "erreur") {
      // Its code may have led to the dead one: now it leads to a living one, which answers.
      EXPECT_TRUE(now == "vue" || now == "erreur") << rooms[r].first << ": " << now;
    } else if (rooms[r].second == dead) {
      EXPECT_EQ(now, "erreur") << rooms[r].first << " is answered by an instance that never held it";
    } else {
      EXPECT_EQ(now, "vue") << rooms[r].first << " moved though its instance lives";
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  for (std::size_t r = 0; r < rooms.size(); ++r) {
    if (before[r] == "vue" && rooms[r].second != dead) {
      EXPECT_EQ(watch(rooms[r].first), "vue") << rooms[r].first;
    }
  }
}

}  // namespace
}  // namespace vaurel
