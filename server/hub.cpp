#include "server/hub.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <variant>

#include "server/protocol.h"
#include "server/secrets.h"

namespace vaurel::server {

Reply error_reply(Hub& hub, ConnectionId from, const ErrorMessage& error, bool counts) {
  Reply r;
  r.messages.push_back(Outgoing{from, error_text(error)});
  if (counts && ++hub.errors[from] >= errors_before_close) r.close = true;
  return r;
}

namespace {

// Every connection of the room gets its own view, made for it. While the fugitive's turn is in
// progress (a double move begun, its first leg played), only his own device hears of it: the others get
// one view when his turn is over, however it went, so that not even their number tells them anything.
void send_views(const Hub& hub, const std::string& code, std::vector<Outgoing>& out) {
  const Room& room = hub.rooms.at(code);
  const Presence& p = hub.presence.at(code);
  const bool his_turn_goes_on = fugitive_turn_in_progress(room);
  // What every view shares is written once, for the first view that needs it.
  std::optional<SharedView> shared;
  const auto common = [&]() -> const SharedView& {
    if (!shared) shared = shared_view(room);
    return *shared;
  };
  for (std::size_t d = 0; d < p.devices.size(); ++d) {
    if (p.devices[d] == 0) continue;
    if (his_turn_goes_on && !room.devices[d].seats.fugitive) continue;
    out.push_back(Outgoing{p.devices[d], device_view(*hub.board, room, static_cast<int>(d), common())});
  }
  if (!p.watchers.empty() && !his_turn_goes_on) {
    const std::string view = watcher_view(common());
    for (ConnectionId w : p.watchers) out.push_back(Outgoing{w, view});
  }
}

// Who is there, to every connection of the room: each one that joins or leaves changes it.
void send_presence(const Hub& hub, const std::string& code, std::vector<Outgoing>& out) {
  const Presence& p = hub.presence.at(code);
  std::vector<bool> here;
  for (ConnectionId c : p.devices) here.push_back(c != 0);
  const std::string text = presence_text(here, human_moved(hub.rooms.at(code)));
  for (ConnectionId c : p.devices) {
    if (c != 0) out.push_back(Outgoing{c, text});
  }
  for (ConnectionId w : p.watchers) out.push_back(Outgoing{w, text});
}

bool expert(const Room& room) { return room.game.computer_level == ComputerLevel::expert; }

// The computer is to play in the room: its request is handed out, and an expert's is counted as work to
// do and shown to the devices with the wait it is expected to take.
void ask(Hub& hub, Room& room) {
  Thinking& t = hub.thinking;
  room.decision = t.next++;
  room.shown.thinking_seconds.reset();
  DecisionRequest request = decision_request(room);
  if (expert(room)) {
    const double seconds = t.expected[static_cast<std::size_t>(request.kind)];
    t.expert_work[room.decision] = seconds;
    t.expert_seconds += seconds;
    room.shown.thinking_seconds = std::max(1, static_cast<int>(std::ceil(expected_wait(hub))));
  }
  t.asked.push_back(std::move(request));
}

// After a move or a decision: the room's next decision asked for, and its views, unless it waits for a
// decision short enough that its views wait for it too.
void go_on(Hub& hub, const std::string& code, std::vector<Outgoing>& out, bool views_now = false) {
  Room& room = hub.rooms.at(code);
  const bool waits = computer_to_play(room);
  if (waits) ask(hub, room);
  if (views_now || !waits || expert(room)) send_views(hub, code, out);
}

bool has_computer(const GameConfiguration& c) {
  bool any = !c.fugitive_is_human;
  for (int kind : c.detective_kinds) any = any || kind == computer;
  return any;
}

// The moves a room played from `first` on, stored before anyone is told of them.
void store_moves(Hub& hub, const Room& room, std::size_t first, std::int64_t now) {
  hub.store->add_actions(
      room.code, first,
      std::vector<Action>(room.actions.begin() + static_cast<std::ptrdiff_t>(first), room.actions.end()),
      now);
}

std::string new_code(const Hub& hub) {
  for (;;) {
    std::string code = make_watch_code(hub.random);
    if (hub.rooms.count(code) == 0) return code;
  }
}

Reply create(Hub& hub, ConnectionId from, const CreateRequest& request, std::int64_t now) {
  if (const std::optional<std::string> problem = check_devices(request.configuration, request.devices)) {
    return error_reply(hub, from, ErrorMessage{"appareils_invalides", *problem}, false);
  }
  // Nothing already accepted is refused: only a new room waits no longer than the setting allows.
  if (hub.deferred && request.configuration.computer_level == ComputerLevel::expert &&
      has_computer(request.configuration) && expected_wait(hub) > hub.thinking.limit_seconds) {
    return error_reply(hub, from,
                       ErrorMessage{"calcul_sature",
                                    "Le serveur a trop de coups de l'ordinateur expert à calculer "
                                    "(attente d'environ " +
                                        std::to_string(static_cast<int>(std::ceil(expected_wait(hub)))) +
                                        " s) : choisissez un autre niveau, ou réessayez plus tard."},
                       false);
  }
  // The creating device's secret, and a link for each invited device.
  std::vector<Device> devices;
  std::vector<std::string> tokens;
  for (const Seats& s : request.devices) {
    tokens.push_back(make_token(hub.random));
    Device d{s, std::nullopt, std::nullopt, false};
    (devices.empty() ? d.secret_hash : d.link_hash) = *hash_token(tokens.back());
    devices.push_back(d);
  }
  const std::string code = new_code(hub);
  Room room = make_room(*hub.board, code, make_seed(hub.random), request.configuration, std::move(devices), now,
                        hub.players, !hub.deferred);
  try {
    hub.store->add_room(stored_room(room));
  } catch (const std::exception&) {
    return error_reply(hub, from, ErrorMessage{"stockage", "La salle n'a pas pu être enregistrée."}, false);
  }
  Presence p;
  p.devices.assign(room.devices.size(), 0);
  p.devices[0] = from;
  std::vector<Invitation> invitations;
  for (std::size_t d = 1; d < tokens.size(); ++d)
    invitations.push_back(Invitation{static_cast<int>(d), tokens[d]});
  Reply r;
  r.room_made = true;
  r.messages.push_back(Outgoing{from, created_text(room, tokens[0], invitations)});
  hub.rooms.emplace(code, std::move(room));
  hub.presence.emplace(code, std::move(p));
  hub.attached[from] = Attachment{code, 0};
  go_on(hub, code, r.messages, true);
  send_presence(hub, code, r.messages);
  return r;
}

// Stores the room once one of its seats has changed (`seat`, which was `before`), as active `now`. If the
// store refuses, the seat and the room's activity are put back as they were and the answer is false.
bool store_seat(Hub& hub, Room& room, Device& seat, const Device& before, std::int64_t now) {
  const std::int64_t active = room.last_active;
  room.last_active = now;
  try {
    hub.store->replace_room(stored_room(room));
    return true;
  } catch (const std::exception&) {
    seat = before;
    room.last_active = active;
    return false;
  }
}

Reply join(Hub& hub, ConnectionId from, const JoinRequest& request, std::int64_t now) {
  const auto it = hub.rooms.find(request.room);
  const std::optional<TokenHash> hash = hash_token(request.token);
  int device = -1;
  bool by_link = false;
  if (it != hub.rooms.end() && hash) {
    // Every device's hashes are compared, in constant time each.
    for (std::size_t d = 0; d < it->second.devices.size(); ++d) {
      const Device& candidate = it->second.devices[d];
      if (candidate.secret_hash && same_hash(*candidate.secret_hash, *hash)) device = static_cast<int>(d);
      if (candidate.link_hash && same_hash(*candidate.link_hash, *hash)) {
        device = static_cast<int>(d);
        by_link = true;
      }
    }
  }
  // One answer for an unknown room and a wrong token: a code alone tells nothing of its seats.
  if (device < 0) return error_reply(hub, from, ErrorMessage{"jeton_invalide", "Salle ou jeton inconnus."});
  Room& room = it->second;
  Device& seat = room.devices[static_cast<std::size_t>(device)];
  // A link opens its seats once: whoever came by it holds them, with a secret of his own.
  if (by_link && seat.link_used) {
    return error_reply(hub, from,
                       ErrorMessage{"lien_utilise",
                                    "Ce lien d'invitation a déjà servi à un autre appareil : demandez une "
                                    "nouvelle invitation à l'appareil qui a créé la salle."},
                       false);
  }
  Presence& p = hub.presence[request.room];
  if (p.devices[static_cast<std::size_t>(device)] != 0) {
    return error_reply(hub, from,
                       ErrorMessage{"siege_occupe", "Ces places sont déjà tenues par un appareil connecté."});
  }
  std::string secret;
  if (by_link) {
    const Device before = seat;
    secret = make_token(hub.random);
    seat.secret_hash = *hash_token(secret);
    seat.link_used = true;
    // Kept before the device hears of it: a restarted server knows the secret, and not the link.
    if (!store_seat(hub, room, seat, before, now)) {
      return error_reply(hub, from,
                         ErrorMessage{"stockage", "L'arrivée de cet appareil n'a pas pu être enregistrée."},
                         false);
    }
  } else {
    try {
      hub.store->touch(request.room, now);
    } catch (const std::exception&) {
    }
    room.last_active = now;
  }
  p.devices[static_cast<std::size_t>(device)] = from;
  hub.attached[from] = Attachment{request.room, device};
  Reply r;
  if (by_link) r.messages.push_back(Outgoing{from, secret_text(room, secret)});
  r.messages.push_back(Outgoing{from, device_view(*hub.board, room, device)});
  send_presence(hub, request.room, r.messages);
  return r;
}

// A device that lost its secret cannot come back: the creating device invites it again. Its old secret
// and link are void, and every connection of the room is told, so that no device takes a seat unseen.
Reply reinvite(Hub& hub, ConnectionId from, const ReinviteRequest& request, std::int64_t now) {
  const auto a = hub.attached.find(from);
  if (a == hub.attached.end() || a->second.device != 0) {
    return error_reply(hub, from,
                       ErrorMessage{"pas_createur", "Seul l'appareil qui a créé la salle peut inviter de nouveau."});
  }
  const std::string code = a->second.room;
  Room& room = hub.rooms.at(code);
  if (static_cast<std::size_t>(request.device) >= room.devices.size()) {
    return error_reply(hub, from, ErrorMessage{"champ_invalide", "Cette salle n'a pas cet appareil."});
  }
  Presence& p = hub.presence.at(code);
  if (p.devices[static_cast<std::size_t>(request.device)] != 0) {
    return error_reply(
        hub, from,
        ErrorMessage{"siege_occupe", "Cet appareil est connecté : il tient encore ses places."}, false);
  }
  Device& seat = room.devices[static_cast<std::size_t>(request.device)];
  const Device before = seat;
  const std::string token = make_token(hub.random);
  seat.secret_hash.reset();
  seat.link_hash = *hash_token(token);
  seat.link_used = false;
  if (!store_seat(hub, room, seat, before, now)) {
    return error_reply(hub, from,
                       ErrorMessage{"stockage", "La nouvelle invitation n'a pas pu être enregistrée."}, false);
  }
  Reply r;
  r.messages.push_back(Outgoing{from, invitation_text(room, Invitation{request.device, token})});
  const std::string told = reinvited_text(room, request.device);
  for (ConnectionId c : p.devices) {
    if (c != 0) r.messages.push_back(Outgoing{c, told});
  }
  for (ConnectionId w : p.watchers) r.messages.push_back(Outgoing{w, told});
  return r;
}

Reply watch(Hub& hub, ConnectionId from, const WatchRequest& request) {
  const auto it = hub.rooms.find(request.room);
  if (it == hub.rooms.end())
    return error_reply(hub, from, ErrorMessage{"salle_inconnue", "Aucune salle n'a ce code."});
  Presence& p = hub.presence[request.room];
  if (p.watchers.size() >= watchers_per_room) {
    return error_reply(hub, from, ErrorMessage{"salle_pleine", "Trop de spectateurs pour cette salle."},
                       false);
  }
  p.watchers.push_back(from);
  hub.attached[from] = Attachment{request.room, -1};
  Reply r;
  r.messages.push_back(Outgoing{from, watcher_view(it->second)});
  send_presence(hub, request.room, r.messages);
  return r;
}

Reply play(Hub& hub, ConnectionId from, const PlayRequest& request, std::int64_t now) {
  const auto a = hub.attached.find(from);
  if (a == hub.attached.end() || a->second.device < 0) {
    return error_reply(hub, from, ErrorMessage{"sans_siege", "Cette connexion ne tient aucune place."});
  }
  const std::string code = a->second.room;
  Room& room = hub.rooms.at(code);
  const Seats seats = room.devices[static_cast<std::size_t>(a->second.device)].seats;
  Room before;
  const Verdict verdict =
      play_action(*hub.board, room, seats, request.action, hub.players, !hub.deferred, &before);
  Reply r;
  if (!verdict.accepted()) {
    r.messages.push_back(Outgoing{from, refusal_text(verdict)});
    return r;
  }
  // Stored with the computer's answers before anyone is told; a move the store could not keep is undone.
  try {
    store_moves(hub, room, before.actions.size(), now);
  } catch (const std::exception&) {
    room = std::move(before);
    return error_reply(hub, from,
                       ErrorMessage{"stockage", "Le coup n'a pas pu être enregistré : rejouez-le."}, false);
  }
  room.last_active = now;
  go_on(hub, code, r.messages);
  return r;
}

// A new game in the room, dealt from a new seed, for the same devices and tokens: a restarted server
// finds it as any room, from its seed and its moves.
Reply replay(Hub& hub, ConnectionId from, std::int64_t now) {
  const auto a = hub.attached.find(from);
  // A creating device that holds no role only watches: the players ask for the next game.
  if (a == hub.attached.end() || a->second.device < 0 ||
      !hub.rooms.at(a->second.room).devices[static_cast<std::size_t>(a->second.device)].seats.any()) {
    return error_reply(hub, from, ErrorMessage{"sans_siege", "Cette connexion ne tient aucune place."});
  }
  const std::string code = a->second.room;
  Room& room = hub.rooms.at(code);
  // Two devices may ask at once: the second finds the new game begun, which is no fault of its own.
  if (room.round.stage != Stage::over) {
    return error_reply(hub, from, ErrorMessage{"partie_en_cours", "La partie n'est pas terminée."}, false);
  }
  Room next = make_room(*hub.board, code, make_seed(hub.random), room.configuration, room.devices, now, hub.players,
                        !hub.deferred);
  next.created = room.created;
  try {
    hub.store->replace_room(stored_room(next));
  } catch (const std::exception&) {
    return error_reply(hub, from, ErrorMessage{"stockage", "La nouvelle partie n'a pas pu être enregistrée."},
                       false);
  }
  room = std::move(next);
  Reply r;
  go_on(hub, code, r.messages, true);
  return r;
}

}  // namespace

std::vector<DecisionRequest> take_decisions(Hub& hub) {
  std::vector<DecisionRequest> out(std::make_move_iterator(hub.thinking.asked.begin()),
                                   std::make_move_iterator(hub.thinking.asked.end()));
  hub.thinking.asked.clear();
  return out;
}

double expected_wait(const Hub& hub) {
  return hub.thinking.expert_seconds / std::max(1, hub.thinking.workers);
}

Reply decided(Hub& hub, const DecisionResult& result, std::int64_t now) {
  Thinking& t = hub.thinking;
  if (const auto w = t.expert_work.find(result.number); w != t.expert_work.end()) {
    t.expert_seconds = t.expert_work.size() == 1 ? 0 : std::max(0.0, t.expert_seconds - w->second);
    t.expert_work.erase(w);
    if (result.seconds > 0) {
      double& expected = t.expected[static_cast<std::size_t>(result.kind)];
      expected = 0.8 * expected + 0.2 * result.seconds;
    }
  }
  Reply r;
  const auto it = hub.rooms.find(result.room);
  if (it == hub.rooms.end() || it->second.decision != result.number || !computer_to_play(it->second))
    return r;
  Room& room = it->second;
  Room before = room;
  room.decision = 0;
  room.shown.thinking_seconds.reset();
  play_decision(*hub.board, room, result.moves, result.readings);
  try {
    store_moves(hub, room, before.actions.size(), now);
  } catch (const std::exception&) {
    // Not kept, so not played: the computer decides again (the same decision, from the same generator)
    // once the store writes again.
    room = std::move(before);
    hub.waiting_for_disk.insert(result.room);
    return r;
  }
  room.last_active = now;
  go_on(hub, result.room, r.messages);
  return r;
}

void adopt_room(Hub& hub, const StoredRoom& stored) {
  Room room = replay_room(*hub.board, stored);
  // The computer's answer was lost with the stopped server: it plays it now, stored before anyone sees
  // it; or, with the decisions handed out, the expert's is asked for again, so that the server listens
  // without waiting for them.
  if (computer_to_play(room) && (!hub.deferred || !expert(room))) {
    const std::size_t first = room.actions.size();
    advance(*hub.board, room, hub.players);
    hub.store->add_actions(stored.code, first,
                           std::vector<Action>(room.actions.begin() + static_cast<std::ptrdiff_t>(first),
                                               room.actions.end()),
                           room.last_active);
  }
  Presence p;
  p.devices.assign(room.devices.size(), 0);
  hub.presence[stored.code] = std::move(p);
  Room& kept = hub.rooms[stored.code] = std::move(room);
  if (computer_to_play(kept)) ask(hub, kept);
}

std::vector<std::string> load_rooms(Hub& hub) {
  std::vector<std::string> failed;
  for (const StoredRoom& stored : hub.store->load_rooms()) {
    try {
      adopt_room(hub, stored);
    } catch (const std::exception&) {
      failed.push_back(stored.code);
    }
  }
  return failed;
}

bool unattended(const Hub& hub, const std::string& code) {
  const auto p = hub.presence.find(code);
  if (p == hub.presence.end()) return true;
  return p->second.watchers.empty() &&
         std::all_of(p->second.devices.begin(), p->second.devices.end(), [](ConnectionId c) { return c == 0; });
}

void let_go(Hub& hub, const std::string& code) {
  hub.rooms.erase(code);
  hub.presence.erase(code);
}

Reply receive(Hub& hub, ConnectionId from, std::string_view text, std::int64_t now, bool may_create) {
  const std::variant<Request, ErrorMessage> parsed = parse_request(text);
  if (const ErrorMessage* e = std::get_if<ErrorMessage>(&parsed)) return error_reply(hub, from, *e);
  const Request& request = std::get<Request>(parsed);
  const bool attached = hub.attached.count(from) != 0;
  if (std::holds_alternative<PlayRequest>(request))
    return play(hub, from, std::get<PlayRequest>(request), now);
  if (std::holds_alternative<ReplayRequest>(request)) return replay(hub, from, now);
  if (const ReinviteRequest* i = std::get_if<ReinviteRequest>(&request)) return reinvite(hub, from, *i, now);
  if (attached) {
    return error_reply(hub, from,
                       ErrorMessage{"deja_dans_une_salle", "Cette connexion est déjà dans une salle."});
  }
  if (const CreateRequest* c = std::get_if<CreateRequest>(&request)) {
    if (!may_create) {
      return error_reply(
          hub, from,
          ErrorMessage{"trop_de_salles", "Trop de salles créées depuis cette adresse : réessayez plus tard."},
          false);
    }
    return create(hub, from, *c, now);
  }
  if (const JoinRequest* j = std::get_if<JoinRequest>(&request)) return join(hub, from, *j, now);
  return watch(hub, from, std::get<WatchRequest>(request));
}

std::vector<Outgoing> disconnect(Hub& hub, ConnectionId connection) {
  hub.errors.erase(connection);
  const auto a = hub.attached.find(connection);
  if (a == hub.attached.end()) return {};
  const std::string code = a->second.room;
  Presence& p = hub.presence[code];
  const bool device = a->second.device >= 0;
  if (device) {
    p.devices[static_cast<std::size_t>(a->second.device)] = 0;
  } else {
    p.watchers.erase(std::remove(p.watchers.begin(), p.watchers.end(), connection), p.watchers.end());
  }
  hub.attached.erase(a);
  std::vector<Outgoing> out;
  if (device && hub.rooms.count(code) != 0) send_presence(hub, code, out);
  return out;
}

std::vector<ConnectionId> remove_idle_rooms(Hub& hub, std::int64_t now) {
  std::vector<ConnectionId> dropped;
  for (auto it = hub.rooms.begin(); it != hub.rooms.end();) {
    if (now - it->second.last_active < idle_room_seconds) {
      ++it;
      continue;
    }
    try {
      hub.store->remove_room(it->first);
    } catch (const std::exception&) {
      ++it;
      continue;
    }
    const Presence& p = hub.presence[it->first];
    for (ConnectionId c : p.devices) {
      if (c != 0) dropped.push_back(c);
    }
    dropped.insert(dropped.end(), p.watchers.begin(), p.watchers.end());
    hub.presence.erase(it->first);
    it = hub.rooms.erase(it);
  }
  for (ConnectionId c : dropped) hub.attached.erase(c);
  return dropped;
}

}  // namespace vaurel::server

namespace vaurel::server {

void restore_rooms(Hub& hub, const std::map<std::string, std::optional<StoredRoom>>& kept) {
  // A decision asked for what the store refused is not worked out.
  Thinking& t = hub.thinking;
  for (auto it = t.asked.begin(); it != t.asked.end();) {
    if (!kept.count(it->room)) {
      ++it;
      continue;
    }
    if (const auto w = t.expert_work.find(it->number); w != t.expert_work.end()) {
      t.expert_seconds = t.expert_work.size() == 1 ? 0 : std::max(0.0, t.expert_seconds - w->second);
      t.expert_work.erase(w);
    }
    it = t.asked.erase(it);
  }
  for (const auto& [code, stored] : kept) {
    std::optional<Room> room;
    if (stored) {
      try {
        room = replay_room(*hub.board, *stored);
      } catch (const std::exception&) {
      }
    }
    if (room) {
      Presence& p = hub.presence[code];
      if (p.devices.size() != room->devices.size()) p.devices.assign(room->devices.size(), 0);
      // A decision still on its way was made for what the store refused: its result is dropped.
      if (computer_to_play(*room)) hub.waiting_for_disk.insert(code);
      hub.rooms[code] = std::move(*room);
      continue;
    }
    const auto p = hub.presence.find(code);
    if (p != hub.presence.end()) {
      for (ConnectionId c : p->second.devices) hub.attached.erase(c);
      for (ConnectionId c : p->second.watchers) hub.attached.erase(c);
      hub.presence.erase(p);
    }
    hub.rooms.erase(code);
  }
}

Reply disk_writes_again(Hub& hub, std::int64_t now) {
  Reply r;
  for (const std::string& code : std::exchange(hub.waiting_for_disk, {})) {
    const auto it = hub.rooms.find(code);
    if (it == hub.rooms.end() || !computer_to_play(it->second) || it->second.decision != 0) continue;
    Room& room = it->second;
    if (hub.deferred) {
      go_on(hub, code, r.messages);
      continue;
    }
    Room before = room;
    advance(*hub.board, room, hub.players);
    try {
      store_moves(hub, room, before.actions.size(), now);
    } catch (const std::exception&) {
      room = std::move(before);
      hub.waiting_for_disk.insert(code);
      continue;
    }
    room.last_active = now;
    send_views(hub, code, r.messages);
  }
  return r;
}

std::vector<Outgoing> room_as_it_is(const Hub& hub, ConnectionId connection) {
  std::vector<Outgoing> out;
  const auto a = hub.attached.find(connection);
  if (a == hub.attached.end()) return out;
  const auto room = hub.rooms.find(a->second.room);
  if (room == hub.rooms.end()) return out;
  out.push_back(Outgoing{connection, a->second.device >= 0
                                         ? device_view(*hub.board, room->second, a->second.device)
                                         : watcher_view(room->second)});
  std::vector<Outgoing> everyone;
  send_presence(hub, a->second.room, everyone);
  for (Outgoing& o : everyone) {
    if (o.to == connection) out.push_back(std::move(o));
  }
  return out;
}

}  // namespace vaurel::server
