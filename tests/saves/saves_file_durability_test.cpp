// The saved-games file against crashes and full disks: the game's own writing code killed at
// random moments, and a save on a file system with no room left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "../support/child_process.h"
#include "../support/test_seed.h"
#include "model/random.h"
#include "saves/saves_file.h"
#include "temp_folder.h"

#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#endif

namespace vaurel {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

const std::string record =
    "64-3-2-2-3-2/12-4-7-8-1/140-3-8-9-1/33-4-6-10-2/90-4-8-10-0/170-4-8-10-0/1/1/63.1-64.2-79.1/4/0";

// Nine lines with slot 5 holding `name`, and a long rest, so that a save takes a while.
std::string file_with(const std::string& name, const std::string& rest) {
  std::string text;
  for (int k = 1; k <= 9; ++k) text += (k == 5 ? name : "partie " + std::to_string(k)) + "#" + record + "\n";
  return text + rest;
}

// A process saving over and over, each time the other of two games into slot 5, is killed at a
// random moment: the file is always the whole of one of the two, and the next save succeeds.
TEST(SavesFileDurability, KilledSavesLeaveTheOldFileOrTheNew) {
  const std::uint64_t seed = testing::test_seed();
  Random random = make_random(seed);
  TempFolder folder;  // on a disk, where flushing costs what it costs
  const SavesFile file{folder.path};
  std::string rest;
  for (int i = 0; i < 4000; ++i) rest += "ligne " + std::to_string(i) + " gardée telle quelle\n";
  const std::string with_a = file_with("A", rest);
  const std::string with_b = file_with("B", rest);
  write_bytes(saves_file_path(file), with_a);

  const auto save_the_other = [&](SaveSlots& slots) {
    const bool a = slots[5] && slots[5]->name == "A";
    return write_saved_games(slots, file, 5, SavedGame{a ? "B" : "A", record});
  };
  // Each round forks, which AddressSanitizer makes slow: fewer rounds there.
  const int rounds = testing::under_address_sanitizer ? 100 : 300;
  int changed = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string before = read_bytes(saves_file_path(file));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SaveSlots slots;
      read_saved_games(slots, file);
      for (;;) save_the_other(slots);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(draw_below(random, 30'000)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = read_bytes(saves_file_path(file));
    ASSERT_TRUE(now == with_a || now == with_b)
        << "seed " << seed << ", round " << round << ": " << now.size() << " bytes";
    changed += now != before ? 1 : 0;
    SaveSlots slots;
    read_saved_games(slots, file);
    ASSERT_TRUE(save_the_other(slots)) << "seed " << seed << ", round " << round;
  }
  int stale = 0;
  for (const auto& entry : fs::directory_iterator(folder.path)) stale += entry.path().extension() == ".tmp";
  std::printf("%d kills, %d of them after at least one save; %d temporary files left by the kills\n", rounds,
              changed, stale);
  EXPECT_GT(changed, 0) << "no kill came after a whole save: the test shows nothing";
  EXPECT_LT(changed, rounds) << "no kill came before the first save ended: the test shows nothing";
}

#if defined(__linux__)
// A small memory file system filled to the last byte, in a mount namespace of a child process, so
// that it is gone with the child whatever happens. Only root may do this.
TEST(SavesFileDurability, FullDiskFailsTheSaveAndKeepsTheFile) {
  TempFolder folder;
  const testing::ChildReport report = testing::run_in_child([&]() -> testing::ChildReport {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return {2, "no mount namespace of our own (the test needs root)"};
    }
    if (::mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=256k") != 0)
      return {2, "cannot mount a tmpfs"};
    const SavesFile file{folder.path};
    const fs::path path = saves_file_path(file);
    SaveSlots slots;
    if (!write_saved_games(slots, file, 1, SavedGame{"avant", record})) return {1, "the first save failed"};
    const std::string before = read_bytes(path);
    {
      const int filler = ::open((folder.path / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
      const std::string block(4096, 'x');
      while (::write(filler, block.data(), block.size()) > 0) {
      }
      ::close(filler);
    }
    std::string out = write_saved_games(slots, file, 2, SavedGame{"pleine", record}) ? "saved" : "not saved";
    out += read_bytes(path) == before ? ", file whole" : ", file changed";
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(folder.path)) entries += entry.is_regular_file() ? 1 : 0;
    out += entries == 2 ? ", nothing left behind" : ", files left behind";
    fs::remove(folder.path / "filler");
    out +=
        write_saved_games(slots, file, 2, SavedGame{"place", record}) ? ", then saved" : ", then not saved";
    return {0, out};
  });
  if (report.status == 2) GTEST_SKIP() << report.text;
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.text, "not saved, file whole, nothing left behind, then saved");
}
#endif

#if defined(__linux__)
// From now on in this process every flush to the disk fails, as on a disk that has gone bad: a filter
// of the process's own system calls, which any process may give itself and which ends with it.
bool flushes_fail() {
#if defined(__x86_64__)
  constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t architecture = AUDIT_ARCH_AARCH64;
#else
#error "the flush filter needs this machine's system call architecture"
#endif
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The new file must be on the disk before it takes the old one's place, or a power cut could leave the
// name on a file whose bytes never reached the disk. Where the disk cannot flush it, the save fails and
// the old file stays as it was, with no temporary file beside it.
TEST(SavesFileDurability, ASaveWhoseNewFileCannotBeFlushedFailsAndKeepsTheFile) {
  TempFolder folder;
  const SavesFile file{folder.path};
  const std::string before = file_with("A", "");
  write_bytes(saves_file_path(file), before);
  const testing::ChildReport report = testing::run_in_child([&]() -> testing::ChildReport {
    if (!flushes_fail()) return {1, std::string("no system call filter: ") + std::strerror(errno)};
    SaveSlots slots;
    read_saved_games(slots, file);
    return {0, write_saved_games(slots, file, 5, SavedGame{"B", record}) ? "saved" : "not saved"};
  });
  ASSERT_EQ(report.status, 0) << report.text;
  EXPECT_EQ(report.text, "not saved");
  EXPECT_EQ(read_bytes(saves_file_path(file)), before);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"vaurel.sauv"});
}
#endif

}  // namespace
}  // namespace vaurel
