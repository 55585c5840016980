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
// The program's icon, as both windows show it.
QIcon ProgramIcon();

}  // namespace kelvoria
