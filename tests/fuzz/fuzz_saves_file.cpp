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

// A fresh folder for each input, on a memory file system when there is one (every write syncs),
// gone again afterwards: libFuzzer may end the run without the program's exit handlers.
struct InputFolder {
  std::filesystem::path path;
  InputFolder() {
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vaurel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~InputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vaurel::HeadlessPlatform platform;
  static vaurel::Surface surface = [] {
    vaurel::Surface s = vaurel::make_surface(platform);
    vaurel::open_window(s, 1000, 603, 10, 10);
    return s;
  }();
  const InputFolder folder;
  const std::string problem = vaurel::testing::check_saves_file(
      std::string_view(reinterpret_cast<const char*>(data), size), folder.path, surface);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
