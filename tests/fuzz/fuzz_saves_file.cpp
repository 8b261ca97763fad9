// libFuzzer: any bytes as the saved-games file, read, drawn, tried and written back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz_bodies.h"
#include "ui/headless_platform.h"

namespace {

// One folder for the whole run, on a memory file system when there is one (every write syncs).
const std::filesystem::path& fuzz_folder() {
  static const std::filesystem::path folder = [] {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vaurel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(fuzz_folder(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vaurel::HeadlessPlatform platform;
  static vaurel::Surface surface = [] {
    vaurel::Surface s = vaurel::make_surface(platform);
    vaurel::open_window(s, 1000, 603, 10, 10);
    return s;
  }();
  const std::string problem = vaurel::testing::check_saves_file(
      std::string_view(reinterpret_cast<const char*>(data), size), fuzz_folder(), surface);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
