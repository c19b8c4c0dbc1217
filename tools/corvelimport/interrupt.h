// What a signal that ends corvelimport (Ctrl-C, a kill, a hang-up, a closed pipe) tidies up:
// the temporary output files not yet renamed over their targets, and the progress line on the
// terminal. The handler does only what is safe in a signal handler (unlink(2), write(2),
// raise(3)) and then ends the program by the same signal. A signal the program was started to
// ignore (nohup, a background job) stays ignored. The handlers are installed on first use.
#pragma once

#include <string>

// Remembers a temporary file to remove on such a signal; the slot to forget it by, or -1 when
// it cannot be remembered (a path too long, too many at once).
int RememberTemporaryFile(const std::string& path);
void ForgetTemporaryFile(int slot);

// Whether the progress line is on the terminal, to be cleared on such a signal.
void SetProgressLineShown(bool shown);
