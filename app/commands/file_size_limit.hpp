#pragma once
// What a write past the process's file-size limit (RLIMIT_FSIZE, `ulimit -f`) does to the program.

namespace tolvo {

// A write that would take a file past the limit fails with EFBIG, and the system also sends the
// writer SIGXFSZ, whose default action ends the process: the call would go unanswered, its temporary
// file would stay behind, and the record of the last batch would be lost. Called once at start, before
// any thread is made, this catches the signal with a handler that does nothing, so that the write's
// own error is all that is left of it. A handler, not SIG_IGN: a program started from here (the
// window's web processes) gets the default action back when it is executed, as it would without us.
void treat_file_size_signal_as_write_error();

}  // namespace tolvo
