// The real server over 127.0.0.1: whole games between WebSocket clients, reconnections, refusals,
// hostile messages, and a server killed with SIGKILL in the middle of games and started again.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "hub_support.h"
#include "server_process.h"
#include "support/test_seed.h"

namespace vaurel {
namespace {

using namespace vaurel::testing;
namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    char name[] = "/tmp/vaurel-serveur-XXXXXX";
    path = ::mkdtemp(name);
  }
  ~Folder() { fs::remove_all(path); }
};

std::vector<std::string> server_arguments(const fs::path& data, const fs::path& site) {
  return {"--donnees",
          data.string(),
          "--site",
          site.string(),
          "--port",
          "0",
          "--connexions-par-adresse",
          "64",
          "--salles-par-heure",
          "1000",
          "--messages-par-seconde",
          "200"};
}

// Whether a new connection is taken within about a second, once the server has seen a place given back.
bool connects_soon(int port) {
  for (int tries = 0; tries < 50; ++tries) {
    Client next;
    if (!next.connect(port)) return true;
    ::usleep(20000);
  }
  return false;
}

// The next message past the views that say the computer thinks (counted in `thinking`); with no count,
// the next message.
std::optional<json::object> past_thinking(Client& c, int* thinking) {
  for (;;) {
    std::optional<json::object> m = c.read();
    if (!m || !thinking || !m->contains("calcul")) return m;
    EXPECT_EQ(text_of(m->at("calcul").as_object(), "message"), "Calcul en cours... Veuillez patienter...");
    EXPECT_GE(m->at("calcul").as_object().at("attente").as_int64(), 1);
    EXPECT_FALSE(m->contains("a_jouer"));
    ++*thinking;
  }
}

// A room of a human fugitive on one device and three human detectives on another, with a watcher.
struct Game {
  int port;
  std::unique_ptr<Client> fugitive = std::make_unique<Client>();
  std::unique_ptr<Client> detectives = std::make_unique<Client>();
  std::unique_ptr<Client> watcher = std::make_unique<Client>();
  std::string room, fugitive_token, detectives_token;
  std::optional<json::object> last_fugitive, last_detectives, last_watcher;

  explicit Game(int port, const char* level = "debutant") : port(port) {
    EXPECT_FALSE(fugitive->connect(port));
    json::object create = create_message("humain", {"humain", "humain", "ordinateur", "humain", "absent"},
                                         {device(true, {}), device(false, {0, 1, 3})});
    create["configuration"].as_object()["niveau"] = level;
    fugitive->send(create);
    const json::object created = *fugitive->read();
    room = text_of(created, "salle");
    fugitive_token = text_of(created, "jeton");
    detectives_token = std::string(created.at("invitations").as_array()[0].at("jeton").as_string());
    last_fugitive = fugitive->read();
    join_detectives();
    EXPECT_FALSE(watcher->connect(port));
    watcher->send(json::object{{"v", 1}, {"type", "regarder"}, {"salle", room}});
    last_watcher = watcher->read();
  }
  void join_detectives() {
    EXPECT_FALSE(detectives->connect(port));
    detectives->send(
        json::object{{"v", 1}, {"type", "rejoindre"}, {"salle", room}, {"jeton", detectives_token}});
    last_detectives = detectives->read();
    // Come by the invitation's link, the device shows its own secret from then on.
    if (!detectives->seat_token.empty()) detectives_token = detectives->seat_token;
  }
  bool over() const { return last_watcher && text_of(*last_watcher, "tour") == "fin"; }
  // One move of whoever must play; each of the three connections then hears of it, but for a step of
  // the fugitive's turn that is not its end, which only his device hears of (past the views that say the
  // computer thinks, counted in `thinking` where given).
  bool step(Random& random, int* thinking = nullptr) {
    Client* mover = fugitive.get();
    std::optional<json::object> move = choose_move(*last_fugitive, random);
    if (!move) {
      mover = detectives.get();
      move = choose_move(*last_detectives, random);
    }
    if (!move || !mover->send(*move)) return false;
    last_fugitive = past_thinking(*fugitive, thinking);
    if (last_fugitive && fugitive_turn_goes_on(*last_fugitive)) return true;
    last_detectives = past_thinking(*detectives, thinking);
    last_watcher = past_thinking(*watcher, thinking);
    return last_fugitive && last_detectives && last_watcher && text_of(*last_watcher, "type") == "vue";
  }
};

struct Integration : ::testing::Test {
  Folder data, site;
  std::unique_ptr<ServerProcess> server;
  void SetUp() override {
    std::ofstream(site.path / "index.html") << "<!doctype html><title>Le vaurel</title>";
    start();
  }
  // Stopped as a service manager stops it, the server ends cleanly (and, under the sanitizers, without
  // a fault or a leak).
  void TearDown() override { EXPECT_EQ(server->kill(SIGTERM), 0); }
  void start() {
    server = std::make_unique<ServerProcess>(VAUREL_SERVER_BINARY, server_arguments(data.path, site.path));
  }
};

TEST_F(Integration, WholeGamesWithAReconnectionAndTheWatcherNeverSeesTheStation) {
  Random random = make_random(test_seed());
  for (int g = 0; g < 3; ++g) {
    Game game(server->port);
    for (int steps = 0; !game.over(); ++steps) {
      ASSERT_LT(steps, 400);
      ASSERT_TRUE(game.step(random)) << "game " << g << " step " << steps;
      EXPECT_FALSE(game.last_watcher->at("vaurel").as_object().contains("station") && !game.over());
      EXPECT_FALSE(game.last_detectives->at("vaurel").as_object().contains("station") && !game.over());
      if (steps == 5) {  // the detectives' device loses its connection and comes back
        const json::object before = *game.last_detectives;
        game.detectives->close();
        std::optional<json::object> again;
        for (int tries = 0; tries < 50 && !(again && text_of(*again, "type") == "vue"); ++tries) {
          auto c = std::make_unique<Client>();
          ASSERT_FALSE(c->connect(server->port));
          c->send(json::object{
              {"v", 1}, {"type", "rejoindre"}, {"salle", game.room}, {"jeton", game.detectives_token}});
          again = c->read();
          if (again && text_of(*again, "type") == "vue") {
            game.detectives = std::move(c);
          } else {
            ::usleep(20000);  // the server has not seen the close yet: the seat is still taken
          }
        }
        ASSERT_EQ(text_of(*again, "type"), "vue");
        EXPECT_EQ(*again, before);
      }
    }
    EXPECT_TRUE(game.last_fugitive->contains("fin"));
    EXPECT_TRUE(game.last_watcher->at("fin").as_object().contains("station_vaurel"));
  }
}

TEST_F(Integration, RefusalsWrongTokensAndHostileMessagesAnswerAndTheServerLivesOn) {
  Game game(server->port);
  // An illegal move: the detectives play during the fugitive's turn.
  game.detectives->send(json::object{{"v", 1},
                                     {"type", "jouer"},
                                     {"joueur", 0},
                                     {"action", "deplacer"},
                                     {"station", 1},
                                     {"ticket", "taxi"}});
  EXPECT_EQ(text_of(*game.detectives->read(), "raison"), "pas_son_tour");
  // A wrong token.
  Client stranger;
  ASSERT_FALSE(stranger.connect(server->port));
  std::string wrong = game.detectives_token;
  wrong[5] = wrong[5] == '0' ? '1' : '0';
  stranger.send(json::object{{"v", 1}, {"type", "rejoindre"}, {"salle", game.room}, {"jeton", wrong}});
  EXPECT_EQ(text_of(*stranger.read(), "code"), "jeton_invalide");
  // Too long for the protocol: an error; far too long: the connection is closed.
  stranger.send(std::string(5000, 'x'));
  EXPECT_EQ(text_of(*stranger.read(), "code"), "trop_long");
  stranger.send(std::string(100 * 1024, 'x'));
  EXPECT_FALSE(stranger.read());
  // Garbage: a few errors, then a closed connection.
  Client garbage;
  ASSERT_FALSE(garbage.connect(server->port));
  for (int i = 0; i < 20 && garbage.send("{{"); ++i) {
  }
  int errors = 0;
  while (std::optional<json::object> m = garbage.read()) errors += text_of(*m, "code") == "json_invalide";
  EXPECT_EQ(errors, 5);
  // Text that is not UTF-8: the WebSocket layer closes the connection.
  Client binary;
  ASSERT_FALSE(binary.connect(server->port));
  binary.send("\x01\xff{");
  EXPECT_FALSE(binary.read());
  // A flood of moves, refused ones that are no fault by themselves: the rate limit answers, then closes.
  // On a server that allows few messages a second, so that the allowance runs out however slowly a
  // loaded machine reads them.
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--messages-par-seconde", "10"});  // in bursts of 20
  ServerProcess strict(VAUREL_SERVER_BINARY, arguments);
  Game flooded(strict.port);
  const std::string refused = json::serialize(json::object{{"v", 1},
                                                           {"type", "jouer"},
                                                           {"joueur", 0},
                                                           {"action", "deplacer"},
                                                           {"station", 1},
                                                           {"ticket", "taxi"}});
  for (int i = 0; i < 3000 && flooded.detectives->send(refused); ++i) {
  }
  int refusals = 0, slow_down = 0;
  while (std::optional<json::object> m = flooded.detectives->read()) {
    refusals += text_of(*m, "type") == "refus";
    slow_down += text_of(*m, "code") == "trop_de_messages";
  }
  EXPECT_GE(refusals, 19);  // the burst of 20, less the join
  EXPECT_EQ(slow_down, 5);
  // The servers and the other room go on.
  EXPECT_TRUE(strict.alive());
  EXPECT_TRUE(server->alive());
  Random random = make_random(3);
  EXPECT_TRUE(game.step(random));
}

// Every message is JSON text: a binary frame, even one that holds a request, is refused and closes the
// connection with the WebSocket's code for data it does not take.
TEST_F(Integration, ABinaryFrameIsRefused) {
  Client binary;
  ASSERT_FALSE(binary.connect(server->port));
  binary.ws.binary(true);
  boost::system::error_code ec;
  binary.ws.write(boost::asio::buffer(
                      json::serialize(json::object{{"v", 1}, {"type", "regarder"}, {"salle", "ZZZZZZZZ"}})),
                  ec);
  ASSERT_FALSE(ec);
  EXPECT_FALSE(binary.read());
  EXPECT_EQ(binary.ws.reason().code, websocket::close_code::unknown_data);
  EXPECT_TRUE(server->alive());
}

// Forty messages at once, just after a room is made (its write still being synced): every reply comes,
// in order, then the errors of the rate limit, the fifth of which is followed by a proper close.
TEST_F(Integration, EveryReplyAndTheErrorBeforeACloseReachTheDevice) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--messages-par-seconde", "10"});  // in bursts of 20
  ServerProcess strict(VAUREL_SERVER_BINARY, arguments);
  Client phone;
  ASSERT_FALSE(phone.connect(strict.port));
  const std::string create = json::serialize(create_message(
      "humain", {"humain", "absent", "absent", "absent", "absent"}, {device(true, {}), device(false, {0})}));
  const std::string refused = json::serialize(json::object{
      {"v", 1}, {"type", "jouer"}, {"joueur", 0}, {"action", "deplacer"}, {"station", 1}, {"ticket", "taxi"}});
  // The forty frames in one write, as a device's burst arrives: masked, as a client's must be, with a
  // key of zeros that leaves the text as it is.
  std::string frames;
  for (int i = 0; i < 40; ++i) {
    const std::string& text = i == 0 ? create : refused;
    ASSERT_LT(text.size(), 65536u);
    frames += '\x81';
    if (text.size() < 126) {  // the shortest length's form, as the protocol requires
      frames += static_cast<char>(0x80 | text.size());
    } else {
      frames += static_cast<char>(0x80 | 126);
      frames += static_cast<char>(text.size() >> 8);
      frames += static_cast<char>(text.size() & 0xff);
    }
    frames.append(4, '\0');
    frames += text;
  }
  boost::asio::write(phone.ws.next_layer(), boost::asio::buffer(frames));
  std::vector<std::string> got;
  while (std::optional<json::object> m = phone.read()) got.push_back(text_of(*m, "type") + text_of(*m, "code"));
  std::vector<std::string> expected = {"salle_creee", "vue"};
  expected.insert(expected.end(), 19, "refus");
  expected.insert(expected.end(), 5, "erreurtrop_de_messages");
  EXPECT_EQ(got, expected);
  EXPECT_EQ(phone.ws.reason().code, websocket::close_code::policy_error);
  EXPECT_TRUE(strict.alive());
}

TEST_F(Integration, AConnectionThatAnswersNoPingIsClosed) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--delai-inactivite", "2"});
  ServerProcess quick(VAUREL_SERVER_BINARY, arguments);
  const std::string watch =
      json::serialize(json::object{{"v", 1}, {"type", "regarder"}, {"salle", "ZZZZZZZZ"}});
  Client awake, asleep;
  ASSERT_FALSE(awake.connect(quick.port));
  ASSERT_FALSE(asleep.connect(quick.port));
  // A client that talks is kept; one that neither talks nor answers the pings is let go.
  for (int i = 0; i < 4; ++i) {
    awake.send(watch);
    const std::optional<json::object> answer = awake.read();
    ASSERT_TRUE(answer) << "after " << i * 600 << " ms";
    EXPECT_EQ(text_of(*answer, "code"), "salle_inconnue");
    ::usleep(600000);
  }
  asleep.send(watch);
  EXPECT_FALSE(asleep.read());
}

TEST_F(Integration, AnAddressOpensSoManyConnectionsAndMakesSoManyRoomsAnHour) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--connexions-par-adresse", "3", "--salles-par-heure", "2"});
  ServerProcess strict(VAUREL_SERVER_BINARY, arguments);
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 3; ++i) {
    clients.push_back(std::make_unique<Client>());
    ASSERT_FALSE(clients.back()->connect(strict.port));
  }
  Client fourth;
  EXPECT_TRUE(fourth.connect(strict.port));  // refused with HTTP 429
  const json::object create =
      create_message("ordinateur", {"humain", "absent", "absent", "absent", "absent"}, {device(false, {0})});
  std::vector<std::string> answers;
  for (auto& c : clients) {
    c->send(create);
    const std::optional<json::object> m = c->read();
    answers.push_back(m ? text_of(*m, "type") + text_of(*m, "code") : "nothing");
  }
  EXPECT_EQ(answers, (std::vector<std::string>{"salle_creee", "salle_creee", "erreurtrop_de_salles"}));
  // A connection that ends makes room for another.
  clients[0]->close();
  EXPECT_TRUE(connects_soon(strict.port));
}

// A TCP connection that opens and says nothing (a handshake never made) holds a place of its address as
// a game's connection does: a few of them do not keep everyone else out.
TEST_F(Integration, AHandshakeNotYetMadeHoldsAPlaceOfItsAddress) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--connexions-par-adresse", "3"});
  ServerProcess strict(VAUREL_SERVER_BINARY, arguments);
  boost::asio::io_context io;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> silent;
  for (int i = 0; i < 3; ++i) {
    silent.push_back(std::make_unique<boost::asio::ip::tcp::socket>(io));
    silent.back()->connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(strict.port)});
  }
  Client refused;
  EXPECT_TRUE(refused.connect(strict.port));  // HTTP 429
  silent.pop_back();
  EXPECT_TRUE(connects_soon(strict.port));
}

// A browser keeps a few connections open after a page: at the address's limit, such a connection between
// two requests gives way to the next one, where a handshake never made does not.
TEST_F(Integration, AConnectionKeptAliveAfterAPageGivesWayAtTheLimit) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--connexions-par-adresse", "2"});
  ServerProcess strict(VAUREL_SERVER_BINARY, arguments);
  boost::asio::io_context io;
  beast::tcp_stream kept(io);
  kept.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(strict.port)});
  beast::http::request<beast::http::empty_body> request(beast::http::verb::get, "/", 11);
  request.set(beast::http::field::host, "127.0.0.1");
  request.keep_alive(true);
  beast::http::write(kept, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> page;
  beast::http::read(kept, buffer, page);
  ASSERT_EQ(page.result(), beast::http::status::ok);
  ASSERT_TRUE(page.keep_alive());
  boost::asio::ip::tcp::socket silent(io);
  silent.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(strict.port)});
  Client game;
  EXPECT_FALSE(game.connect(strict.port));  // in the place of the page's connection
  Client more;
  EXPECT_TRUE(more.connect(strict.port));  // the silent one and the game's hold both places
}

// With no descriptor left, the server leaves the waiting connections in the listen queue without
// spinning on them, and serves them once connections that end have given descriptors back.
TEST_F(Integration, WithNoDescriptorLeftTheServerWaitsWithoutSpinningAndThenServes) {
  ServerProcess limited(VAUREL_SERVER_BINARY, server_arguments(data.path, site.path));
  const auto served = [&limited] {
    Client next;
    if (next.connect(limited.port)) return std::optional<json::object>();
    next.send(json::object{{"v", 1}, {"type", "regarder"}, {"salle", "ZZZZZZZZ"}});
    return next.read();
  };
  // Someone is served first. (Built with the sanitizers, the server then has checked the type of the
  // errors it makes, a check that needs a descriptor of its own and could not be made once none is left.)
  const std::optional<json::object> first = served();
  ASSERT_TRUE(first);
  EXPECT_EQ(text_of(*first, "code"), "salle_inconnue");
  int open_now = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/" + std::to_string(limited.pid) + "/fd"))
    ++open_now;
  const rlimit few{static_cast<rlim_t>(open_now + 4), static_cast<rlim_t>(open_now + 4)};
  ASSERT_EQ(::prlimit(limited.pid, RLIMIT_NOFILE, &few, nullptr), 0);
  boost::asio::io_context io;
  std::vector<std::unique_ptr<boost::asio::ip::tcp::socket>> silent;
  for (int i = 0; i < 20; ++i) {
    silent.push_back(std::make_unique<boost::asio::ip::tcp::socket>(io));
    silent.back()->connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(limited.port)});
  }
  ::usleep(300000);
  const double before = process_cpu_seconds(limited.pid);
  ::usleep(1000000);
  const double used = process_cpu_seconds(limited.pid) - before;
  EXPECT_GE(before, 0);
  EXPECT_LT(used, 0.25) << "seconds of processor in one second of waiting";
  silent.clear();
  std::optional<json::object> answer;
  for (int tries = 0; tries < 100 && !answer; ++tries) {
    answer = served();
    if (!answer) ::usleep(20000);
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(text_of(*answer, "code"), "salle_inconnue");
}

// Behind a trusted proxy, each player's address has its own limit; from anyone else the header is not
// believed.
TEST_F(Integration, BehindATrustedProxyTheLimitsCountTheClientsAddress) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--connexions-par-adresse", "1", "--mandataire", "127.0.0.1"});
  ServerProcess proxied(VAUREL_SERVER_BINARY, arguments);
  Client first, second, again;
  EXPECT_FALSE(first.connect(proxied.port, {}, "203.0.113.1"));
  EXPECT_FALSE(second.connect(proxied.port, {}, "203.0.113.2"));
  EXPECT_TRUE(again.connect(proxied.port, {}, "198.51.100.7, 203.0.113.1"));  // refused with HTTP 429

  arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--connexions-par-adresse", "1"});
  ServerProcess direct(VAUREL_SERVER_BINARY, arguments);
  Client one, other;
  EXPECT_FALSE(one.connect(direct.port, {}, "203.0.113.1"));
  EXPECT_TRUE(other.connect(direct.port, {}, "203.0.113.2"));
}

TEST_F(Integration, TheOriginOfABrowserPageMustBeTheServersOwn) {
  Client other, own;
  EXPECT_TRUE(other.connect(server->port, "http://ailleurs.example"));
  EXPECT_FALSE(own.connect(server->port, "http://127.0.0.1:" + std::to_string(server->port)));
}

// An origin given with --origine is allowed as written, and nothing that merely begins or ends like it.
TEST_F(Integration, AnOriginGivenIsAllowedExactly) {
  std::vector<std::string> arguments = server_arguments(data.path, site.path);
  arguments.insert(arguments.end(), {"--origine", "https://jeu.exemple.fr"});
  ServerProcess allowing(VAUREL_SERVER_BINARY, arguments);
  struct Case {
    const char* origin;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://jeu.exemple.fr", true},       {"https://jeu.exemple.fr.ailleurs.example", false},
      {"https://jeu.exemple.fr:8443", false}, {"https://jeu.exemple.f", false},
      {"http://jeu.exemple.fr", false},       {"https://autre.jeu.exemple.fr", false},
  };
  for (const Case& c : cases) {
    Client client;
    EXPECT_EQ(!client.connect(allowing.port, c.origin), c.allowed) << c.origin;
  }
}

TEST_F(Integration, PagesAreServedAndNothingOutsideTheirFolder) {
  auto get = [&](const std::string& target) {
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server->port)});
    beast::http::request<beast::http::empty_body> request(beast::http::verb::get, target, 11);
    request.set(beast::http::field::host, "127.0.0.1");
    beast::http::write(stream, request);
    beast::flat_buffer buffer;
    beast::http::response<beast::http::string_body> response;
    beast::http::read(stream, buffer, response);
    return response;
  };
  const auto page = get("/");
  EXPECT_EQ(page.result(), beast::http::status::ok);
  EXPECT_EQ(page.body(), "<!doctype html><title>Le vaurel</title>");
  EXPECT_EQ(page[beast::http::field::content_type], "text/html; charset=utf-8");
  EXPECT_EQ(get("/../" + data.path.filename().string() + "/vaurel-serveur.sqlite").result(),
            beast::http::status::not_found);
  EXPECT_EQ(get("/absent.js").result(), beast::http::status::not_found);
  const auto health = get("/sante");
  EXPECT_EQ(health.result(), beast::http::status::ok);
  EXPECT_EQ(health.body(), "ok\n");
}

TEST_F(Integration, TheRoomsAddressMayCarryTheRoomsCode) {
  const struct {
    const char* target;
    bool opens;
  } cases[] = {{"/jeu", true}, {"/jeu?salle=K7QW2HXM", true}, {"/jeu?", true},
               {"/jeux", false}, {"/jeu/salle", false}, {"/?salle=K7QW2HXM", false}};
  for (const auto& c : cases) {
    Client client;
    EXPECT_EQ(!client.connect(server->port, {}, {}, c.target), c.opens) << c.target;
  }
}

// Another process holds the store's write lock, as a full disk or a data folder made read-only would
// refuse writes: the move is refused with `stockage` and not played, the server lives on and serves the
// rooms, and once the disk takes writes again the same move is played.
TEST_F(Integration, ADiskThatRefusesWritesRefusesTheMoveAndPlayGoesOnOnceItWrites) {
  Random random = make_random(test_seed());
  Game game(server->port);
  // The server waits a few seconds for a busy disk before it gives up: the device waits longer.
  const timeval patient{20, 0};
  ::setsockopt(game.fugitive->ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &patient,
               sizeof patient);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data.path / "vaurel-serveur.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  const json::object move = *choose_move(*game.last_fugitive, random);
  const json::object seen = *game.last_detectives;
  for (int attempt = 0; attempt < 2; ++attempt) {  // once after the wait, then at once
    ASSERT_TRUE(game.fugitive->send(move));
    const std::optional<json::object> refused = game.fugitive->read();
    ASSERT_TRUE(refused) << "attempt " << attempt;
    EXPECT_EQ(text_of(*refused, "code"), "stockage") << json::serialize(*refused);
  }
  EXPECT_TRUE(server->alive());
  // The rooms are still served as they stand.
  Client late;
  EXPECT_FALSE(late.connect(server->port));
  late.send(json::object{{"v", 1}, {"type", "regarder"}, {"salle", game.room}});
  const std::optional<json::object> watched = late.read();
  ASSERT_TRUE(watched);
  EXPECT_EQ(watched->at("coups_joues"), seen.at("coups_joues"));

  ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::optional<json::object> answer;
  for (int attempt = 0; attempt < 40; ++attempt) {
    ASSERT_TRUE(game.fugitive->send(move));
    answer = game.fugitive->read();
    ASSERT_TRUE(answer);
    if (text_of(*answer, "type") == "vue") break;
    EXPECT_EQ(text_of(*answer, "code"), "stockage");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_EQ(text_of(*answer, "type"), "vue");
  game.last_fugitive = answer;
  if (!fugitive_turn_goes_on(*answer)) {
    game.last_detectives = game.detectives->read();
    game.last_watcher = game.watcher->read();
    ASSERT_TRUE(game.last_detectives);
    EXPECT_GT(game.last_detectives->at("coups_joues").as_int64(), seen.at("coups_joues").as_int64());
  }
  for (int s = 0; s < 6 && !game.over(); ++s) ASSERT_TRUE(game.step(random));
}

// SIGKILL at random moments of games in progress, restarts on the same data folder: every device gets
// back the view it last had (or the one after, for a move the server took but had not answered), and
// the games finish.
TEST_F(Integration, AServerKilledInTheMiddleOfGamesGoesOnWhereItWas) {
  Random random = make_random(test_seed());
  std::vector<std::unique_ptr<Game>> games;
  for (int g = 0; g < 3; ++g) games.push_back(std::make_unique<Game>(server->port));
  for (int kill = 0; kill < 4; ++kill) {
    for (auto& game : games) {
      for (int s = draw_below(random, 6); s > 0 && !game->over(); --s) ASSERT_TRUE(game->step(random));
    }
    // Sometimes a move is on its way when the server dies.
    const bool in_flight = draw_below(random, 2) == 0 && !games[0]->over();
    if (in_flight) {
      if (std::optional<json::object> m = choose_move(*games[0]->last_fugitive, random)) {
        games[0]->fugitive->send(*m);
      } else if (std::optional<json::object> d = choose_move(*games[0]->last_detectives, random)) {
        games[0]->detectives->send(*d);
      }
    }
    server->kill(SIGKILL);
    start();
    for (std::size_t g = 0; g < games.size(); ++g) {
      Game& game = *games[g];
      game.port = server->port;
      const json::object before = *game.last_detectives;
      game.fugitive = std::make_unique<Client>();
      EXPECT_FALSE(game.fugitive->connect(server->port));
      game.fugitive->send(json::object{
          {"v", 1}, {"type", "rejoindre"}, {"salle", game.room}, {"jeton", game.fugitive_token}});
      game.last_fugitive = game.fugitive->read();
      game.detectives = std::make_unique<Client>();
      game.join_detectives();
      game.watcher = std::make_unique<Client>();
      EXPECT_FALSE(game.watcher->connect(server->port));
      game.watcher->send(json::object{{"v", 1}, {"type", "regarder"}, {"salle", game.room}});
      game.last_watcher = game.watcher->read();
      ASSERT_TRUE(game.last_detectives && text_of(*game.last_detectives, "type") == "vue") << "game " << g;
      if (!(in_flight && g == 0)) {
        EXPECT_EQ(*game.last_detectives, before) << "game " << g << " after kill " << kill;
      } else {
        EXPECT_GE(game.last_detectives->at("coups_joues").as_int64(), before.at("coups_joues").as_int64());
      }
    }
  }
  for (auto& game : games) {
    for (int steps = 0; !game->over(); ++steps) {
      ASSERT_LT(steps, 400);
      ASSERT_TRUE(game->step(random));
    }
  }
}

// Against the expert: every move hands the turn to the computer, whose thinking each connection is shown
// before its answer. While it thinks, the fugitive's device plays out of turn and the detectives' device
// leaves and comes back; then the server is killed with decisions in flight, and started again, every
// device finds every move it was told of, and the games go on.
TEST_F(Integration, AServerKilledWhileTheExpertThinksKeepsEveryMoveItTold) {
  Random random = make_random(test_seed());
  std::vector<std::unique_ptr<Game>> games;
  for (int g = 0; g < 3; ++g) games.push_back(std::make_unique<Game>(server->port, "expert"));
  int thinking = 0;
  // The fugitive's first move: the expert plans his detectives.
  for (auto& game : games) {
    // (A double move is begun, then played, before the turn is over.)
    std::optional<json::object> m, shown = game->last_fugitive;
    for (int legs = 0; legs < 3 && shown && !shown->contains("calcul"); ++legs) {
      m = choose_move(*shown, random);
      ASSERT_TRUE(m);
      ASSERT_TRUE(game->fugitive->send(*m));
      shown = game->fugitive->read();
    }
    // Told of his move and that the computer thinks...
    ASSERT_TRUE(shown && shown->contains("calcul"));
    EXPECT_GE(shown->at("coups_joues").as_int64(), 1);
    // ... he plays again, out of turn whether the computer has answered yet or not.
    ASSERT_TRUE(game->fugitive->send(*m));
    game->detectives->close();
    game->join_detectives();
    if (game->last_detectives->contains("calcul")) game->last_detectives = past_thinking(*game->detectives, &thinking);
    // The refusal and the computer's answer, in either order.
    int refusals = 0;
    for (int i = 0; i < 2; ++i) {
      std::optional<json::object> m = past_thinking(*game->fugitive, &thinking);
      ASSERT_TRUE(m);
      if (text_of(*m, "type") == "refus") {
        EXPECT_EQ(text_of(*m, "raison"), "pas_son_tour");
        ++refusals;
      } else {
        game->last_fugitive = m;
      }
    }
    EXPECT_EQ(refusals, 1);
    // The watcher saw each leg of the fugitive's turn too, none showing where he went.
    do {
      game->last_watcher = past_thinking(*game->watcher, &thinking);
    } while (game->last_watcher && text_of(*game->last_watcher, "tour") == "vaurel");
    ASSERT_TRUE(game->last_fugitive && game->last_detectives && game->last_watcher);
    EXPECT_TRUE(game->last_detectives->contains("a_jouer"));
    EXPECT_EQ(text_of(*game->last_watcher, "tour"), "detectives");
  }
  for (int kill = 0; kill < 2; ++kill) {
    // A detective's move in every room, told back with the computer thinking on it: then the kill.
    std::vector<json::object> told;
    for (auto& game : games) {
      if (game->over()) {
        told.push_back(*game->last_watcher);
        continue;
      }
      std::optional<json::object> m = choose_move(*game->last_detectives, random);
      Client* mover = game->detectives.get();
      if (!m) {
        m = choose_move(*game->last_fugitive, random);
        mover = game->fugitive.get();
      }
      ASSERT_TRUE(m);
      ASSERT_TRUE(mover->send(*m));
      const std::optional<json::object> seen = game->watcher->read();
      ASSERT_TRUE(seen);
      told.push_back(*seen);
    }
    server->kill(SIGKILL);
    start();
    for (std::size_t g = 0; g < games.size(); ++g) {
      Game& game = *games[g];
      game.port = server->port;
      game.watcher = std::make_unique<Client>();
      EXPECT_FALSE(game.watcher->connect(server->port));
      game.watcher->send(json::object{{"v", 1}, {"type", "regarder"}, {"salle", game.room}});
      std::optional<json::object> now = game.watcher->read();
      if (now && now->contains("calcul")) now = past_thinking(*game.watcher, &thinking);
      ASSERT_TRUE(now && text_of(*now, "type") == "vue") << "game " << g;
      // No person has moved since: what they were told stands, the computer's answer at most added.
      const json::object& before = told[g];
      EXPECT_EQ(now->at("coups_joues"), before.at("coups_joues")) << "game " << g;
      EXPECT_EQ(now->at("tickets_utilises"), before.at("tickets_utilises")) << "game " << g;
      for (int d : {0, 1, 3}) {
        EXPECT_EQ(now->at("detectives").as_array()[d].at("station"),
                  before.at("detectives").as_array()[d].at("station"))
            << "game " << g << ", detective " << d;
      }
      game.last_watcher = now;
      game.fugitive = std::make_unique<Client>();
      EXPECT_FALSE(game.fugitive->connect(server->port));
      game.fugitive->send(json::object{
          {"v", 1}, {"type", "rejoindre"}, {"salle", game.room}, {"jeton", game.fugitive_token}});
      game.last_fugitive = past_thinking(*game.fugitive, &thinking);
      game.detectives = std::make_unique<Client>();
      game.join_detectives();
      if (game.last_detectives && game.last_detectives->contains("calcul"))
        game.last_detectives = past_thinking(*game.detectives, &thinking);
      ASSERT_TRUE(game.last_fugitive && game.last_detectives);
    }
  }
  // And the games go on.
  for (auto& game : games) {
    for (int s = 0; s < 3 && !game->over(); ++s) ASSERT_TRUE(game->step(random, &thinking));
  }
  EXPECT_GT(thinking, 0);
}

}  // namespace
}  // namespace vaurel
