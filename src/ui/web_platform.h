// The browser page for players: a canvas, pointer and key events, WebAudio and a folder kept by
// the browser, under the platform seam. Only its source knows the browser.
#pragma once

#include <memory>

#include "ui/platform.h"

namespace vaurel {

// Draws on the page's canvas "vaurel". Closing the window shows the page's end of the game.
std::unique_ptr<Platform> make_web_platform();

// Takes the working folder for a change, under a lock that all the page's tabs share, and reads it
// back from the browser's storage, where another tab may have changed it; returns once it is read,
// false when it could not be. store_page_folder lets it go.
bool take_page_folder();

// Copies the working folder into the browser's storage, where the next visit finds it; returns
// once it is stored, false when it could not be.
bool store_page_folder();

}  // namespace vaurel
