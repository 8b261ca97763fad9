// The saved-games file: reading a typical file at start-up, and a save (the file read again, one
// line changed, the file replaced) on a memory file system and on the disk, where the flushes of
// the file and its folder cost what the disk makes them cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "saves/saves_file.h"

namespace {

using namespace vaurel;
namespace fs = std::filesystem;

const std::string record =
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";

// A folder holding a file of six games and three empty slots, removed afterwards.
struct TypicalFile {
  fs::path folder;
  explicit TypicalFile(const fs::path& under) {
    std::string pattern = (under / "vaurel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    std::ofstream out(folder / saves_file_name, std::ios::binary);
    for (int k = 1; k <= 9; ++k)
      out << (k % 3 == 0 ? "#" : "Partie " + std::to_string(k) + "#" + record) << "\n";
  }
  ~TypicalFile() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

fs::path memory_or_temp() {
  std::error_code ec;
  return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

void BM_ReadSavedGames(benchmark::State& state) {
  const TypicalFile typical(memory_or_temp());
  const SavesFile file{typical.folder};
  for (auto _ : state) {
    SaveSlots slots;
    benchmark::DoNotOptimize(read_saved_games(slots, file));
  }
}
BENCHMARK(BM_ReadSavedGames)->Unit(benchmark::kMicrosecond);

void save_again_and_again(benchmark::State& state, const fs::path& under) {
  const TypicalFile typical(under);
  const SavesFile file{typical.folder};
  SaveSlots slots;
  read_saved_games(slots, file);
  bool first = true;
  for (auto _ : state) {
    if (!write_saved_games(slots, file, 3, SavedGame{first ? "un" : "deux", record})) {
      state.SkipWithError("the save failed");
      break;
    }
    first = !first;
  }
}

void BM_SaveOnMemoryFileSystem(benchmark::State& state) { save_again_and_again(state, memory_or_temp()); }
BENCHMARK(BM_SaveOnMemoryFileSystem)->Unit(benchmark::kMicrosecond);

void BM_SaveOnDisk(benchmark::State& state) { save_again_and_again(state, fs::temp_directory_path()); }
BENCHMARK(BM_SaveOnDisk)->Unit(benchmark::kMicrosecond);

}  // namespace
