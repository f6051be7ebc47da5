#pragma once

// Lets screen readers walk the traffic log as they walk any editable text:
// its text with one character per line end, the caret, the selection, where
// each character is, and editing.
void installTrafficLogAccessibility();
