// The game's art, drawn as vectors with cairo.
//
// Every atlas frame is drawn by code at whatever pixel size the packer asks
// for, so the base page and its double-resolution twin are both sharp and
// the same sources always give the same pixels.
#pragma once

#include <cairo.h>

#include <string>

namespace art {

// Draws frame `name` of atlas family `family` ("Main", "Game", "Forge",
// "SlotMachine", "Splash", "Notification") so that it fills a box of
// `width` x `height` pixels whose top-left corner is the current origin of
// `cr`. The surface is cleared to transparent beforehand by the caller; an
// opaque frame covers every pixel. Returns false for a name it does not know
// (and draws nothing).
bool drawFrame(const std::string& family, const std::string& name, cairo_t* cr, int width, int height);

// Draws the program's desktop icon (square, transparent corners) into a box
// of `size` x `size` pixels at the current origin of `cr`.
void drawAppIcon(cairo_t* cr, int size);

}  // namespace art
