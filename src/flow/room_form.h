// The form that makes a room for a game across devices, in the look of the configuration screen of a
// new game: its nine option lines, and beside each role a person plays, the device he plays on
// ("sur cet appareil" or one of the invited devices A to E). Enter hands the page the server's
// request that makes the room (web/salon.js sends it); Escape goes back to the page's start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game_configuration.h"
#include "flow/configure_game.h"
#include "ui/surface.h"

namespace vaurel {

constexpr int role_count = 1 + detective_count;  // the fugitive, then the detectives in their order
constexpr int invited_device_count = 5;          // A to E

struct RoomConfiguration {
  GameConfiguration game;
  // For each role: 0 this device, 1 to 5 the invited devices A to E. Read for a person's role only,
  // and kept while the role is not one, so that it comes back as it was.
  std::array<int, role_count> devices{};
  friend bool operator==(const RoomConfiguration&, const RoomConfiguration&) = default;
};

// The fugitive on an invited phone, the red and yellow detectives on this device.
inline constexpr RoomConfiguration starting_room_configuration = [] {
  RoomConfiguration c;
  c.game.fugitive_is_human = true;
  c.game.detective_kinds = {human, human, absent, absent, absent};
  c.devices = {1, 0, 0, 0, 0, 0};
  return c;
}();

struct RoomFormScreen {
  OptionLabels labels;         // the configuration screen's lines
  OptionLabels device_labels;  // beside the role lines 0 to 5 a person plays; empty elsewhere
  std::string_view message;
  std::uint32_t message_colour = 0;
  bool accepts_enter = false;
};

struct RoomFormLayout {
  ConfigurationLayout roles;
  ConfigurationLayout devices;
};

RoomFormScreen room_form_screen(const RoomConfiguration& configuration);
RoomFormLayout room_form_layout(const Surface& s, const RoomFormScreen& screen);
void draw_room_form(Surface& s, const RoomFormScreen& screen);
// Lines 0 to 8 change as on the configuration screen; line 9 + role moves that role's device to the
// next one (this device, A, ..., E, this device again).
RoomConfiguration cycle_room_option(RoomConfiguration configuration, int line);

// Shows the form until Enter accepts a choice it allows (returned) or Escape gives up (nothing).
std::optional<RoomConfiguration> fill_room_form(Surface& s, RoomConfiguration configuration);

// The server's request that makes the room ("creer"), devices in its order: this one, then the
// invited ones by their letter.
std::string room_request(const RoomConfiguration& configuration);

// What the page hands the program when the server did not make the room: the form comes back.
inline constexpr std::string_view form_again = "formulaire";

// The program's entry for it: the game's window and the form, until it is left by Escape.
int start_room_form(Surface& s);

}  // namespace vaurel
