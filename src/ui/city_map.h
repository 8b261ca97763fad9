// The city under the station markers: streets, blocks of houses, parks, squares and a river
// with its bridges, drawn from a fixed seed so the map is the same on every run and machine.
#pragma once

#include "ui/surface.h"

namespace vaurel {

Picture draw_city_map(int width, int height);

}  // namespace vaurel
