// The server's side of the messages (protocol/messages.h defines them): a device's text read with a size
// limit and clear errors into what the hub plays, and the hub's messages written, each connection's
// view made for its seats.
#pragma once

#include <boost/json/fwd.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/game_configuration.h"
#include "protocol/messages.h"
#include "server/room.h"

namespace vaurel::server {

inline constexpr int protocol_version = protocol::version;
inline constexpr std::size_t message_limit = protocol::message_limit;

// A device makes a room; `devices[0]` is its own seats, the others are invited devices.
struct CreateRequest {
  GameConfiguration configuration;
  std::vector<Seats> devices;
};
// A device shows its token and takes its seats (again, after a reload or a lost connection).
struct JoinRequest {
  std::string room;
  std::string token;
};
struct WatchRequest {
  std::string room;
};
struct PlayRequest {
  Action action;
};
// A device asks for another game in its room, with the same seats, once the game is over.
struct ReplayRequest {};
// The creating device invites a device again (one that lost its secret): a new link for its seats.
struct ReinviteRequest {
  int device = 0;
};
using Request =
    std::variant<CreateRequest, JoinRequest, WatchRequest, PlayRequest, ReplayRequest, ReinviteRequest>;

using ErrorMessage = protocol::ErrorMessage;

// A request, or why the text is not one. Never throws. Read with Boost.JSON, whose tree json_tree gives
// the definitions.
std::variant<Request, ErrorMessage> parse_request(std::string_view text);
protocol::Json json_tree(const boost::json::value& value);

// The hub's messages, as JSON text.
std::string error_text(const ErrorMessage& error);
std::string refusal_text(const Verdict& verdict);
struct Invitation {
  int device = 0;
  std::string token;
};
std::string created_text(const Room& room, const std::string& own_token,
                         const std::vector<Invitation>& invitations);
// To a device that came by its link: the secret it shows from now on.
std::string secret_text(const Room& room, const std::string& secret);
// To the creating device: the new link of a device invited again.
std::string invitation_text(const Room& room, const Invitation& invitation);
// To every connection of the room: this device was invited again, its old secret and link are void.
std::string reinvited_text(const Room& room, int device);

// Which of the room's devices are connected now (in the order of `creer`), and whether the game has
// begun (a person's move made): the pages say that they wait for invited players, or for one who left.
std::string presence_text(const std::vector<bool>& devices_here, bool begun);

// The view of a watcher: the public record only.
std::string watcher_view(const Room& room);
// The view of one device: the public record, and what its own seats add (the fugitive's station and
// his choices for the fugitive's device; the human detectives' choices for theirs).
std::string device_view(const BoardGraph& board, const Room& room, int device);

// The public record of a room as a view: what everyone may see, no seats.
protocol::View public_view(const Room& room);

// What the views of one state of a room share, written once for all of its connections: the public
// record as JSON, without its closing brace. The views made from it are those above, byte for byte.
struct SharedView {
  std::string head;
  std::size_t fugitive_end = 0;  // where the fugitive's object closes: his own device adds his station there
};
SharedView shared_view(const Room& room);
std::string watcher_view(const SharedView& shared);
std::string device_view(const BoardGraph& board, const Room& room, int device, const SharedView& shared);

std::string ticket_name(int kind);
std::string refusal_code(const Verdict& verdict);

}  // namespace vaurel::server
