/*
 * Runs the registered shots and writes their pictures as PNG files. Namespace-scope
 * ShotRegistration objects fill the list before main reads it. main then builds the board and the
 * pictures once and hands them to each wanted shot in a ShotContext; a shot saves its result
 * through save_shot, whose Picture and Surface forms both end in the raw-pixel one.
 */
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "shots.h"
#include "ui/png_export.h"

namespace vaurel {

// Only the pointer to the name is kept, so the text must last as long as the list, as a string
// literal does.
ShotRegistration::ShotRegistration(const char* name, ShotFunction run) {
  registered_shots().push_back({name, run});
}

std::vector<Shot>& registered_shots() {
  // A function-local list, so registrations from other files never run before it exists.
  static std::vector<Shot> shots;
  return shots;
}

bool save_shot(const ShotContext& context, const std::string& file_name, const std::uint32_t* pixels,
               int width, int height) {
  const std::string path = (std::filesystem::path(context.out_dir) / file_name).string();
  if (!write_png(path, pixels, width, height)) {
    std::fprintf(stderr, "vaurel-shots: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s %dx%d\n", path.c_str(), width, height);
  return true;
}

bool save_shot(const ShotContext& context, const std::string& file_name, const Picture& picture) {
  std::vector<std::uint32_t> pixels(picture.pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Shots never hold transparent pixels in practice; show any as white rather than garbage.
    pixels[i] = picture.pixels[i] < 0 ? 0xFFFFFFU : static_cast<std::uint32_t>(picture.pixels[i]);
  }
  return save_shot(context, file_name, pixels.data(), picture.width, picture.height);
}

bool save_shot(const ShotContext& context, const std::string& file_name, const Surface& surface) {
  return save_shot(context, file_name, surface.pixels.data(), surface.width, surface.height);
}

}  // namespace vaurel

int main(int argc, char** argv) {
  using namespace vaurel;
  if (argc < 2) {
    std::fprintf(stderr, "usage: vaurel-shots OUT_DIR [SHOT...]\nshots:");
    for (const Shot& shot : registered_shots()) std::fprintf(stderr, " %s", shot.name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::error_code error;
  // The error_code form reports failure without throwing, and a directory that already exists is
  // no error.
  std::filesystem::create_directories(argv[1], error);
  if (error || !std::filesystem::is_directory(argv[1])) {
    std::fprintf(stderr, "vaurel-shots: cannot create %s\n", argv[1]);
    return 1;
  }
  const BoardGraph board = make_board();
  const Pictures pictures = make_pictures(board);
  const ShotContext context{argv[1], board, pictures};
  int failures = 0;
  int matched = 0;
  for (const Shot& shot : registered_shots()) {
    // With no names after OUT_DIR, every registered shot runs.
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], shot.name) == 0;
    if (!wanted) continue;
    ++matched;
    // A failed shot is counted and the rest still run; the exit code is then 1, while 2 means bad
    // usage or no matching name.
    if (!shot.run(context)) ++failures;
  }
  if (matched == 0) {
    std::fprintf(stderr, "vaurel-shots: no such shot\n");
    return 2;
  }
  return failures == 0 ? 0 : 1;
}
