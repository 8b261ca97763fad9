#include "server/protocol.h"

#include <boost/json.hpp>

#include "model/rules.h"
#include "ui/latin1.h"
#include "ui/status_panel.h"

namespace vaurel::server {

namespace json = boost::json;

namespace {

ErrorMessage field_error(std::string_view field) {
  return {"champ_invalide", "Le champ « " + std::string(field) + " » manque ou n'a pas la bonne forme."};
}

const json::value* find(const json::object& o, std::string_view key) {
  const auto it = o.find(key);
  return it == o.end() ? nullptr : &it->value();
}

std::optional<std::string> get_string(const json::object& o, std::string_view key) {
  const json::value* v = find(o, key);
  if (!v || !v->is_string()) return std::nullopt;
  return std::string(v->get_string());
}

std::optional<bool> get_bool(const json::object& o, std::string_view key) {
  const json::value* v = find(o, key);
  if (!v || !v->is_bool()) return std::nullopt;
  return v->get_bool();
}

std::optional<int> as_small_int(const json::value& v, int low, int high) {
  if (v.is_int64() && v.get_int64() >= low && v.get_int64() <= high) return static_cast<int>(v.get_int64());
  if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(high) && low <= 0) {
    return static_cast<int>(v.get_uint64());
  }
  return std::nullopt;
}

std::optional<int> ticket_from_name(std::string_view name) {
  if (name == "metro") return metro;
  if (name == "bus") return bus;
  if (name == "taxi") return taxi;
  if (name == "black") return black_ticket;
  return std::nullopt;
}

std::optional<ComputerLevel> level_from_word(std::string_view word) {
  if (word == "debutant") return ComputerLevel::debutant;
  if (word == "confirme") return ComputerLevel::confirme;
  if (word == "expert") return ComputerLevel::expert;
  return std::nullopt;
}

std::variant<Request, ErrorMessage> parse_create(const json::object& o) {
  CreateRequest r;
  const json::value* c = find(o, "configuration");
  if (!c || !c->is_object()) return field_error("configuration");
  const json::object& co = c->get_object();
  const std::optional<std::string> fugitive = get_string(co, "vaurel");
  if (!fugitive || (*fugitive != "humain" && *fugitive != "ordinateur"))
    return field_error("configuration.vaurel");
  r.configuration.fugitive_is_human = *fugitive == "humain";
  const json::value* ds = find(co, "detectives");
  if (!ds || !ds->is_array() || ds->get_array().size() != detective_count) {
    return field_error("configuration.detectives");
  }
  for (std::size_t i = 0; i < detective_count; ++i) {
    const json::value& k = ds->get_array()[i];
    if (!k.is_string()) return field_error("configuration.detectives");
    if (k.get_string() == "humain") {
      r.configuration.detective_kinds[i] = human;
    } else if (k.get_string() == "ordinateur") {
      r.configuration.detective_kinds[i] = computer;
    } else if (k.get_string() == "absent") {
      r.configuration.detective_kinds[i] = absent;
    } else {
      return field_error("configuration.detectives");
    }
  }
  const std::optional<bool> black = get_bool(co, "black_tickets");
  const std::optional<bool> limited = get_bool(co, "tickets_limites");
  if (!black) return field_error("configuration.black_tickets");
  if (!limited) return field_error("configuration.tickets_limites");
  r.configuration.black_tickets_enabled = *black;
  r.configuration.limited_tickets = *limited;
  // Absent for every client written before the levels: the débutant computer players.
  if (const json::value* level = find(co, "niveau")) {
    const std::optional<ComputerLevel> parsed =
        level->is_string() ? level_from_word(level->get_string()) : std::nullopt;
    if (!parsed) return field_error("configuration.niveau");
    r.configuration.computer_level = *parsed;
  }

  const json::value* devices = find(o, "appareils");
  // One device per role at most, and the creating one.
  if (!devices || !devices->is_array() || devices->get_array().empty() ||
      devices->get_array().size() > 1 + 1 + detective_count) {
    return field_error("appareils");
  }
  for (const json::value& d : devices->get_array()) {
    if (!d.is_object()) return field_error("appareils");
    Seats s;
    const std::optional<bool> f = get_bool(d.get_object(), "vaurel");
    const json::value* list = find(d.get_object(), "detectives");
    if (!f || !list || !list->is_array() || list->get_array().size() > detective_count) {
      return field_error("appareils");
    }
    s.fugitive = *f;
    for (const json::value& n : list->get_array()) {
      const std::optional<int> number = as_small_int(n, 0, detective_count - 1);
      if (!number) return field_error("appareils");
      s.detectives[*number] = true;
    }
    r.devices.push_back(s);
  }
  return Request{std::move(r)};
}

std::variant<Request, ErrorMessage> parse_play(const json::object& o) {
  PlayRequest r;
  const json::value* player = find(o, "joueur");
  if (!player) return field_error("joueur");
  if (player->is_string() && player->get_string() == "vaurel") {
    r.action.player = -1;
  } else if (const std::optional<int> d = as_small_int(*player, 0, detective_count - 1)) {
    r.action.player = *d;
  } else {
    return field_error("joueur");
  }
  const std::optional<std::string> action = get_string(o, "action");
  if (action == "passer" && r.action.player < 0) {
    r.action.kind = ActionKind::pass;
  } else if (action == "coup_double" && r.action.player < 0) {
    r.action.kind = ActionKind::double_move;
  } else if (action == "deplacer") {
    r.action.kind = ActionKind::move;
    const json::value* station = find(o, "station");
    const std::optional<int> s = station ? as_small_int(*station, 0, station_count - 1) : std::nullopt;
    if (!s) return field_error("station");
    const std::optional<std::string> ticket = get_string(o, "ticket");
    const std::optional<int> kind = ticket ? ticket_from_name(*ticket) : std::nullopt;
    if (!kind) return field_error("ticket");
    r.action.station = *s;
    r.action.ticket = *kind;
  } else {
    return field_error("action");
  }
  return Request{r};
}

std::optional<std::string> get_room_code(const json::object& o) {
  std::optional<std::string> code = get_string(o, "salle");
  if (!code || !is_watch_code(*code)) return std::nullopt;
  return code;
}

std::string utf8(std::string_view latin1) { return utf8_from_latin1(latin1); }

json::object tickets_object(const TicketCounts& t, bool with_black) {
  json::object o{{"metro", t.metro}, {"bus", t.bus}, {"taxi", t.taxi}};
  if (with_black) o["black"] = t.black;
  return o;
}

std::string_view kind_word(int kind) {
  if (kind == human) return "humain";
  if (kind == computer) return "ordinateur";
  return "absent";
}

std::string_view stage_word(Stage stage) {
  switch (stage) {
    case Stage::fugitive:
      return "vaurel";
    case Stage::detectives:
    case Stage::round_done:
      return "detectives";
    case Stage::over:
      break;
  }
  return "fin";
}

std::string_view end_word(GameEnd end) {
  switch (end) {
    case GameEnd::fugitive_on_detective:
      return "vaurel_sur_detective";
    case GameEnd::detective_found_fugitive:
      return "vaurel_trouve";
    case GameEnd::fugitive_won:
      return "vaurel_gagne";
    case GameEnd::none:
      break;
  }
  return "aucune";
}

const char* level_word(ComputerLevel level) {
  switch (level) {
    case ComputerLevel::confirme:
      return "confirme";
    case ComputerLevel::expert:
      return "expert";
    case ComputerLevel::debutant:
      break;
  }
  return "debutant";
}

json::object configuration_object(const GameConfiguration& c) {
  json::array kinds;
  for (int k : c.detective_kinds) kinds.emplace_back(kind_word(k));
  return {{"vaurel", c.fugitive_is_human ? "humain" : "ordinateur"},
          {"detectives", std::move(kinds)},
          {"black_tickets", c.black_tickets_enabled},
          {"tickets_limites", c.limited_tickets},
          {"niveau", level_word(c.computer_level)}};
}

json::array stations_array(const std::array<int, detective_count>& stations) {
  json::array a;
  for (int s : stations) a.emplace_back(s);
  return a;
}

// The fugitive's route, told once the game is over: a pass has no ticket.
json::object route_object(const FugitiveRoute& route) {
  json::array steps;
  for (const RouteStep& s : route.steps) {
    json::object o{{"coup", s.move},
                   {"station", s.station},
                   {"coup_double", s.double_leg},
                   {"detectives", stations_array(s.detectives)}};
    if (s.ticket >= 0) o["ticket"] = ticket_name(s.ticket);
    steps.push_back(std::move(o));
  }
  return {{"depuis_coup", route.first_move},
          {"depart", route.start},
          {"detectives_depart", stations_array(route.start_detectives)},
          {"coups", std::move(steps)}};
}

// Everything here comes from the public record: no argument holds the fugitive's hidden station.
json::object public_part(const std::string& code, const GameConfiguration& configuration,
                         const PublicRecord& shown) {
  json::object v;
  v["v"] = protocol_version;
  v["type"] = "vue";
  v["salle"] = code;
  v["configuration"] = configuration_object(configuration);
  v["tour"] = stage_word(shown.stage);
  v["coups_joues"] = shown.moves_made;
  v["prochaine_apparition"] = next_reveal_turn(shown.moves_made);
  v["vaurel"] = json::object{{"tickets", tickets_object(shown.fugitive_tickets, true)},
                             {"coups_doubles", shown.double_moves}};
  json::array detectives;
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& r = shown.detectives[d];
    json::object o{{"numero", d}, {"nom", utf8(detective_name(r.colour))}, {"joueur", kind_word(r.kind)}};
    if (r.kind != absent) {
      o["station"] = r.station;
      o["tickets"] = tickets_object(TicketCounts{r.metro_tickets, r.bus_tickets, r.taxi_tickets, 0}, false);
    }
    detectives.push_back(std::move(o));
  }
  v["detectives"] = std::move(detectives);
  json::array places;
  for (const LocationClass& l : shown.location_classes) {
    places.push_back(json::object{{"station", l.station}, {"classe", l.weight_class}});
  }
  v["lieux_possibles"] = std::move(places);
  json::array used;
  for (const std::vector<int>& turn : shown.tickets_used) {
    json::array kinds;
    for (int k : turn) kinds.emplace_back(ticket_name(k));
    used.push_back(std::move(kinds));
  }
  v["tickets_utilises"] = std::move(used);
  json::array appearances;
  for (const Appearance& a : shown.appearances) {
    appearances.push_back(json::object{{"coup", a.move}, {"station", a.station}});
  }
  v["apparitions"] = std::move(appearances);
  v["rapport"] = utf8(shown.report);
  v["etat"] = utf8(shown.status);
  if (shown.stage == Stage::detectives && !shown.humans.empty()) {
    json::array humans;
    for (int d : shown.humans) humans.emplace_back(d);
    json::array marks;
    for (int d = 0; d < detective_count; ++d) {
      if (shown.marks[d]) marks.push_back(json::object{{"numero", d}, {"station", shown.marks[d]->station}});
    }
    v["detectives_a_jouer"] = std::move(humans);
    v["marques"] = std::move(marks);
  }
  if (shown.thinking_seconds) {
    v["calcul"] = json::object{{"message", "Calcul en cours... Veuillez patienter..."},
                               {"attente", *shown.thinking_seconds}};
  }
  if (shown.stage == Stage::over) {
    json::object end{{"issue", end_word(shown.end)}, {"message", utf8(shown.end_text)}};
    if (shown.capturer >= 0) end["detective"] = shown.capturer;
    if (shown.fugitive_station) end["station_vaurel"] = *shown.fugitive_station;
    end["trajet"] = route_object(shown.route);
    v["fin"] = std::move(end);
  }
  return v;
}

json::object destinations_by_ticket(const BoardGraph& board, const GameState& game, Player player, int from,
                                    bool only_free) {
  const UsableTickets usable = usable_tickets(board, game, player, from);
  json::object o;
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (!usable.allows(kind)) continue;
    json::array to;
    for (int s : destinations(board, game, from, kind, only_free)) to.emplace_back(s);
    o[ticket_name(kind)] = std::move(to);
  }
  return o;
}

// The fugitive's own device: his station, his turn in progress, what he may do.
void add_fugitive_part(const BoardGraph& board, const Room& room, json::object& v) {
  json::object& f = v["vaurel"].as_object();
  f["station"] = room.game.fugitive.station;
  if (room.round.stage != Stage::fugitive) return;
  json::array legs;
  for (const Move& leg : room.round.legs) {
    legs.push_back(json::object{{"station", leg.station}, {"ticket", ticket_name(leg.ticket)}});
  }
  const FugitiveOptions o = fugitive_options(board, room.game, room.round);
  v["a_jouer"] = json::object{
      {"joueur", "vaurel"},
      {"depuis", o.from},
      {"destinations", o.must_pass
                           ? json::object{}
                           : destinations_by_ticket(board, room.game, Player::fugitive(), o.from, false)},
      {"doit_passer", o.must_pass},
      {"coup_double_possible", o.double_offered},
      {"coup_double_oblige", o.double_forced && !room.round.double_move},
      {"coup_double_en_cours", room.round.double_move},
      {"etapes_jouees", std::move(legs)}};
}

// A detectives' device: where each of its detectives the pass lets move may go. Worked out on the
// public game, which holds no fugitive's station.
void add_detectives_part(const BoardGraph& board, const Room& room, const Seats& seats, json::object& v) {
  if (room.shown.stage != Stage::detectives) return;
  const GameState game = public_game(room.shown, room.configuration);
  json::array mine;
  for (int d : room.shown.humans) {
    if (!seats.detectives[d]) continue;
    mine.push_back(
        json::object{{"numero", d},
                     {"destinations", destinations_by_ticket(board, game, Player::detective_number(d),
                                                             game.detectives[d].station, true)}});
  }
  if (!mine.empty()) v["a_jouer"] = json::object{{"joueur", "detectives"}, {"detectives", std::move(mine)}};
}

json::object seats_object(const Seats& s) {
  json::array ds;
  for (int d = 0; d < detective_count; ++d) {
    if (s.detectives[d]) ds.emplace_back(d);
  }
  return {{"vaurel", s.fugitive}, {"detectives", std::move(ds)}};
}

}  // namespace

std::string ticket_name(int kind) {
  switch (kind) {
    case metro:
      return "metro";
    case bus:
      return "bus";
    case taxi:
      return "taxi";
    default:
      return "black";
  }
}

std::variant<Request, ErrorMessage> parse_request(std::string_view text) {
  if (text.size() > message_limit) {
    return ErrorMessage{"trop_long", "Le message dépasse 4 Kio."};
  }
  unsigned char buffer[16384];
  json::monotonic_resource memory(buffer, sizeof buffer);
  json::parse_options options;
  options.max_depth = 8;
  boost::system::error_code ec;
  const json::value value = json::parse(text, ec, &memory, options);
  if (ec) return ErrorMessage{"json_invalide", "Le message n'est pas du JSON valide."};
  if (!value.is_object()) return ErrorMessage{"json_invalide", "Le message doit être un objet JSON."};
  const json::object& o = value.get_object();
  const json::value* version = find(o, "v");
  if (!version || !version->is_int64() || version->get_int64() != protocol_version) {
    return ErrorMessage{"version", "Version du protocole inconnue : ce serveur parle la version 1."};
  }
  const std::optional<std::string> type = get_string(o, "type");
  if (!type) return field_error("type");
  if (*type == "creer") return parse_create(o);
  if (*type == "rejoindre") {
    std::optional<std::string> room = get_room_code(o);
    std::optional<std::string> token = get_string(o, "jeton");
    if (!room) return field_error("salle");
    if (!token || token->size() > 64) return field_error("jeton");
    return Request{JoinRequest{std::move(*room), std::move(*token)}};
  }
  if (*type == "regarder") {
    std::optional<std::string> room = get_room_code(o);
    if (!room) return field_error("salle");
    return Request{WatchRequest{std::move(*room)}};
  }
  if (*type == "jouer") return parse_play(o);
  if (*type == "rejouer") return Request{ReplayRequest{}};
  if (*type == "reinviter") {
    const json::value* device = find(o, "appareil");
    const std::optional<int> n = device ? as_small_int(*device, 1, 1 + detective_count) : std::nullopt;
    if (!n) return field_error("appareil");
    return Request{ReinviteRequest{*n}};
  }
  return ErrorMessage{"type_inconnu", "Type de message inconnu."};
}

std::string presence_text(const std::vector<bool>& devices_here, bool begun) {
  json::array here;
  for (bool b : devices_here) here.emplace_back(b);
  return json::serialize(json::object{
      {"v", protocol_version}, {"type", "presences"}, {"appareils", std::move(here)}, {"commencee", begun}});
}

std::string error_text(const ErrorMessage& error) {
  return json::serialize(json::object{
      {"v", protocol_version}, {"type", "erreur"}, {"code", error.code}, {"message", error.message}});
}

std::string refusal_code(const Verdict& verdict) {
  if (verdict.not_his_seat) return "pas_son_siege";
  switch (verdict.refusal) {
    case Refusal::accepted:
      return "accepte";
    case Refusal::not_his_turn:
      return "pas_son_tour";
    case Refusal::must_pass:
      return "doit_passer";
    case Refusal::cannot_pass:
      return "ne_peut_pas_passer";
    case Refusal::no_double_move:
      return "pas_de_coup_double";
    case Refusal::must_play_double:
      return "coup_double_oblige";
    case Refusal::ticket_not_usable:
      return "ticket_inutilisable";
    case Refusal::not_linked:
      return "pas_de_liaison";
    case Refusal::station_taken:
      return "case_occupee";
    case Refusal::detective_not_moving:
      return "detective_immobile";
  }
  return "refuse";
}

std::string refusal_text(const Verdict& verdict) {
  std::string message = "Coup refusé.";
  if (verdict.not_his_seat) {
    message = "Ce joueur n'est pas tenu par cet appareil.";
  } else {
    switch (verdict.refusal) {
      case Refusal::accepted:
        break;
      case Refusal::not_his_turn:
        message = "Ce n'est pas à ce joueur de jouer.";
        break;
      case Refusal::must_pass:
        message = "Aucun ticket ne permet de partir de cette case : le vaurel doit passer son tour.";
        break;
      case Refusal::cannot_pass:
        message = "Le vaurel peut se déplacer : il ne peut pas passer son tour.";
        break;
      case Refusal::no_double_move:
        message = "Un coup double n'est pas possible maintenant.";
        break;
      case Refusal::must_play_double:
        message = "La fin de partie approche : le vaurel doit réaliser un coup double.";
        break;
      case Refusal::ticket_not_usable:
        message = "Ce ticket ne peut pas servir ici.";
        break;
      case Refusal::not_linked:
        message = "Ce ticket ne mène pas à cette case.";
        break;
      case Refusal::station_taken:
        message = "Un autre détective occupe cette case.";
        break;
      case Refusal::detective_not_moving:
        message = "Ce détective ne peut pas se déplacer maintenant.";
        break;
    }
  }
  return json::serialize(json::object{
      {"v", protocol_version}, {"type", "refus"}, {"raison", refusal_code(verdict)}, {"message", message}});
}

std::string created_text(const Room& room, const std::string& own_token,
                         const std::vector<Invitation>& invitations) {
  json::array invited;
  for (const Invitation& i : invitations) {
    invited.push_back(
        json::object{{"appareil", i.device},
                     {"jeton", i.token},
                     {"sieges", seats_object(room.devices[static_cast<std::size_t>(i.device)].seats)}});
  }
  return json::serialize(json::object{{"v", protocol_version},
                                      {"type", "salle_creee"},
                                      {"salle", room.code},
                                      {"jeton", own_token},
                                      {"invitations", std::move(invited)}});
}

std::string secret_text(const Room& room, const std::string& secret) {
  return json::serialize(
      json::object{{"v", protocol_version}, {"type", "jeton_place"}, {"salle", room.code}, {"jeton", secret}});
}

std::string invitation_text(const Room& room, const Invitation& invitation) {
  return json::serialize(
      json::object{{"v", protocol_version},
                   {"type", "invitation"},
                   {"salle", room.code},
                   {"appareil", invitation.device},
                   {"jeton", invitation.token},
                   {"sieges", seats_object(room.devices[static_cast<std::size_t>(invitation.device)].seats)}});
}

std::string reinvited_text(const Room& room, int device) {
  return json::serialize(json::object{{"v", protocol_version},
                                      {"type", "nouvelle_invitation"},
                                      {"appareil", device},
                                      {"sieges", seats_object(room.devices[static_cast<std::size_t>(device)].seats)}});
}

std::string watcher_view(const Room& room) {
  json::object v = public_part(room.code, room.configuration, room.shown);
  v["sieges"] = seats_object(Seats{});
  return json::serialize(v);
}

SharedView shared_view(const Room& room) {
  SharedView shared{json::serialize(public_part(room.code, room.configuration, room.shown))};
  shared.head.pop_back();  // the object's closing brace: each view adds its own fields first
  // His object ends with his double moves, a number: the next brace closes it.
  shared.fugitive_end = shared.head.find('}', shared.head.find("\"coups_doubles\":"));
  return shared;
}

std::string watcher_view(const SharedView& shared) {
  return shared.head + ",\"sieges\":" + json::serialize(seats_object(Seats{})) + "}";
}

std::string device_view(const BoardGraph& board, const Room& room, int device, const SharedView& shared) {
  const Seats& seats = room.devices[static_cast<std::size_t>(device)].seats;
  json::object mine;
  std::string view;
  if (seats.fugitive) {
    mine["vaurel"] = json::object{};
    add_fugitive_part(board, room, mine);
    view.reserve(shared.head.size() + 512);
    view.append(shared.head, 0, shared.fugitive_end);
    view += ",\"station\":" + std::to_string(room.game.fugitive.station);
    view.append(shared.head, shared.fugitive_end);
  } else {
    add_detectives_part(board, room, seats, mine);
    view = shared.head;
  }
  view += ",\"sieges\":" + json::serialize(seats_object(seats));
  if (const json::value* to_play = mine.if_contains("a_jouer")) view += ",\"a_jouer\":" + json::serialize(*to_play);
  return view + "}";
}

std::string device_view(const BoardGraph& board, const Room& room, int device) {
  const Seats& seats = room.devices[static_cast<std::size_t>(device)].seats;
  json::object v = public_part(room.code, room.configuration, room.shown);
  v["sieges"] = seats_object(seats);
  if (seats.fugitive) {
    add_fugitive_part(board, room, v);
  } else {
    add_detectives_part(board, room, seats, v);
  }
  return json::serialize(v);
}

}  // namespace vaurel::server
