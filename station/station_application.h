#pragma once

class QApplication;

// Process-wide settings the station runs with; the program and its
// benchmark both start through here.
void prepareStation(QApplication &app);
