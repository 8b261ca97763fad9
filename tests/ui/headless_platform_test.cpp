/*
 * Checks what the headless platform offers the other tests: a log of tones on a virtual clock,
 * scripted typing that ends in ScenarioEnded, and the shown frame saved as a PNG.
 */
#include "ui/headless_platform.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <random>

#include "ui/graphics2.h"
#include "ui/latin1.h"
#include "ui_test_support.h"

namespace vaurel {
namespace {

using test::HeadlessWindow;

TEST(HeadlessPlatform, TonesAreLoggedOnTheVirtualClock) {
  HeadlessWindow w;
  beep(w.s, 494, 100);
  wait_seconds(w.s, 0.5);
  beep(w.s, 370, 300);
  ASSERT_EQ(w.platform.tones.size(), 2U);
  EXPECT_EQ(w.platform.tones[0].frequency_hz, 494);
  EXPECT_EQ(w.platform.tones[0].duration_ms, 100);
  EXPECT_DOUBLE_EQ(w.platform.tones[0].started_at, 0.0);
  EXPECT_EQ(w.platform.tones[1].frequency_hz, 370);
  EXPECT_NEAR(w.platform.tones[1].started_at, 0.6, 0.002);
  EXPECT_NEAR(w.platform.now, 0.9, 0.002);
}

TEST(HeadlessPlatform, ScriptedInputRunsOutIntoScenarioEnded) {
  HeadlessWindow w;
  set_title(w.s, "Le vaurel"_l1);
  EXPECT_EQ(w.platform.title, "Le vaurel");
  w.platform.type("é\r"_l1);
  // The _l1 suffix turns é into the single byte 233, so it arrives as one key.
  EXPECT_EQ(wait_event(w.s, key_events).key, 233);
  EXPECT_EQ(wait_event(w.s, key_events).key, 13);
  EXPECT_THROW(wait_click(w.s), ScenarioEnded);
}

TEST(HeadlessPlatform, ExportsTheFrameShownAsPng) {
  HeadlessWindow w;
  set_color(w.s, 0x123456);
  plot(w.s, 0, 0);  // bottom-left: last row of the image
  set_color(w.s, 0xFEDCBA);
  plot(w.s, 999, 602);
  // The platform receives its pixels through present, so drawing alone would not reach the file.
  present(w.s);
  // A random suffix keeps runs at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vaurel-png-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "frame.png").string();
  ASSERT_TRUE(w.platform.write_png(file));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, file.c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  EXPECT_EQ(image.width, 1000U);
  EXPECT_EQ(image.height, 603U);
  // PNG rows run from the top, so surface row 0 is image row 602, at three bytes a pixel.
  const std::size_t bottom_left = (602U * 1000U) * 3U;
  EXPECT_EQ(rgb[bottom_left], 0x12);
  EXPECT_EQ(rgb[bottom_left + 2], 0x56);
  EXPECT_EQ(rgb[999 * 3], 0xFE);
  EXPECT_EQ(rgb[999 * 3 + 2], 0xBA);
  EXPECT_EQ(rgb[3], 0xFF);  // white elsewhere
  EXPECT_FALSE(w.platform.write_png((dir / "no-such-folder" / "x.png").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vaurel
