// The end of the program once its window has closed and everything of its
// own has been written and closed.
//
// What follows main() on Windows, the static destructors and the unloading
// of every library, writes nothing of ours, but it can keep the process
// alive for ever: ExitProcess ends the other threads wherever they are, and
// a lock one of them held (the threads library's key lock, a run-time lock)
// is then waited for by the unloading with the loader's lock taken. There
// the process is ended at once instead; elsewhere main() returns as usual.
#pragma once

namespace ProcessEnd {

// From now on the process ends with `code` at the latest `seconds` later,
// whatever is still being torn down (QApplication's destructor waits for
// Qt's thread pool, for one). Call it once everything of ours is written.
void armDeadline(int code, int seconds = 10);

// Ends the process with `code`: on Windows at once, standard output and
// error flushed, without the static destructors and the unloading of the
// libraries (a thread's left-over lock cannot hold it there); elsewhere it
// returns `code` for main() to return.
int finish(int code);

} // namespace ProcessEnd
