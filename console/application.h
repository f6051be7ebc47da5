#pragma once

class QApplication;

// Process-wide settings the tester runs with; the program, its benchmark and
// its end-to-end runs all start through here.
void prepareApplication(QApplication &app);
