// Any bytes as a session of several connections with one hub: legal moves, raw messages, stray moves,
// joins, watchers and disconnections, decoded from the input. Shared by the libFuzzer program and a
// randomised test.
#pragma once

#include <string>
#include <string_view>

namespace vaurel::testing {

// Empty when every message decoded as JSON, no detective or watcher was sent the hidden station, and
// the stored moves replay to the room as it stands; otherwise what went wrong.
std::string check_hub_session(std::string_view bytes);

}  // namespace vaurel::testing
