// Every message between a device and vaurel-serveur, direction by direction: one plain struct each,
// its fields listed once with their words (Fields<T>), and the tables of words and codes. The server
// writes its messages and reads the devices' with these; so do the page's programs the other way, and
// the tests both ways. docs/protocole.md tells the same for the writers of other clients.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/game_configuration.h"
#include "engine/turns.h"
#include "model/board.h"
#include "model/game_state.h"
#include "protocol/codec.h"

namespace vaurel::protocol {

inline constexpr int version = 1;
inline constexpr std::size_t message_limit = 4096;  // the longest message a device may send, in bytes

// The tables of words: each value is its word's place.
inline constexpr std::array<std::string_view, 4> ticket_words = {"metro", "bus", "taxi", "black"};  // TicketKind
inline constexpr std::array<std::string_view, 3> player_kind_words = {"absent", "humain", "ordinateur"};  // DetectiveKind
inline constexpr std::array<std::string_view, 2> fugitive_player_words = {"ordinateur", "humain"};  // a person plays him
inline constexpr std::array<std::string_view, 3> level_words = {"debutant", "confirme", "expert"};  // ComputerLevel
enum class Turn { fugitive, detectives, over };
inline constexpr std::array<std::string_view, 3> turn_words = {"vaurel", "detectives", "fin"};
inline constexpr std::array<std::string_view, 4> end_words = {"aucune", "vaurel_sur_detective", "vaurel_trouve",
                                                              "vaurel_gagne"};  // GameEnd
enum class PlayKind { pass, double_move, move };
inline constexpr std::array<std::string_view, 3> play_words = {"passer", "coup_double", "deplacer"};

// A refused move: its reason's word and the sentence the devices show, by the engine's Refusal; a move
// of a player the device does not hold has its own.
struct RefusalWords {
  std::string_view reason;
  std::string_view message;  // French, UTF-8
};
inline constexpr std::array<RefusalWords, 10> refusal_words = {{
    {"accepte", "Coup accepté."},
    {"pas_son_tour", "Ce n'est pas à ce joueur de jouer."},
    {"doit_passer", "Aucun ticket ne permet de partir de cette case : le vaurel doit passer son tour."},
    {"ne_peut_pas_passer", "Le vaurel peut se déplacer : il ne peut pas passer son tour."},
    {"pas_de_coup_double", "Un coup double n'est pas possible maintenant."},
    {"coup_double_oblige", "La fin de partie approche : le vaurel doit réaliser un coup double."},
    {"ticket_inutilisable", "Ce ticket ne peut pas servir ici."},
    {"pas_de_liaison", "Ce ticket ne mène pas à cette case."},
    {"case_occupee", "Un autre détective occupe cette case."},
    {"detective_immobile", "Ce détective ne peut pas se déplacer maintenant."},
}};
inline constexpr RefusalWords not_his_seat_words = {"pas_son_siege", "Ce joueur n'est pas tenu par cet appareil."};

// The formats of the fields that hold stations, detectives' numbers and words.
inline constexpr Format station_format = within(0, station_count - 1);
inline constexpr Format detective_format = within(0, detective_count - 1);
inline constexpr Format ticket_format = worded(ticket_words);
inline constexpr Format kind_format = worded(player_kind_words);

// ---- From a device to the server ----

// The roles of one device: the fugitive, and the detectives by their numbers.
struct Seats {
  bool fugitive = false;
  std::vector<int> detectives;
  friend bool operator==(const Seats&, const Seats&) = default;
};

// "creer": the room's game and its devices, the creating one first.
struct CreateRequest {
  GameConfiguration configuration;
  std::vector<Seats> devices;
  friend bool operator==(const CreateRequest&, const CreateRequest&) = default;
};
// "rejoindre": a device shows its token and takes its seats.
struct JoinRequest {
  std::string room;
  std::string token;
  friend bool operator==(const JoinRequest&, const JoinRequest&) = default;
};
// "regarder"
struct WatchRequest {
  std::string room;
  friend bool operator==(const WatchRequest&, const WatchRequest&) = default;
};
// "jouer": `player` -1 for the fugitive, or a detective's number; a station and a ticket for a move.
struct PlayRequest {
  int player = -1;
  PlayKind kind = PlayKind::move;
  std::optional<int> station;
  std::optional<int> ticket;
  friend bool operator==(const PlayRequest&, const PlayRequest&) = default;
};
// "rejouer": another game in the room, once this one is over.
struct ReplayRequest {
  friend bool operator==(const ReplayRequest&, const ReplayRequest&) = default;
};
// "reinviter": the creating device invites a device again (one that lost its secret).
struct ReinviteRequest {
  int device = 1;
  friend bool operator==(const ReinviteRequest&, const ReinviteRequest&) = default;
};
using Request = std::variant<CreateRequest, JoinRequest, WatchRequest, PlayRequest, ReplayRequest, ReinviteRequest>;

// ---- From the server to a device ----

struct Invitation {
  int device = 0;
  std::string token;
  Seats seats;
  friend bool operator==(const Invitation&, const Invitation&) = default;
};
// "salle_creee"
struct Created {
  std::string room;
  std::string token;
  std::vector<Invitation> invitations;
  friend bool operator==(const Created&, const Created&) = default;
};
// "refus": the move is not played.
struct Refused {
  std::string reason;
  std::string message;
  friend bool operator==(const Refused&, const Refused&) = default;
};
// "presences": which devices are connected, in the order of "creer", and whether a person has moved.
struct Presences {
  std::vector<bool> devices;
  bool begun = false;
  friend bool operator==(const Presences&, const Presences&) = default;
};
// "jeton_place": to a device that came by its link, the secret it shows from now on.
struct SeatSecret {
  std::string room;
  std::string token;
  friend bool operator==(const SeatSecret&, const SeatSecret&) = default;
};
// "invitation": to the creating device, the new link of a device invited again.
struct InvitationAgain {
  std::string room;
  int device = 0;
  std::string token;
  Seats seats;
  friend bool operator==(const InvitationAgain&, const InvitationAgain&) = default;
};
// "nouvelle_invitation": to every connection of the room, this device's old secret and link are void.
struct Reinvited {
  int device = 0;
  Seats seats;
  friend bool operator==(const Reinvited&, const Reinvited&) = default;
};
// "erreur"
struct ErrorMessage {
  std::string code;
  std::string message;  // French, UTF-8
  friend bool operator==(const ErrorMessage&, const ErrorMessage&) = default;
};

struct Tickets {
  int metro = 0;
  int bus = 0;
  int taxi = 0;
  std::optional<int> black;  // the fugitive's only
  friend bool operator==(const Tickets&, const Tickets&) = default;
};
struct FugitiveShown {
  Tickets tickets;
  int double_moves = 0;
  std::optional<int> station;  // for his own device only
  friend bool operator==(const FugitiveShown&, const FugitiveShown&) = default;
};
struct DetectiveShown {
  int number = 0;
  std::string name;
  int kind = absent;  // DetectiveKind
  std::optional<int> station;  // none for an absent one
  std::optional<Tickets> tickets;
  friend bool operator==(const DetectiveShown&, const DetectiveShown&) = default;
};
struct Appearance {
  int move = 0;  // 0 for the end
  int station = 0;
  friend bool operator==(const Appearance&, const Appearance&) = default;
};
struct Mark {
  int detective = 0;
  int station = 0;
  friend bool operator==(const Mark&, const Mark&) = default;
};
struct Thinking {
  std::string message;
  int wait_seconds = 1;
  friend bool operator==(const Thinking&, const Thinking&) = default;
};
struct End {
  GameEnd outcome = GameEnd::none;
  std::string message;  // the game's text, UTF-8
  std::optional<int> detective;
  std::optional<int> fugitive_station;
  FugitiveRoute route;
  friend bool operator==(const End&, const End&) = default;
};
// Where a player may go by each ticket he may use (a ticket he may not use has none).
struct Destinations {
  std::array<std::optional<std::vector<int>>, 4> by_ticket;
  friend bool operator==(const Destinations&, const Destinations&) = default;
};
struct Leg {
  int station = 0;
  int ticket = 0;
  friend bool operator==(const Leg&, const Leg&) = default;
};
struct FugitiveToPlay {
  int from = 0;
  Destinations destinations;
  bool must_pass = false;
  bool double_possible = false;
  bool double_forced = false;
  bool double_in_progress = false;
  std::vector<Leg> legs_played;
  friend bool operator==(const FugitiveToPlay&, const FugitiveToPlay&) = default;
};
struct DetectiveToPlay {
  int detective = 0;
  Destinations destinations;
  friend bool operator==(const DetectiveToPlay&, const DetectiveToPlay&) = default;
};
struct DetectivesToPlay {
  std::vector<DetectiveToPlay> detectives;
  friend bool operator==(const DetectivesToPlay&, const DetectivesToPlay&) = default;
};
// "a_jouer", told by its "joueur": "vaurel" or "detectives".
using ToPlay = std::variant<FugitiveToPlay, DetectivesToPlay>;

// "vue": a connection's view of the game, made for its seats.
struct View {
  std::string room;
  GameConfiguration configuration;
  Turn turn = Turn::fugitive;
  int moves_made = 0;
  int next_reveal = 0;
  FugitiveShown fugitive;
  std::vector<DetectiveShown> detectives;
  std::vector<LocationClass> possible_locations;
  std::vector<std::vector<int>> tickets_used;  // per turn of the fugitive
  std::vector<Appearance> appearances;
  std::string report;  // the game's texts, UTF-8
  std::string status;
  std::optional<std::vector<int>> detectives_to_play;
  std::optional<std::vector<Mark>> marks;
  std::optional<Thinking> thinking;
  std::optional<End> end;
  std::optional<Seats> seats;  // always sent; none read as a watcher's
  std::optional<ToPlay> to_play;
  friend bool operator==(const View&, const View&) = default;
};

using ServerMessage =
    std::variant<View, Refused, Presences, Created, ErrorMessage, SeatSecret, InvitationAgain, Reinvited>;

// The message's text.
std::string write_request(const Request& request);
std::string write_message(const ServerMessage& message);
std::string write_message(const View& view);
std::string write_message(const Refused& refused);
std::string write_message(const Presences& presences);
std::string write_message(const Created& created);
std::string write_message(const ErrorMessage& error);
std::string write_message(const SeatSecret& secret);
std::string write_message(const InvitationAgain& invitation);
std::string write_message(const Reinvited& reinvited);

// A message read from its tree, or the error the server answers it with (the field named). Never throws.
std::variant<Request, ErrorMessage> read_request(const Json& json);
// Nothing for a text that is not one of the server's messages.
std::optional<ServerMessage> read_message(std::string_view text);

void write_json(std::string& out, const Destinations& destinations);
bool read_json(const Json& json, Destinations& destinations);
void write_json(std::string& out, const ToPlay& to_play);
bool read_json(const Json& json, ToPlay& to_play);
bool read_json(const Json& json, RouteSteps& steps);

// ---- The fields of each ----

#define VAUREL_FIELDS(T)                      \
  template <>                                 \
  struct Fields<T> {                          \
    static constexpr bool described = true;   \
    template <class F, class M>               \
    static void each(F& f, M& m);             \
  };                                          \
  template <class F, class M>                 \
  void Fields<T>::each(F& f, M& m)

VAUREL_FIELDS(GameConfiguration) {
  f("vaurel", m.fugitive_is_human, worded(fugitive_player_words));
  f("detectives", m.detective_kinds, kind_format);
  f("black_tickets", m.black_tickets_enabled);
  f("tickets_limites", m.limited_tickets);
  // Left out by the clients written before the levels: the débutant.
  f("niveau", m.computer_level, worded(level_words).or_default());
}
VAUREL_FIELDS(Seats) {
  f("vaurel", m.fugitive);
  f("detectives", m.detectives, within(0, detective_count - 1).at_most(detective_count));
}
VAUREL_FIELDS(CreateRequest) {
  f("configuration", m.configuration);
  // One device per role at most, and the creating one.
  f("appareils", m.devices, at_most(1 + 1 + detective_count));
}
VAUREL_FIELDS(JoinRequest) {
  f("salle", m.room);
  f("jeton", m.token, at_most(64));
}
VAUREL_FIELDS(WatchRequest) { f("salle", m.room); }
VAUREL_FIELDS(ReinviteRequest) { f("appareil", m.device, within(1, 1 + detective_count)); }
VAUREL_FIELDS(SeatSecret) {
  f("salle", m.room);
  f("jeton", m.token);
}
VAUREL_FIELDS(InvitationAgain) {
  f("salle", m.room);
  f("appareil", m.device);
  f("jeton", m.token);
  f("sieges", m.seats);
}
VAUREL_FIELDS(Reinvited) {
  f("appareil", m.device);
  f("sieges", m.seats);
}
VAUREL_FIELDS(ReplayRequest) {
  static_cast<void>(f);
  static_cast<void>(m);
}
VAUREL_FIELDS(Invitation) {
  f("appareil", m.device);
  f("jeton", m.token);
  f("sieges", m.seats);
}
VAUREL_FIELDS(Created) {
  f("salle", m.room);
  f("jeton", m.token);
  f("invitations", m.invitations);
}
VAUREL_FIELDS(Refused) {
  f("raison", m.reason);
  f("message", m.message);
}
VAUREL_FIELDS(Presences) {
  f("appareils", m.devices);
  f("commencee", m.begun);
}
VAUREL_FIELDS(ErrorMessage) {
  f("code", m.code);
  f("message", m.message);
}
VAUREL_FIELDS(Tickets) {
  f("metro", m.metro);
  f("bus", m.bus);
  f("taxi", m.taxi);
  f("black", m.black);
}
VAUREL_FIELDS(FugitiveShown) {
  f("tickets", m.tickets);
  f("coups_doubles", m.double_moves);
  f("station", m.station, station_format);
}
VAUREL_FIELDS(DetectiveShown) {
  f("numero", m.number, detective_format);
  f("nom", m.name);
  f("joueur", m.kind, kind_format);
  f("station", m.station, station_format);
  f("tickets", m.tickets);
}
VAUREL_FIELDS(LocationClass) {
  f("station", m.station, station_format);
  f("classe", m.weight_class, within(1, 5));
}
VAUREL_FIELDS(Appearance) {
  f("coup", m.move);
  f("station", m.station, station_format);
}
VAUREL_FIELDS(Mark) {
  f("numero", m.detective, detective_format);
  f("station", m.station, station_format);
}
VAUREL_FIELDS(Thinking) {
  f("message", m.message);
  f("attente", m.wait_seconds);
}
VAUREL_FIELDS(RouteStep) {
  f("coup", m.move);
  f("station", m.station, station_format);
  f("ticket", m.ticket, worded(ticket_words).left_out_when(-1));  // none for a pass
  f("coup_double", m.double_leg, within(0, 2));
  f("detectives", m.detectives, station_format);
}
VAUREL_FIELDS(FugitiveRoute) {
  f("depuis_coup", m.first_move);
  f("depart", m.start, station_format);
  f("detectives_depart", m.start_detectives, station_format);
  f("coups", m.steps);
}
VAUREL_FIELDS(End) {
  f("issue", m.outcome, worded(end_words));
  f("message", m.message);
  f("detective", m.detective, detective_format);
  f("station_vaurel", m.fugitive_station, station_format);
  f("trajet", m.route);
}
VAUREL_FIELDS(Leg) {
  f("station", m.station, station_format);
  f("ticket", m.ticket, ticket_format);
}
VAUREL_FIELDS(FugitiveToPlay) {
  f("depuis", m.from, station_format);
  f("destinations", m.destinations);
  f("doit_passer", m.must_pass);
  f("coup_double_possible", m.double_possible);
  f("coup_double_oblige", m.double_forced);
  f("coup_double_en_cours", m.double_in_progress);
  f("etapes_jouees", m.legs_played);
}
VAUREL_FIELDS(DetectiveToPlay) {
  f("numero", m.detective, detective_format);
  f("destinations", m.destinations);
}
VAUREL_FIELDS(DetectivesToPlay) { f("detectives", m.detectives); }
VAUREL_FIELDS(View) {
  f("salle", m.room);
  f("configuration", m.configuration);
  f("tour", m.turn, worded(turn_words));
  f("coups_joues", m.moves_made);
  f("prochaine_apparition", m.next_reveal);
  f("vaurel", m.fugitive);
  f("detectives", m.detectives, at_most(detective_count));
  f("lieux_possibles", m.possible_locations);
  f("tickets_utilises", m.tickets_used, ticket_format);
  f("apparitions", m.appearances);
  f("rapport", m.report);
  f("etat", m.status);
  f("detectives_a_jouer", m.detectives_to_play, detective_format);
  f("marques", m.marks);
  f("calcul", m.thinking);
  f("fin", m.end);
  f("sieges", m.seats);
  f("a_jouer", m.to_play);
}

#undef VAUREL_FIELDS

}  // namespace vaurel::protocol
