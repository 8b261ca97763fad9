/*
 * Writes the requests and the server's messages as JSON text and reads them back. Each is an
 * object with "v" and "type", followed by its fields; the type's word picks the struct on reading,
 * and the variant's alternative picks the word on writing. Most fields go through Fields<T> with a
 * FieldWriter or FieldReader, while moves, destinations, whose turn it is and route steps have
 * shapes handled by hand. A bad request yields an ErrorMessage for the device; a bad server
 * message yields nothing.
 */
#include "protocol/messages.h"

namespace vaurel::protocol {

namespace {

// In the order of Request's alternatives, since write_request indexes it with request.index().
// Changing one order without the other would send wrong types.
constexpr std::array<std::string_view, 6> request_types = {"creer",  "rejoindre", "regarder",
                                                           "jouer", "rejouer",   "reinviter"};
// In the order of ServerMessage's alternatives; write_server_message picks the word by that place.
constexpr std::array<std::string_view, 8> message_types = {"vue",    "refus",      "presences",  "salle_creee",
                                                           "erreur", "jeton_place", "invitation", "nouvelle_invitation"};

// {"v":1,"type":"…", then the fields, then the closing brace.
template <class T>
void write_object(std::string& out, std::string_view type, const T& message) {
  out += "{\"v\":";
  out += std::to_string(version);
  out += ",\"type\":";
  append_json_string(out, type);
  // Starts with `first` false because "v" and "type" stand before: each field then brings its own
  // comma, and a struct without fields still gives a well-formed object.
  FieldWriter writer{out, false};
  Fields<T>::each(writer, message);
  out += '}';
}

// `field` may be a path such as "configuration.vaurel", as FieldReader builds it.
ErrorMessage field_error(std::string_view field) {
  return {"champ_invalide", "Le champ « " + std::string(field) + " » manque ou n'a pas la bonne forme."};
}

template <class T>
std::variant<Request, ErrorMessage> read_fields(const Json& json) {
  // A field that may be absent keeps the value it has here. After a failure the half-read struct
  // is dropped and only the field's name goes back.
  T request;
  std::string where;
  FieldReader reader{json, where};
  Fields<T>::each(reader, request);
  if (reader.failed) return field_error(where);
  return Request{std::move(request)};
}

// "joueur": "vaurel", or a detective's number; for a move, its station and ticket.
std::variant<Request, ErrorMessage> read_play(const Json& json) {
  PlayRequest r;
  const Json* player = find_member(json, "joueur");
  std::string where;
  // The fugitive is accepted only as this word: the number -1 is outside detective_format and is
  // refused.
  if (player && player->kind == Json::Kind::string && player->text == "vaurel") {
    r.player = -1;
  } else if (!player || !read_value(*player, r.player, detective_format, where)) {
    return field_error("joueur");
  }
  const Json* action = find_member(json, "action");
  // read_value must run before the last test, which uses the action it read. Only the fugitive may
  // pass or double: "joueur" 2 with "passer" is answered with an error on "action".
  if (!action || !read_value(*action, r.kind, worded(play_words), where) ||
      (r.kind != PlayKind::move && r.player >= 0)) {
    return field_error("action");
  }
  if (r.kind == PlayKind::move) {
    FieldReader reader{json, where};
    // Plain ints, not the request's optionals: FieldReader takes a missing optional as empty, but
    // a move must have both. For the other actions the two fields are not looked at.
    int station = 0, ticket = 0;
    reader("station", station, station_format);
    if (reader.failed) return field_error("station");
    reader("ticket", ticket, ticket_format);
    if (reader.failed) return field_error("ticket");
    r.station = station;
    r.ticket = ticket;
  }
  return Request{r};
}

// The counterpart of read_play. Station and ticket are written only when set, the ticket as its
// word: 2 gives "taxi".
void write_play(std::string& out, const PlayRequest& r) {
  out += "{\"v\":";
  out += std::to_string(version);
  out += ",\"type\":\"jouer\",\"joueur\":";
  if (r.player < 0) {
    append_json_string(out, "vaurel");
  } else {
    out += std::to_string(r.player);
  }
  FieldWriter writer{out, false};
  writer("action", r.kind, worded(play_words));
  writer("station", r.station);
  writer("ticket", r.ticket, ticket_format);
  out += '}';
}

template <class T>
std::optional<ServerMessage> read_server_fields(const Json& json) {
  T message;
  std::string where;
  FieldReader reader{json, where};
  Fields<T>::each(reader, message);
  std::optional<ServerMessage> read;
  // Builds the alternative by its type, in place. The failing field's name is not passed on, as
  // the caller only learns that there is no message.
  if (!reader.failed) read.emplace(std::in_place_type<T>, std::move(message));
  return read;
}

}  // namespace

std::string write_request(const Request& request) {
  std::string out;
  std::visit(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        // PlayRequest has no Fields<T>, because its player is either a word or a number.
        if constexpr (std::is_same_v<T, PlayRequest>) {
          write_play(out, r);
        } else {
          write_object(out, request_types[request.index()], r);
        }
      },
      request);
  return out;
}

std::string write_message(const ServerMessage& message) {
  // Each alternative needs its own overload below: without one, `m` would convert back to a
  // ServerMessage and this function would call itself without end.
  return std::visit([](const auto& m) { return write_message(m); }, message);
}

namespace {

template <class T>
std::string write_server_message(const T& message) {
  // The place of T in ServerMessage, worked out at compile time; a type not named here falls to 7.
  constexpr std::size_t type = std::is_same_v<T, View>              ? 0
                               : std::is_same_v<T, Refused>         ? 1
                               : std::is_same_v<T, Presences>       ? 2
                               : std::is_same_v<T, Created>         ? 3
                               : std::is_same_v<T, ErrorMessage>    ? 4
                               : std::is_same_v<T, SeatSecret>      ? 5
                               : std::is_same_v<T, InvitationAgain> ? 6
                                                                    : 7;
  // Stops the build when the places above and the variant's order disagree. The words of
  // message_types are not covered by it.
  static_assert(std::is_same_v<std::variant_alternative_t<type, ServerMessage>, T>);
  std::string out;
  write_object(out, message_types[type], message);
  return out;
}

}  // namespace

// These overloads take a message as it is, without copying it into a ServerMessage first.
std::string write_message(const View& view) { return write_server_message(view); }
std::string write_message(const Refused& refused) { return write_server_message(refused); }
std::string write_message(const Presences& presences) { return write_server_message(presences); }
std::string write_message(const Created& created) { return write_server_message(created); }
std::string write_message(const ErrorMessage& error) { return write_server_message(error); }
std::string write_message(const SeatSecret& secret) { return write_server_message(secret); }
std::string write_message(const InvitationAgain& invitation) { return write_server_message(invitation); }
std::string write_message(const Reinvited& reinvited) { return write_server_message(reinvited); }

// The version is tested before the type, so a device speaking another version is told so, not that
// its type is unknown. Members with unknown words are ignored, and of a repeated one the first
// counts.
std::variant<Request, ErrorMessage> read_request(const Json& json) {
  if (json.kind != Json::Kind::object) return ErrorMessage{"json_invalide", "Le message doit être un objet JSON."};
  const Json* v = find_member(json, "v");
  if (!v || v->kind != Json::Kind::integer || v->integer != version) {
    return ErrorMessage{"version", "Version du protocole inconnue : ce serveur parle la version 1."};
  }
  const Json* type = find_member(json, "type");
  if (!type || type->kind != Json::Kind::string) return field_error("type");
  if (type->text == "creer") return read_fields<CreateRequest>(json);
  if (type->text == "rejoindre") return read_fields<JoinRequest>(json);
  if (type->text == "regarder") return read_fields<WatchRequest>(json);
  if (type->text == "jouer") return read_play(json);
  // Has no fields to read, so it cannot fail from here on.
  if (type->text == "rejouer") return Request{ReplayRequest{}};
  if (type->text == "reinviter") return read_fields<ReinviteRequest>(json);
  return ErrorMessage{"type_inconnu", "Type de message inconnu."};
}

std::optional<ServerMessage> read_message(std::string_view text) {
  const std::optional<Json> json = parse_json(text);
  if (!json || json->kind != Json::Kind::object) return std::nullopt;
  const Json* v = find_member(*json, "v");
  const Json* type = find_member(*json, "type");
  if (!v || v->kind != Json::Kind::integer || v->integer != version || !type) return std::nullopt;
  // The kind of "type" needs no test: a parsed value that is not a string has an empty text, which
  // matches none of these words.
  if (type->text == "vue") return read_server_fields<View>(*json);
  if (type->text == "refus") return read_server_fields<Refused>(*json);
  if (type->text == "presences") return read_server_fields<Presences>(*json);
  if (type->text == "salle_creee") return read_server_fields<Created>(*json);
  if (type->text == "erreur") return read_server_fields<ErrorMessage>(*json);
  if (type->text == "jeton_place") return read_server_fields<SeatSecret>(*json);
  if (type->text == "invitation") return read_server_fields<InvitationAgain>(*json);
  if (type->text == "nouvelle_invitation") return read_server_fields<Reinvited>(*json);
  return std::nullopt;
}

// An object of the usable tickets' words, each with its stations.
void write_json(std::string& out, const Destinations& d) {
  FieldWriter writer{out};
  out += '{';
  // A ticket that may not be used has an empty optional, which the writer skips; one with no
  // station to go to is still written, as []. With only by_ticket[1] set to 12 and 40, the result
  // is {"bus":[12,40]}.
  for (std::size_t k = 0; k < d.by_ticket.size(); ++k) writer(ticket_words[k], d.by_ticket[k]);
  out += '}';
}

// Sets only the tickets named, so `d` should come in empty. A key that is not a ticket's word
// makes the whole object fail.
bool read_json(const Json& json, Destinations& d) {
  if (json.kind != Json::Kind::object) return false;
  for (const JsonMember& m : json.members) {
    int kind = 0;
    std::string where;
    // read_word takes a Json string, so the key is wrapped in one.
    Json word;
    word.kind = Json::Kind::string;
    word.text = m.key;
    if (!read_word(word, ticket_format, kind)) return false;
    // The word's place is the index: "taxi" fills by_ticket[2]. A repeated key replaces the
    // earlier list.
    std::vector<int>& stations = d.by_ticket[static_cast<std::size_t>(kind)].emplace();
    if (!read_value(m.value, stations, station_format, where)) return false;
  }
  return true;
}

// "joueur" comes first and tells the reader which alternative follows; the writer then starts with
// a comma.
void write_json(std::string& out, const ToPlay& to_play) {
  out += "{\"joueur\":";
  FieldWriter writer{out, false};
  if (const FugitiveToPlay* f = std::get_if<FugitiveToPlay>(&to_play)) {
    append_json_string(out, "vaurel");
    Fields<FugitiveToPlay>::each(writer, *f);
  } else {
    append_json_string(out, "detectives");
    Fields<DetectivesToPlay>::each(writer, std::get<DetectivesToPlay>(to_play));
  }
  out += '}';
}

bool read_json(const Json& json, ToPlay& to_play) {
  const Json* player = json.kind == Json::Kind::object ? find_member(json, "joueur") : nullptr;
  if (!player || player->kind != Json::Kind::string) return false;
  // Not handed to the caller: for a fault inside, the outer reader names only the field that holds
  // this value, "a_jouer".
  std::string where;
  if (player->text == "vaurel") {
    FugitiveToPlay f;
    // Reads the fields from the same object that holds "joueur", into a local, so `to_play` is
    // unchanged on failure.
    if (!read_value(json, f, {}, where)) return false;
    to_play = std::move(f);
    return true;
  }
  if (player->text == "detectives") {
    DetectivesToPlay d;
    if (!read_value(json, d, {}, where)) return false;
    to_play = std::move(d);
    return true;
  }
  return false;
}

bool read_json(const Json& json, RouteSteps& steps) {
  // Refuses a list longer than steps.items before anything is added, so the loop cannot outgrow
  // it.
  if (json.kind != Json::Kind::array || json.items.size() > steps.items.size()) return false;
  // Clears earlier steps, as the loop only appends. If a later item fails, those already read
  // remain in `steps`.
  steps = RouteSteps{};
  std::string where;
  for (const Json& item : json.items) {
    // A new step for each item, so nothing carries over from the one before; a missing "ticket" is
    // read as -1, a pass.
    RouteStep step;
    if (!read_value(item, step, {}, where)) return false;
    steps.push_back(step);
  }
  return true;
}

}  // namespace vaurel::protocol
