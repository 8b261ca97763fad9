/*
 * Turns a device's JSON text into a request for the hub, and the hub's answers and room states
 * into JSON text. Incoming text goes through Boost.JSON, is copied into the protocol's own tree,
 * checked by read_request and then mapped to the hub's types. Outgoing views start from the room's
 * public record, to which a device's view adds its seats, its possible moves and, for the
 * fugitive's device, his station. Views can be built whole, or from a SharedView serialized once
 * per room state and completed by splicing text for each connection. Both ways must give the same
 * JSON, so a change to one needs the matching change to the other.
 */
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

// Each number indexes the flags directly, so it must already lie between 0 and detective_count -
// 1.
Seats seats_from(const protocol::Seats& s) {
  Seats seats;
  seats.fugitive = s.fugitive;
  for (int d : s.detectives) seats.detectives[static_cast<std::size_t>(d)] = true;
  return seats;
}

// The reverse of seats_from: flags set at 0 and 3 become the list [0, 3], in ascending order.
protocol::Seats seats_message(const Seats& s) {
  protocol::Seats seats{s.fugitive, {}};
  for (int d = 0; d < detective_count; ++d) {
    if (s.detectives[d]) seats.detectives.push_back(d);
  }
  return seats;
}

// The hub's requests, from the definitions': the devices' seats as flags, a move as the room's action.
std::variant<Request, ErrorMessage> hub_request(protocol::Request&& request) {
  if (auto* c = std::get_if<protocol::CreateRequest>(&request)) {
    CreateRequest r{c->configuration, {}};
    for (const protocol::Seats& s : c->devices) r.devices.push_back(seats_from(s));
    return Request{std::move(r)};
  }
  if (auto* j = std::get_if<protocol::JoinRequest>(&request)) {
    // The code's form is checked here, before the hub sees the request; whether such a room exists
    // is not decided here.
    if (!is_watch_code(j->room)) return field_error("salle");
    return Request{JoinRequest{std::move(j->room), std::move(j->token)}};
  }
  if (auto* w = std::get_if<protocol::WatchRequest>(&request)) {
    if (!is_watch_code(w->room)) return field_error("salle");
    return Request{WatchRequest{std::move(w->room)}};
  }
  if (auto* p = std::get_if<protocol::PlayRequest>(&request)) {
    PlayRequest r;
    r.action.player = p->player;
    r.action.kind = p->kind == protocol::PlayKind::pass          ? ActionKind::pass
                    : p->kind == protocol::PlayKind::double_move ? ActionKind::double_move
                                                                 : ActionKind::move;
    // A play may come without a station or ticket. The action then holds 0 and metro as fillers,
    // which say nothing about what the player chose.
    r.action.station = p->station.value_or(0);
    r.action.ticket = p->ticket.value_or(metro);
    return Request{r};
  }
  if (auto* again = std::get_if<protocol::ReinviteRequest>(&request)) return Request{ReinviteRequest{again->device}};
  // Whatever matched none of the tests above ends here, so a new kind of protocol request needs
  // its own branch or it would be played as a replay.
  return Request{ReplayRequest{}};
}

std::string utf8(std::string_view latin1) { return utf8_from_latin1(latin1); }

// The pages know three turns and the room four stages: round_done is still shown as the
// detectives' turn.
protocol::Turn turn_of(Stage stage) {
  switch (stage) {
    case Stage::fugitive:
      return protocol::Turn::fugitive;
    case Stage::detectives:
    case Stage::round_done:
      return protocol::Turn::detectives;
    case Stage::over:
      break;
  }
  return protocol::Turn::over;
}

// Everything here comes from the public record: no argument holds the fugitive's hidden station.
protocol::View public_part(const std::string& code, const GameConfiguration& configuration,
                           const PublicRecord& shown) {
  protocol::View v;
  v.room = code;
  v.configuration = configuration;
  v.turn = turn_of(shown.stage);
  v.moves_made = shown.moves_made;
  v.next_reveal = next_reveal_turn(shown.moves_made);
  const TicketCounts& t = shown.fugitive_tickets;
  // The station stays empty here, because this part goes to everyone; device_view adds it for the
  // fugitive's own device.
  v.fugitive = protocol::FugitiveShown{{t.metro, t.bus, t.taxi, t.black}, shown.double_moves, std::nullopt};
  for (int d = 0; d < detective_count; ++d) {
    const DetectiveRecord& r = shown.detectives[d];
    protocol::DetectiveShown shown_one{d, utf8(detective_name(r.colour)), r.kind, std::nullopt, std::nullopt};
    // An absent detective is still listed, so positions in the list match detective numbers, but
    // without station or tickets.
    if (r.kind != absent) {
      shown_one.station = r.station;
      shown_one.tickets = protocol::Tickets{r.metro_tickets, r.bus_tickets, r.taxi_tickets, std::nullopt};
    }
    v.detectives.push_back(std::move(shown_one));
  }
  v.possible_locations = shown.location_classes;
  v.tickets_used = shown.tickets_used;
  for (const Appearance& a : shown.appearances) v.appearances.push_back(protocol::Appearance{a.move, a.station});
  v.report = utf8(shown.report);
  v.status = utf8(shown.status);
  if (shown.stage == Stage::detectives && !shown.humans.empty()) {
    v.detectives_to_play = shown.humans;
    // emplace makes the list present even when no detective is marked yet: an empty list during
    // the detectives' turn, no list at all outside it.
    std::vector<protocol::Mark>& marks = v.marks.emplace();
    for (int d = 0; d < detective_count; ++d) {
      if (shown.marks[d]) marks.push_back(protocol::Mark{d, shown.marks[d]->station});
    }
  }
  if (shown.thinking_seconds) {
    v.thinking = protocol::Thinking{"Calcul en cours... Veuillez patienter...", *shown.thinking_seconds};
  }
  // The fugitive's final station and route enter the public view only once the game is over. A
  // negative capturer means that no detective is named.
  if (shown.stage == Stage::over) {
    protocol::End& end = v.end.emplace();
    end.outcome = shown.end;
    end.message = utf8(shown.end_text);
    if (shown.capturer >= 0) end.detective = shown.capturer;
    end.fugitive_station = shown.fugitive_station;
    end.route = shown.route;
  }
  return v;
}

// Fills one list per ticket kind, at the kind's own index. Kinds that cannot be used from this
// station keep their default entry, so the positions never shift. The loop needs the ticket values
// from metro to black_ticket to be consecutive.
protocol::Destinations destinations_by_ticket(const BoardGraph& board, const GameState& game, Player player,
                                              int from, bool only_free) {
  const UsableTickets usable = usable_tickets(board, game, player, from);
  protocol::Destinations d;
  for (int kind = metro; kind <= black_ticket; ++kind) {
    if (usable.allows(kind)) d.by_ticket[static_cast<std::size_t>(kind)] = destinations(board, game, from, kind, only_free);
  }
  return d;
}

// The fugitive's own device, during his turn: what he may do.
std::optional<protocol::ToPlay> fugitive_to_play(const BoardGraph& board, const Room& room) {
  if (room.round.stage != Stage::fugitive) return std::nullopt;
  const FugitiveOptions o = fugitive_options(board, room.game, room.round);
  protocol::FugitiveToPlay f;
  f.from = o.from;
  if (!o.must_pass) f.destinations = destinations_by_ticket(board, room.game, Player::fugitive(), o.from, false);
  f.must_pass = o.must_pass;
  f.double_possible = o.double_offered;
  // Forced is reported only until the double move has begun; from then on double_in_progress and
  // the legs already played describe it.
  f.double_forced = o.double_forced && !room.round.double_move;
  f.double_in_progress = room.round.double_move;
  for (const Move& leg : room.round.legs) f.legs_played.push_back(protocol::Leg{leg.station, leg.ticket});
  return f;
}

// A detectives' device: where each of its detectives the pass lets move may go. Worked out on the
// public game, which holds no fugitive's station.
std::optional<protocol::ToPlay> detectives_to_play(const BoardGraph& board, const Room& room, const Seats& seats) {
  if (room.shown.stage != Stage::detectives) return std::nullopt;
  const GameState game = public_game(room.shown, room.configuration);
  protocol::DetectivesToPlay mine;
  for (int d : room.shown.humans) {
    if (!seats.detectives[d]) continue;
    mine.detectives.push_back(protocol::DetectiveToPlay{
        d, destinations_by_ticket(board, game, Player::detective_number(d), game.detectives[d].station, true)});
  }
  // No detective of this device is left to move: the view then has no choices at all, rather than
  // an empty list.
  if (mine.detectives.empty()) return std::nullopt;
  return mine;
}

// The fugitive's seat decides first: a device that holds it gets his choices only, even if it also
// holds detectives.
std::optional<protocol::ToPlay> to_play(const BoardGraph& board, const Room& room, const Seats& seats) {
  return seats.fugitive ? fugitive_to_play(board, room) : detectives_to_play(board, room, seats);
}

}  // namespace

// Copies the parsed value recursively into a tree that owns its strings, so nothing in it depends
// on the parser's memory. A null keeps the default kind. Boost.JSON gives uint64 only above the
// int64 range, for instance 9223372036854775808; such numbers and fractions keep their kind but
// not their value. The depth of recursion is that of the input, which parse_request limits.
protocol::Json json_tree(const json::value& v) {
  protocol::Json t;
  switch (v.kind()) {
    case json::kind::null:
      break;
    case json::kind::bool_:
      t.kind = protocol::Json::Kind::boolean;
      t.boolean = v.get_bool();
      break;
    case json::kind::int64:
      t.kind = protocol::Json::Kind::integer;
      t.integer = v.get_int64();
      break;
    case json::kind::uint64:
    case json::kind::double_:
      t.kind = protocol::Json::Kind::number;  // beyond every whole number the messages hold
      break;
    case json::kind::string:
      t.kind = protocol::Json::Kind::string;
      t.text = std::string(v.get_string());
      break;
    case json::kind::array:
      t.kind = protocol::Json::Kind::array;
      for (const json::value& item : v.get_array()) t.items.push_back(json_tree(item));
      break;
    case json::kind::object:
      t.kind = protocol::Json::Kind::object;
      for (const json::key_value_pair& m : v.get_object()) {
        t.members.push_back(protocol::JsonMember{std::string(m.key()), json_tree(m.value())});
      }
      break;
  }
  return t;
}

// A kind outside metro to black_ticket gets the black ticket's word instead of reading past the
// table.
std::string ticket_name(int kind) {
  return std::string(protocol::ticket_words[static_cast<std::size_t>(kind >= metro && kind <= black_ticket ? kind : black_ticket)]);
}

std::variant<Request, ErrorMessage> parse_request(std::string_view text) {
  if (text.size() > message_limit) {
    return ErrorMessage{"trop_long", "Le message dépasse 4 Kio."};
  }
  // Parsing uses this stack buffer first and the heap only when it is full. The resource must
  // outlive the value built in it, hence the order of the declarations.
  unsigned char buffer[16384];
  json::monotonic_resource memory(buffer, sizeof buffer);
  json::parse_options options;
  // Deeper nesting makes the parse fail, and is answered like any other invalid JSON.
  options.max_depth = 8;
  boost::system::error_code ec;
  const json::value value = json::parse(text, ec, &memory, options);
  if (ec) return ErrorMessage{"json_invalide", "Le message n'est pas du JSON valide."};
  std::variant<protocol::Request, ErrorMessage> read = protocol::read_request(json_tree(value));
  if (ErrorMessage* e = std::get_if<ErrorMessage>(&read)) return std::move(*e);
  return hub_request(std::move(std::get<protocol::Request>(read)));
}

std::string presence_text(const std::vector<bool>& devices_here, bool begun) {
  return protocol::write_message(protocol::Presences{devices_here, begun});
}

std::string error_text(const ErrorMessage& error) { return protocol::write_message(error); }

// The wrong seat comes before the rule's refusal, as in refusal_text, so both name the same
// reason. The table is indexed by the refusal's numeric value and must keep the order of that
// enumeration.
std::string refusal_code(const Verdict& verdict) {
  if (verdict.not_his_seat) return std::string(protocol::not_his_seat_words.reason);
  return std::string(protocol::refusal_words[static_cast<std::size_t>(verdict.refusal)].reason);
}

std::string refusal_text(const Verdict& verdict) {
  const protocol::RefusalWords& words = verdict.not_his_seat
                                            ? protocol::not_his_seat_words
                                            : protocol::refusal_words[static_cast<std::size_t>(verdict.refusal)];
  return protocol::write_message(protocol::Refused{std::string(words.reason), std::string(words.message)});
}

std::string created_text(const Room& room, const std::string& own_token,
                         const std::vector<Invitation>& invitations) {
  protocol::Created created{room.code, own_token, {}};
  // Each invitation's device number is an index into the room's devices, from which its seats are
  // read.
  for (const Invitation& i : invitations) {
    created.invitations.push_back(protocol::Invitation{
        i.device, i.token, seats_message(room.devices[static_cast<std::size_t>(i.device)].seats)});
  }
  return protocol::write_message(created);
}

std::string secret_text(const Room& room, const std::string& secret) {
  return protocol::write_message(protocol::SeatSecret{room.code, secret});
}

std::string invitation_text(const Room& room, const Invitation& invitation) {
  return protocol::write_message(protocol::InvitationAgain{
      room.code, invitation.device, invitation.token,
      seats_message(room.devices[static_cast<std::size_t>(invitation.device)].seats)});
}

std::string reinvited_text(const Room& room, int device) {
  return protocol::write_message(
      protocol::Reinvited{device, seats_message(room.devices[static_cast<std::size_t>(device)].seats)});
}

protocol::View public_view(const Room& room) { return public_part(room.code, room.configuration, room.shown); }

std::string watcher_view(const Room& room) {
  protocol::View v = public_view(room);
  // Present but empty seats: a watcher holds none.
  v.seats = protocol::Seats{};
  return protocol::write_message(v);
}

SharedView shared_view(const Room& room) {
  SharedView shared{protocol::write_message(public_view(room))};
  shared.head.pop_back();  // the object's closing brace: each view adds its own fields first
  // His object ends with his double moves, a number: the next brace closes it.
  shared.fugitive_end = shared.head.find('}', shared.head.find("\"coups_doubles\":"));
  return shared;
}

std::string watcher_view(const SharedView& shared) {
  return shared.head + ",\"sieges\":" + protocol::to_json(protocol::Seats{}) + "}";
}

// `shared` must come from the same state of the room: the head is text already written, while the
// station and the choices are read from the room now. The fields are appended in the order
// write_message gives them, station inside the fugitive's object, then seats, then choices.
std::string device_view(const BoardGraph& board, const Room& room, int device, const SharedView& shared) {
  const Seats& seats = room.devices[static_cast<std::size_t>(device)].seats;
  std::string view;
  if (seats.fugitive) {
    view.reserve(shared.head.size() + 512);
    view.append(shared.head, 0, shared.fugitive_end);
    view += ",\"station\":" + std::to_string(room.game.fugitive.station);
    view.append(shared.head, shared.fugitive_end);
  } else {
    view = shared.head;
  }
  view += ",\"sieges\":" + protocol::to_json(seats_message(seats));
  // With nothing to play the key is left out altogether.
  if (const std::optional<protocol::ToPlay> mine = to_play(board, room, seats)) {
    view += ",\"a_jouer\":" + protocol::to_json(*mine);
  }
  // Puts back the closing brace that shared_view removed.
  return view + "}";
}

// Builds the same view as a structure and serializes it whole, with no text splicing; suited to a
// single connection.
std::string device_view(const BoardGraph& board, const Room& room, int device) {
  const Seats& seats = room.devices[static_cast<std::size_t>(device)].seats;
  protocol::View v = public_view(room);
  if (seats.fugitive) v.fugitive.station = room.game.fugitive.station;
  v.seats = seats_message(seats);
  v.to_play = to_play(board, room, seats);
  return protocol::write_message(v);
}

}  // namespace vaurel::server
