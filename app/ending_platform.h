#pragma once

// The requests to end that come from the system rather than the window, one
// file per system (ending_unix.cpp, ending_win.cpp). Each is turned into a
// call of EndRequestedFromOutside on the main thread, where the panel handles
// events, never inside a wait or a handler of the system's.
namespace kelvoria::ending {

// Before the application object: requests are caught from the very start.
void CatchOutsideRequests();
// Once the application object exists: requests caught so far and from now
// on are acted on where events are handled.
void WatchOutsideRequests();
// Ends as END PROGRAM does (status 0), through the panel once it exists;
// before that, the event loop returns with status 0.
void EndRequestedFromOutside();

}  // namespace kelvoria::ending
