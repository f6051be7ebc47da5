#pragma once
// Ctrl+C, SIGTERM and SIGHUP in q417-cmd. None of them cuts an exchange in
// half: the program looks for them between exchanges, so that nothing
// half-done is printed as done. Each one is a request to end; past the
// requests a run takes, the next one ends the program at once.

namespace Interruption {

// Commands: the first request stops before the next command; a second ends
// the program at once.
void install();

// The board test: the first request stops the test (the restore still runs),
// the second abandons the restore, a third ends the program at once. SIGPIPE
// is ignored: a standard output nobody reads any more shows as a write that
// fails, and is a request of its own (outputClosed()).
void installForTest();

// The boards are as the test leaves them; what is left is keeping the run,
// which is on the station already: the next request ends the program at once.
void nothingMoreToStop();

// How many requests have come so far.
int requests();
inline bool requested() { return requests() > 0; }

// Standard output's reader has gone: one request, once.
void outputClosed();

} // namespace Interruption
