#pragma once

#include <QIcon>
#include <QPixmap>

namespace kelvoria {

// Registers the pictures compiled into this library; safe to call often.
void LoadPictures();

// A compiled-in picture by its file name ("logo.png"), read as PNG without
// guessing: left to guess, Qt loads every image-format plugin to ask it about
// the file, before the first window can appear.
QPixmap Picture(const char* file_name);
// The same for an opaque picture shown at its own size for as long as its
// window lives: kept as three bytes a pixel, not four, and drawn from that
// as it is, never converted to the screen's format.
QPixmap CompactPicture(const char* file_name);
// The program's icon, as both windows show it.
QIcon ProgramIcon();

}  // namespace kelvoria
