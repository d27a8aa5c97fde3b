// The console window of a brawlkeeper.exe started by a double-click: it
// closes as the program ends, taking the program's last words with it.
#pragma once

namespace brawlkeeper_app {

// The run's exit status, after a wait for a key when the run failed (1 or 2;
// a stop signal is no failure) in a console of its own: one Windows made for
// this program alone, with its input at the keyboard. Returns at once
// anywhere else, on Linux too, and when keepOpen is false.
int closeWindowAfterKey(int status, bool keepOpen);

}  // namespace brawlkeeper_app
