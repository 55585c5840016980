#pragma once

namespace kelvoria {

class Panel;

// The ways the program is ended from outside the panel's own handlers, each
// turned into the panel's one ending so the port is always closed:
// - SIGTERM, SIGINT and SIGHUP end it as END PROGRAM does (status 0). The
//   handler only writes to a pipe; the pipe is read in the event loop or a
//   routine's yield, never inside a wait. Before the main window exists there
//   is nothing to close: the event loop returns and the program ends as
//   when the splash is closed, its sound thread finished first.
// - No display at start-up, and the display lost while running, end it with a
//   numbered error on standard error and status 1.
namespace ending {

// First thing in main, before the application object: signals are caught
// and Qt's messages watched from the very start.
void Install();
// Once the application object exists: signals caught so far and from now on
// are acted on where events are handled.
void StartWatching();
// The panel that ends the program from now on.
void SetPanel(Panel* panel);
// True once the display is gone: no window or box can be shown any more.
bool DisplayGone();

}  // namespace ending
}  // namespace kelvoria
