#pragma once
// Ctrl+C in q417-cmd: the first one lets the exchange under way finish, so
// that nothing half-done is printed as done, and stops before the next one; a
// second ends the program at once.

namespace Interruption {

void install();
bool requested();

} // namespace Interruption
