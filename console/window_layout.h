#pragma once
// Main's controls as the window was drawn: where each stands in twips
// (1/1440 inch), its caption, and the order they were drawn in (top to
// bottom, left to right), which is also the order a screen reader meets
// them; and the order the Tab key takes them in. The command buttons are the
// command table's, by their index, and a command added to the table after
// the six gets its button, and a label for what it reads back, in the
// window's free room.

#include <QRect>

#include <vector>

namespace WindowLayout {

// The client area.
inline constexpr int widthTwips = 6585;
inline constexpr int heightTwips = 7965;

struct Control {
    enum class Kind { Button, CommandButton, Label, Entry, Log };
    Kind kind;
    const char *name;    // the object name: "Command1", "Command2_0", "Label1_5", "Text1"
    const char *caption; // a button's or label's caption, an entry's text; a command button's is the table's
    int index;           // the Command2 or Label1 member, or the entry's number
    QRect twips;         // left, top, width, height
};

const std::vector<Control> &controls();

// The controls' names in Tab order.
const std::vector<const char *> &tabOrder();

// Twips to the pixels of a screen of this many dots per inch.
QRect toPixels(QRect twips, int dpiX, int dpiY);

} // namespace WindowLayout
