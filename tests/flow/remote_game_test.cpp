// The game played across devices, on the headless platform: the views the server sends, in the
// page's compact form, drawn with the game's own screen, and the moves this device sends back.
#include "flow/remote_game.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow_support.h"
#include "model/rules.h"
#include "ui/route_view.h"

namespace vaurel::test {
namespace {

// Plays remote games with the server's part scripted as text. The builders below assemble views
// line by line, with destinations taken from the real board, and play hands them to
// play_remote_game after the test has queued its clicks. The results are judged by the JSON sent
// back, the prompts recorded or the final pixels. Two tests replace the platform to make a refusal
// or a newer view arrive at an exact moment, and the last ones call the view reader and the
// waiting text directly.
std::string numbers(const std::vector<int>& stations) {
  std::string out;
  for (int s : stations) out += " " + std::to_string(s);
  return out;
}

std::vector<int> taxi_from(int station) { return linked_stations(shared_board(), station, taxi); }

// A game at its start: the fugitive at 21, the red detective (a person) at 50 and the yellow one
// (a person) at 90, the others absent.
std::string view_start(const std::string& seats, int turn) {
  // The six seats are the fugitive's followed by the five detectives'. The fugitive's station is
  // added only when this device holds him, so a view for the detectives leaves it out. On the
  // vaurel line the fourth number, 5, is his black tickets. A detective line gives index, kind and
  // station before the tickets, and stops after kind 0 for an absent one.
  return "vue\nsieges " + seats + "\noptions 1 1 1\ntour " + std::to_string(turn) +
         "\ncoups 0\nvaurel 4 8 11 5 2" + (seats[0] == '1' ? " 21" : "") +
         "\ndetective 0 1 50 8 10 4\ndetective 1 1 90 8 10 4\ndetective 2 0\ndetective 3 0\ndetective 4 0";
}

// turn_line has to come before dest_vaurel, because the reader refuses destinations for a player
// who has no turn line. The 2 is the taxi's ticket number, and the stations reachable with it
// follow.
std::string fugitive_turn_view(const std::string& turn_line) {
  return view_start("1 0 0 0 0 0", 0) + "\n" + turn_line + "\ndest_vaurel 2" + numbers(taxi_from(21));
}

// a_jouer lists the detectives still to move, and each one's joue_detective line precedes its own
// destinations. Both are offered at once, so the player first has to pick one.
std::string detectives_turn_view() {
  return view_start("0 1 1 0 0 0", 1) + "\ntickets 2\na_jouer 0 1\njoue_detective 0\ndest_detective 0 2" +
         numbers(taxi_from(50)) + "\njoue_detective 1\ndest_detective 1 2" + numbers(taxi_from(90));
}

// The player is pasted in as raw JSON: the fugitive must bring his own quotes, as in
// R"("vaurel")", while a detective is a bare number such as 1.
std::string move(const std::string& player, int station, const std::string& ticket) {
  return R"({"v":1,"type":"jouer","joueur":)" + player + R"(,"action":"deplacer","station":)" +
         std::to_string(station) + R"(,"ticket":")" + ticket + R"("})";
}

// Clicks must be queued before this call, because the game loop does not return to the test until
// ScenarioEnded stops it. Nothing is cleared here, so a second call on the same table also returns
// what the first one sent.
std::vector<std::string> play(FlowTable& t, const std::vector<std::string>& messages) {
  for (const std::string& m : messages) t.input().messages.push_back(m);
  EXPECT_THROW(play_remote_game(t.table), ScenarioEnded);
  return t.input().sent;
}

struct TurnCase {
  const char* name;
  std::string view;
  std::function<void(FlowTable&)> clicks;
  std::string sent;
};

TEST(RemoteGame, PlaysThisDevicesTurnsWithTheGamesChoosers) {
  const int to = taxi_from(21).front();
  // The flags after the station on the joue_vaurel line steer these cases. The first is set for a
  // pass, the second where a double move is on offer, the third where it is forced, and the last
  // two on the second leg.
  const std::vector<TurnCase> cases = {
      {"a move", fugitive_turn_view("joue_vaurel 21 0 1 0 0 0"),
       [&](FlowTable& t) {
         t.click_ticket(taxi);
         t.click_station(to);
       },
       move(R"("vaurel")", to, "taxi")},
      {"Escape brings back the tickets", fugitive_turn_view("joue_vaurel 21 0 1 0 0 0"),
       [&](FlowTable& t) {
         // Escape drops only the chosen ticket, so the ticket must be clicked again before the
         // station. Just one move may go out.
         t.click_ticket(taxi);
         t.escape();
         t.click_ticket(taxi);
         t.click_station(to);
       },
       move(R"("vaurel")", to, "taxi")},
      {"the double move", fugitive_turn_view("joue_vaurel 21 0 1 0 0 0"),
       [](FlowTable& t) { t.click_double_move(); },
       R"({"v":1,"type":"jouer","joueur":"vaurel","action":"coup_double"})"},
      {"the forced double move", fugitive_turn_view("joue_vaurel 21 0 1 1 0 0"),
       [](FlowTable& t) { t.click_anywhere(); },
       R"({"v":1,"type":"jouer","joueur":"vaurel","action":"coup_double"})"},
      {"the second leg", fugitive_turn_view("joue_vaurel 21 0 0 0 1 1"),
       [&](FlowTable& t) {
         t.click_ticket(taxi);
         t.click_station(to);
       },
       move(R"("vaurel")", to, "taxi")},
      {"a pass", fugitive_turn_view("joue_vaurel 21 1 0 0 0 0"), [](FlowTable& t) { t.click_anywhere(); },
       R"({"v":1,"type":"jouer","joueur":"vaurel","action":"passer"})"},
      {"the second of two detectives", detectives_turn_view(),
       [&](FlowTable& t) {
         // Disc 1 is the yellow detective at 90, so the move must name player 1 and one of the
         // taxi links of 90, not of 50.
         t.click_detective_disc(1);
         t.click_ticket(taxi);
         t.click_station(taxi_from(90).front());
       },
       move("1", taxi_from(90).front(), "taxi")},
  };
  for (const TurnCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new table for each case keeps leftover clicks and sent moves out of the next one.
    FlowTable t;
    c.clicks(t);
    // Comparing the whole list also catches a move sent twice or an extra message.
    EXPECT_EQ(play(t, {c.view}), std::vector<std::string>{c.sent});
  }
}

// Until every invited device has come, the game has not begun: this device's turn is not offered,
// whatever is clicked, until the page says everyone is there.
TEST(RemoteGame, PlaysNoTurnWhileInvitedDevicesAreAwaited) {
  FlowTable t;
  const int to = taxi_from(21).front();
  t.click_ticket(taxi);
  t.click_station(to);
  const std::string turn = fugitive_turn_view("joue_vaurel 21 0 1 0 0 0");
  EXPECT_TRUE(play(t, {turn + "\nattente"}).empty());
  // The two clicks were queued only once, before the first run. This expectation therefore also
  // requires that waiting leaves them unread for the turn that follows.
  EXPECT_EQ(play(t, {turn}), std::vector<std::string>{move(R"("vaurel")", to, "taxi")});
}

TEST(RemoteGame, ShowsTheDesignsPromptsAndTheEnd) {
  FlowTable t;
  const int to = taxi_from(21).front();
  t.click_ticket(taxi);
  t.click_station(to);
  // After fin, the 1 is the yellow detective named in the closing text, and the last number is the
  // station where the fugitive was found.
  const std::string over = view_start("1 0 0 0 0 0", 2) + "\ntickets 2\nfin 0 1 " + std::to_string(to);
  play(t, {fugitive_turn_view("joue_vaurel 21 0 1 0 0 0")});
  // The detectives' view is directly followed by the end, and no prompt of its own is expected
  // between the second connection text and the closing one.
  play(t, {view_start("1 0 0 0 0 0", 1) + "\na_jouer 1", over});
  const std::vector<std::string> texts = {
      "Connexion au serveur...",
      "Vaurel : cliquez sur le ticket que vous voulez utiliser, ou 2x pour réaliser un coup "
      "double.\nUtilisez "
      "les boutons sur la droite en dessous de la carte pour modifier l'affichage.",
      "Vaurel : cliquez sur votre destination en taxi ou appuyez sur Echap pour changer de ticket.",
      "Connexion au serveur...",
      "Le détective jaune a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour revenir au menu.",
  };
  // The first recorded crop is the empty prompt area, from before any text is shown.
  std::vector<PromptPixels> expected = {expected_prompt("")};
  for (const std::string& text : texts) expected.push_back(expected_prompt(latin1_from_utf8(text)));
  // Compared as a bool, so that a failure does not print whole vectors of pixels.
  EXPECT_TRUE(t.platform.prompts == expected);
}

// At the end every device shows where the fugitive was: the detectives' device draws the same screen as
// his own, and draws him where the end says he stood.
TEST(RemoteGame, AtTheEndTheDetectivesDevicesShowWhereTheFugitiveWas) {
  const auto end_screen = [](const std::string& seats, int station) {
    FlowTable t;
    // With the detectives' seats the view carries no station for the fugitive, so the last number
    // of the fin line is the only place he can be drawn from.
    play(t, {view_start(seats, 2) + "\ntickets 2\nfin 2 0 " + std::to_string(station)});
    return t.surface.pixels;
  };
  const std::vector<std::uint32_t> fugitives = end_screen("1 0 0 0 0 0", 21);
  EXPECT_TRUE(end_screen("0 1 1 0 0 0", 21) == fugitives);
  // Ending at a neighbouring station must change the picture. Without this check the equality
  // above would also hold if he were not drawn at all.
  EXPECT_FALSE(end_screen("0 1 1 0 0 0", taxi_from(21).front()) == fugitives);
}

// The end's view carries the fugitive's route: T shows it on this device too, Escape comes back to the end,
// where the route may be looked at again until the next game's view arrives.
TEST(RemoteGame, TheEndOffersTheRouteAsOftenAsThePlayersLike) {
  FlowTable t;
  const int to = taxi_from(21).front();
  // trajet gives the move count, the fugitive's station and the five detectives' stations at the
  // start. Each etape adds a move number, his new station, the ticket, one more number, and the
  // detectives' stations again.
  const std::string route =
      "\ntrajet 0 21 50 90 100 101 102\netape 1 " + std::to_string(to) + " 2 0 50 90 100 101 102";
  const std::string over =
      view_start("0 1 1 0 0 0", 2) + "\ntickets 2\nfin 0 1 " + std::to_string(to) + route;
  // T opens the route, the arrow moves within it and Escape leaves it. The click on the offer then
  // opens it a second time.
  t.input().type('T');
  t.input().type(left_arrow_key);
  t.input().type(27);
  t.click(route_offer_zone.x + 5, route_offer_zone.y + 5);
  t.escape();
  t.click_anywhere();  // declines: the end stays, and offers the route again
  play(t, {over});
  const std::string end =
      "Le détective jaune a trouvé le vaurel. Les détectives ont gagné.\nCliquez pour revenir au menu.";
  const std::string looking =
      "Flèches gauche et droite, ou boutons sous la carte : coup précédent ou suivant.\nEchap ou « Revenir à "
      "la "
      "partie » : quitter le trajet.";
  std::vector<PromptPixels> expected;
  for (const std::string& text :
       {std::string(), std::string("Connexion au serveur..."), end, looking, end, looking, end})
    expected.push_back(expected_prompt(latin1_from_utf8(text)));
  EXPECT_TRUE(t.platform.prompts == expected);
  // Back at the end, with the offer in the strip again.
  EXPECT_EQ(pixel_color(t.surface, route_offer_zone.x, route_offer_zone.y + 20), 0x000000U);
}

// A refused move leaves the game as it was: the same view asks again.
TEST(RemoteGame, ARefusalAsksAgain) {
  struct Refusing final : WrappedPlatform {
    void send(std::string_view json) override {
      // The list is tested before the move is passed on, so it is empty for the first move only.
      // That one is refused and the second goes through.
      if (inner.sent.empty()) inner.messages.push_back("refus");
      inner.send(json);
    }
  };
  Refusing platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  GameState game;
  Random random = make_random(1);
  SaveSlots slots;
  Table table{surface, shared_board(), game, random, shared_pictures(), slots};
  const int to = taxi_from(21).front();
  // The same two clicks are queued twice, once for the refused move and once for the repeat.
  for (int i = 0; i < 2; ++i) {
    const RectZone z = taxi_ticket_zone;
    platform.inner.press(z.x + 10, z.y + 10);
    platform.inner.press(shared_board().station_coords[to].x, shared_board().station_coords[to].y);
  }
  // The view is queued only once, so the second choice has to be made from the view already
  // received.
  platform.inner.messages.push_back(fugitive_turn_view("joue_vaurel 21 0 1 0 0 0"));
  EXPECT_THROW(play_remote_game(table), ScenarioEnded);
  EXPECT_EQ(platform.inner.sent, std::vector<std::string>(2, move(R"("vaurel")", to, "taxi")));
}

// Another device's move arrives while this one chooses: the choice starts again on the newer view,
// whose destinations are the ones offered.
TEST(RemoteGame, ANewerViewInterruptsAChoice) {
  struct Arriving final : WrappedPlatform {
    std::deque<std::string> later;
    std::optional<PlatformEvent> next_event(bool wait) override {
      std::optional<PlatformEvent> e = inner.next_event(wait);
      // The newer view is put in the inbox at the moment its event is handed over, never earlier.
      // Each message event takes one entry from later, so a test must supply as many views as
      // events.
      if (e && e->kind == PlatformEvent::message) {
        inner.messages.push_back(later.front());
        later.pop_front();
      }
      return e;
    }
  };
  Arriving platform;
  Surface surface = make_surface(platform);
  open_window(surface, 1000, 603, 10, 10);
  GameState game;
  Random random = make_random(1);
  SaveSlots slots;
  Table table{surface, shared_board(), game, random, shared_pictures(), slots};
  // Two different taxi links are used below, so station 21 must have at least two.
  const std::vector<int> all = taxi_from(21);
  const auto press = [&](Point p) { platform.inner.press(p.x, p.y); };
  const RectZone z = taxi_ticket_zone;
  press({z.x + 10, z.y + 10});
  PlatformEvent arrived;
  arrived.kind = PlatformEvent::message;
  // The event sits between the ticket click and the station click, so the newer view arrives while
  // a destination is being chosen.
  platform.inner.script(arrived);
  press(shared_board().station_coords[all[0]]);  // no longer offered: ignored
  press({z.x + 10, z.y + 10});
  press(shared_board().station_coords[all[1]]);
  platform.inner.messages.push_back(fugitive_turn_view("joue_vaurel 21 0 1 0 0 0"));
  // Only all[1] is still offered. Had the old choice gone on, the click on all[0] would have been
  // sent as the move.
  platform.later.push_back(view_start("1 0 0 0 0 0", 0) + "\njoue_vaurel 21 0 1 0 0 0\ndest_vaurel 2 " +
                           std::to_string(all[1]));
  EXPECT_THROW(play_remote_game(table), ScenarioEnded);
  EXPECT_EQ(platform.inner.sent, std::vector<std::string>{move(R"("vaurel")", all[1], "taxi")});
}

TEST(RemoteGame, ReadsAViewWhole) {
  // Numbers on the lieux line are read in pairs, so 3 1 7 5 gives two classes. The base view
  // already has one tickets line, which makes three in all, and the bare one at the end is kept as
  // an empty entry.
  const std::optional<RemoteView> v =
      read_remote_view(detectives_turn_view() + "\nlieux 3 1 7 5\nmarque 2 44\ntickets 3 0\ntickets");
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->holds_fugitive);
  EXPECT_TRUE(v->holds_detectives[1]);
  EXPECT_EQ(v->turn, RemoteTurn::detectives);
  EXPECT_EQ(v->game.detectives[1].station, 90);
  EXPECT_EQ(v->game.detectives[2].kind, absent);
  EXPECT_EQ(v->game.fugitive.black_tickets, 5);
  EXPECT_EQ(v->game.location_classes, (std::vector<LocationClass>{{3, 1}, {7, 5}}));
  EXPECT_EQ(v->marks[2], 44);
  EXPECT_EQ(v->tickets_used, (std::vector<std::vector<int>>{{taxi}, {black_ticket, metro}, {}}));
  ASSERT_EQ(v->detective_turns.size(), 2U);
  EXPECT_EQ(v->detective_turns[1].destinations[taxi], taxi_from(90));
  // A refusal is a valid message without a view, so it gives an empty result, whereas malformed
  // text throws.
  EXPECT_FALSE(read_remote_view("refus"));

  const std::optional<RemoteView> over = read_remote_view(
      "vue\ntour 2\ntrajet 7 21 50 90 1 2 3\netape 8 22 3 1 50 90 1 2 3\netape 9 23 -1 0 51 90 1 2 3");
  ASSERT_TRUE(over && over->route);
  const std::array<int, detective_count> then = {50, 90, 1, 2, 3};
  EXPECT_EQ(
      *over->route,
      (FugitiveRoute{7,
                     21,
                     then,
                     {RouteStep{8, 22, black_ticket, 1, then}, RouteStep{9, 23, -1, 0, {51, 90, 1, 2, 3}}}}));
  EXPECT_FALSE(read_remote_view(detectives_turn_view())->route);
}

TEST(RemoteGame, RefusesWhatIsNotAView) {
  // The cases cover a wrong or missing heading, values out of range such as turn 3, detective 5 or
  // station 199, lines with too few or too many numbers, and lines out of order, such as a step
  // before its route or destinations before their turn.
  for (const char* text :
       {"", "bonjour", "vue\ntour 3", "vue\ncoups x", "vue\ndetective 5 0", "vue\ndetective 0 1 50",
        "vue\nvaurel 1 2 3 4 5 199", "vue\ndest_vaurel 2 5", "vue\njoue_detective 0\ndest_detective 1 2 5",
        "vue\ntickets 4", "vue\nlieux 3", "vue\nattente 1",
        "vue\ncalcul", "vue\ncalcul 1 2", "vue\netape 1 2 2 0 1 2 3 4 5",
        "vue\ntrajet 0 21 1 2 3 4", "vue\ntrajet 0 21 1 2 3 4 5\netape 1 2 4 0 1 2 3 4 5",
        "vue\ntrajet 0 21 1 2 3 4 5\netape 1 2 2 3 1 2 3 4 5",
        "vue\ntrajet 0 21 1 2 3 4 5\netape 1 200 2 0 1 2 3 4 5"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(read_remote_view(text), std::invalid_argument);
  }
}

TEST(RemoteGame, SaysWhoseTurnItIs) {
  // The yellow detective is named because this device holds the red one and only yellow is left to
  // others. With no a_jouer line the text stays plural. An attente or calcul line takes precedence
  // over whose turn it is.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {view_start("0 1 0 0 0 0", 0), "Au tour du vaurel..."},
      {view_start("0 1 0 0 0 0", 1) + "\na_jouer 0 1", "Au tour du détective jaune..."},
      {view_start("1 0 0 0 0 0", 1), "Au tour des détectives..."},
      {fugitive_turn_view("joue_vaurel 21 0 1 0 0 0") + "\nattente", "En attente des joueurs invités..."},
      {view_start("0 1 0 0 0 0", 0) + "\ncalcul 12", "Calcul en cours... Veuillez patienter..."},
      {view_start("1 0 0 0 0 0", 1) + "\ncalcul 1", "Calcul en cours... Veuillez patienter..."},
  };
  for (const auto& [view, text] : cases) {
    EXPECT_EQ(remote_waiting_text(*read_remote_view(view)), latin1_from_utf8(text));
  }
}

}  // namespace
}  // namespace vaurel::test
