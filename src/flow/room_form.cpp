#include "flow/room_form.h"

#include <algorithm>
#include <vector>

#include "flow/start_up.h"
#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui/textes.h"

namespace vaurel {

namespace {

constexpr std::array<std::string_view, 1 + invited_device_count> device_words = {
    "sur cet appareil"_l1,    "invité (appareil A)"_l1, "invité (appareil B)"_l1,
    "invité (appareil C)"_l1, "invité (appareil D)"_l1, "invité (appareil E)"_l1,
};

constexpr int enter_key = 13;
constexpr int escape_key = 27;
constexpr int device_line = 9;  // the first device box's line number in cycle_room_option
constexpr int column_gap = 10;  // as between two lines

bool plays_in_person(const GameConfiguration& c, int role) {
  return role == 0 ? c.fugitive_is_human : c.detective_kinds[role - 1] == human;
}

int device_of(const RoomConfiguration& c, int role) {
  const int d = c.devices[role];
  return d >= 0 && d <= invited_device_count ? d : 0;
}

// A device would show the fugitive's station to detectives.
bool fugitive_shares_a_device(const RoomConfiguration& c) {
  if (!c.game.fugitive_is_human) return false;
  for (int role = 1; role < role_count; ++role) {
    if (plays_in_person(c.game, role) && device_of(c, role) == device_of(c, 0)) return true;
  }
  return false;
}

int widest(const Surface& s, std::string_view label, int so_far) {
  return std::max(so_far, text_size(s, label).width);
}

}  // namespace

RoomFormScreen room_form_screen(const RoomConfiguration& configuration) {
  const ConfigurationScreen lines = configuration_screen(configuration.game);
  RoomFormScreen screen;
  screen.labels = lines.labels;
  for (int role = 0; role < role_count; ++role) {
    if (plays_in_person(configuration.game, role))
      screen.device_labels[role] = device_words[device_of(configuration, role)];
  }
  if (!lines.accepts_enter) {
    screen.message = lines.message;
    screen.message_colour = lines.message_colour;
  } else if (fugitive_shares_a_device(configuration)) {
    screen.message =
        "Le vaurel ne peut pas partager son appareil avec des détectives : ils verraient où il va !"_l1;
    screen.message_colour = 0xFF0000;
  } else {
    screen.message =
        "Partie sur plusieurs appareils : cliquez sur une option pour la modifier.\n"
        "À droite de chaque rôle joué par une personne, l'appareil sur lequel elle joue.\n"
        "Appuyez sur entrée pour créer la partie ou Echap pour revenir à l'accueil."_l1;
    screen.message_colour = 0x0000FF;
    screen.accepts_enter = true;
  }
  return screen;
}

RoomFormLayout room_form_layout(const Surface& s, const RoomFormScreen& screen) {
  // Each column stays centred where its widest label would be, whatever the labels shown: a box
  // does not move under the finger that cycles it.
  int roles = 0;
  for (int line = 0; line < static_cast<int>(screen.labels.size()); ++line) {
    GameConfiguration c = starting_configuration;
    for (int value = 0; value < 3; ++value) {
      c = cycle_option(c, line);
      roles = widest(s, configuration_screen(c).labels[line], roles);
    }
  }
  int devices = 0;
  for (std::string_view word : device_words) devices = widest(s, word, devices);
  const int role_box = 2 * (roles / 2 + 2);
  const int device_box = 2 * (devices / 2 + 2);
  const int left = (surface_width(s) - role_box - column_gap - device_box) / 2;
  RoomFormLayout layout;
  layout.roles = option_column_layout(s, screen.labels, left + role_box / 2);
  layout.devices =
      option_column_layout(s, screen.device_labels, left + role_box + column_gap + device_box / 2);
  layout.devices.line_height = layout.roles.line_height;
  return layout;
}

void draw_room_form(Surface& s, const RoomFormScreen& screen) {
  const RoomFormLayout layout = room_form_layout(s, screen);
  clear_surface(s);
  set_color(s, 0x000000);
  set_line_width(s, 1);
  draw_option_column(s, layout.roles, screen.labels);
  draw_option_column(s, layout.devices, screen.device_labels);
  draw_option_message(s, layout.roles.line_height, screen.message, screen.message_colour);
}

RoomConfiguration cycle_room_option(RoomConfiguration configuration, int line) {
  if (line < device_line) {
    configuration.game = cycle_option(configuration.game, line);
  } else if (line < device_line + role_count) {
    const int role = line - device_line;
    configuration.devices[role] = (device_of(configuration, role) + 1) % (1 + invited_device_count);
  }
  return configuration;
}

std::optional<RoomConfiguration> fill_room_form(Surface& s, RoomConfiguration configuration) {
  for (;;) {
    const RoomFormScreen screen = room_form_screen(configuration);
    draw_room_form(s, screen);
    const RoomFormLayout layout = room_form_layout(s, screen);

    std::vector<Zone> zones;
    if (screen.accepts_enter) zones.push_back(KeyZone{enter_key});
    zones.push_back(KeyZone{escape_key});
    const std::size_t first_box = zones.size();
    std::vector<int> lines;
    add_option_zones(layout.roles, screen.labels, zones, lines);
    const std::size_t first_device = lines.size();
    add_option_zones(layout.devices, screen.device_labels, zones, lines);
    for (std::size_t i = first_device; i < lines.size(); ++i) lines[i] += device_line;

    const std::size_t hit = wait_zone_top_down(s, zones);
    if (hit >= first_box) {
      configuration = cycle_room_option(configuration, lines[hit - first_box]);
      continue;
    }
    if (std::get<KeyZone>(zones[hit]).character == escape_key) return std::nullopt;
    return configuration;
  }
}

std::string room_request(const RoomConfiguration& c) {
  const auto kind = [](int k) {
    return k == human ? "\"humain\"" : k == computer ? "\"ordinateur\"" : "\"absent\"";
  };
  std::string json = R"({"v":1,"type":"creer","configuration":{"vaurel":)";
  json += c.game.fugitive_is_human ? "\"humain\"" : "\"ordinateur\"";
  json += R"(,"detectives":[)";
  for (int d = 0; d < detective_count; ++d)
    json += std::string(d > 0 ? "," : "") + kind(c.game.detective_kinds[d]);
  json += std::string(R"(],"black_tickets":)") + (c.game.black_tickets_enabled ? "true" : "false");
  json += std::string(R"(,"tickets_limites":)") + (c.game.limited_tickets ? "true" : "false");
  json += R"(,"niveau":")";
  json += c.game.computer_level == ComputerLevel::expert     ? "expert"
          : c.game.computer_level == ComputerLevel::confirme ? "confirme"
                                                             : "debutant";
  json += R"("},"appareils":[)";
  bool first = true;
  for (int device = 0; device <= invited_device_count; ++device) {
    bool fugitive = false;
    std::string detectives;
    for (int role = 0; role < role_count; ++role) {
      if (!plays_in_person(c.game, role) || device_of(c, role) != device) continue;
      if (role == 0) {
        fugitive = true;
      } else {
        detectives += (detectives.empty() ? "" : ",") + std::to_string(role - 1);
      }
    }
    // This device always comes first, even when it holds no role; an invited one only with a role.
    if (device > 0 && !fugitive && detectives.empty()) continue;
    json += std::string(first ? "" : ",") + R"({"vaurel":)" + (fugitive ? "true" : "false") +
            R"(,"detectives":[)" + detectives + "]}";
    first = false;
  }
  return json + "]}";
}

int start_room_form(Surface& s) {
  try {
    open_game_window(s, game_window_width, game_window_height, game_window_position.x,
                     game_window_position.y);
    set_title(s, "Le vaurel"_l1);
    Platform& platform = *s.platform;
    RoomConfiguration configuration = starting_room_configuration;
    while (const std::optional<RoomConfiguration> chosen = fill_room_form(s, configuration)) {
      configuration = *chosen;
      platform.send(room_request(configuration));
      // The page makes the room and shows its invitations in place of the form, which comes back
      // only when the room could not be made. Whatever else the page hands on is for the game.
      for (;;) {
        const std::optional<std::string> message = platform.next_message(true);
        if (!message) return 0;  // no page to make the room
        if (*message == form_again) break;
      }
    }
    close_window(s);
  } catch (const QuitRequested&) {
    close_window(s);
  }
  return 0;
}

}  // namespace vaurel
