// libFuzzer: any bytes as messages from several connections to one room of a hub.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hub_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string problem =
      vaurel::testing::check_hub_session(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
