// The player's data folder: which folder, and making it.
#include "flow/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../saves/temp_folder.h"

namespace vaurel {
namespace {

using testing::TempFolder;

// Tests the choice of the data folder and its creation as two separate steps. The choice is a
// table of string pairs handed straight to player_data_folder, so the real environment plays no
// part. The creation runs make_folder inside a TempFolder and reads the result back from the disk,
// modes included.
TEST(DataFolder, FollowsTheDesktopRules) {
  struct Case {
    const char* xdg_data_home;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/anne", "/home/anne", "/data/anne/vaurel"},
      {nullptr, "/home/anne", "/home/anne/.local/share/vaurel"},
      {"", "/home/anne", "/home/anne/.local/share/vaurel"},
      {"relatif/donnees", "/home/anne", "/home/anne/.local/share/vaurel"},  // relative: ignored
      {"/data/anne", nullptr, "/data/anne/vaurel"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {nullptr, "anne", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(player_data_folder(c.xdg_data_home, c.home), c.expected)
        << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits that st_mode also carries, so the result compares directly
  // with a plain mode such as 0700.
  return st.st_mode & 07777;
}

TEST(DataFolder, MakesTheMissingFoldersForThePlayerAlone) {
  const TempFolder home;
  const std::filesystem::path folder = home.path / ".local/share/vaurel";
  // None of the three levels exists yet, so one call has to make .local, share and vaurel.
  ASSERT_TRUE(make_folder(folder.string()));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(mode_of(home.path / ".local"), 0700U);
  EXPECT_EQ(mode_of(folder), 0700U);
  // Already there: kept as it is, whatever its mode.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec);
  EXPECT_TRUE(make_folder(folder.string()));
  // 0700 for the owner, 0040 for group read and 0010 for group execute.
  EXPECT_EQ(mode_of(folder), 0750U);
  EXPECT_TRUE(make_folder(folder.string() + "/"));
}

TEST(DataFolder, FailsWhereAFileIsInTheWay) {
  const TempFolder home;
  testing::write_bytes(home.path / "vaurel", "");
  testing::write_bytes(home.path / ".local", "");
  // First the file stands at the folder's own path, then at one of its parents.
  EXPECT_FALSE(make_folder((home.path / "vaurel").string()));
  EXPECT_FALSE(make_folder((home.path / ".local/share/vaurel").string()));
  EXPECT_FALSE(make_folder(""));
}

}  // namespace
}  // namespace vaurel
