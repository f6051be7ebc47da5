#include "console/window_layout.h"

#include "protocol/command_table.h"

#include <QtGlobal>

#include <array>
#include <deque>
#include <string>

namespace WindowLayout {

namespace {

constexpr int twipsPerInch = 1440;
constexpr int drawnCommands = 6;

using Kind = Control::Kind;

// Room no control of the drawing takes, for the buttons of commands added
// after the six, each with the label beside it for what it reads back.
struct FreeRoom {
    QRect button;
    QRect label;
};
constexpr std::array<FreeRoom, 2> freeRoom{{
    {{3120, 3240, 1335, 375}, {4560, 3240, 855, 375}}, // right of "Read" and its count
    {{4200, 840, 1335, 375}, {5640, 840, 855, 375}},   // right of "Channel values…"
}};
static_assert(Commands::count <= drawnCommands + int(freeRoom.size()),
              "the window has room for two more command buttons: give another one a place here");

// Names that live as long as the program: "Command2_6", "Label1_8".
const char *nameOf(const char *prefix, int index)
{
    static std::deque<std::string> names; // never moved, so that the pointers handed out stay
    names.push_back(prefix + std::to_string(index));
    return names.back().c_str();
}

std::vector<Control> drawn()
{
    std::vector<Control> all{
        {Kind::Button, "Command3", "e&xit", 0, {480, 240, 1215, 375}},
        {Kind::Button, "Command1", "&open", 0, {480, 840, 1215, 375}},
        {Kind::CommandButton, "Command2_0", nullptr, 0, {480, 1440, 1215, 375}},
        {Kind::Label, "Label1_0", "Channel", 0, {1920, 1440, 855, 375}},
        {Kind::Entry, "Text1", "1", 1, {2760, 1440, 1095, 375}},
        {Kind::Label, "Label1_1", "Value", 1, {4200, 1440, 855, 375}},
        {Kind::Entry, "Text2", "1", 2, {5160, 1440, 1095, 375}},
        {Kind::CommandButton, "Command2_1", nullptr, 1, {480, 2040, 1215, 375}},
        {Kind::Entry, "Text3", "0", 3, {2760, 2040, 1095, 375}},
        {Kind::Label, "Label1_2", "0 = 512 Channels 1 = 256 Channels 2 = 128 Channels ", 2, {4200, 2040, 1335, 615}},
        {Kind::CommandButton, "Command2_2", nullptr, 2, {480, 2640, 1215, 375}},
        {Kind::Label, "Label1_3", "Scene", 3, {1920, 2640, 855, 375}},
        {Kind::Entry, "Text4", "1", 4, {2760, 2640, 1095, 375}},
        {Kind::CommandButton, "Command2_3", nullptr, 3, {480, 3240, 1215, 375}},
        {Kind::Label, "Label1_4", "Read", 4, {1920, 3240, 855, 375}},
        {Kind::Label, "Label1_5", "0", 5, {2760, 3240, 855, 375}},
        {Kind::CommandButton, "Command2_4", nullptr, 4, {480, 3840, 1335, 375}},
        {Kind::Label, "Label1_6", "", 6, {1920, 3840, 855, 375}},
        {Kind::CommandButton, "Command2_5", nullptr, 5, {3120, 3840, 1335, 375}},
        {Kind::Label, "Label1_7", "", 7, {4560, 3840, 855, 375}},
    };
    for (int index = drawnCommands; index < Commands::count; ++index) {
        const FreeRoom &room = freeRoom[static_cast<std::size_t>(index - drawnCommands)];
        all.push_back({Kind::CommandButton, nameOf("Command2_", index), nullptr, index, room.button});
        if (const auto &readBack = Commands::table[static_cast<std::size_t>(index)].readBack)
            all.push_back({Kind::Label, nameOf("Label1_", readBack->label), "", readBack->label, room.label});
    }
    all.insert(all.end(), {
        {Kind::Log, "Text5", "", 5, {120, 4560, 6375, 3375}},
        // The log's two windows, also as buttons in the room right of e&xit and &open.
        {Kind::Button, "BoardTestButton", "&Board test…", 0, {1920, 240, 1815, 375}},
        {Kind::Button, "ChannelValuesButton", "C&hannel values…", 0, {1920, 840, 1815, 375}},
    });
    return all;
}

} // namespace

const std::vector<Control> &controls()
{
    static const std::vector<Control> all = drawn();
    return all;
}

const std::vector<const char *> &tabOrder()
{
    static const std::vector<const char *> order = [] {
        std::vector<const char *> names{"Command1",   "Command2_0", "Command3", "Command2_1", "Command2_2",
                                        "Command2_3", "Text1",      "Text2",    "Text3",      "Text4",
                                        "Text5",      "Command2_4", "Command2_5"};
        // A command added to the table comes after the last of the six.
        for (const Control &control : controls())
            if (control.kind == Kind::CommandButton && control.index >= drawnCommands)
                names.push_back(control.name);
        names.insert(names.end(), {"BoardTestButton", "ChannelValuesButton"});
        return names;
    }();
    return order;
}

QRect toPixels(QRect twips, int dpiX, int dpiY)
{
    const auto x = [dpiX](int t) { return qRound(double(t) * dpiX / twipsPerInch); };
    const auto y = [dpiY](int t) { return qRound(double(t) * dpiY / twipsPerInch); };
    return QRect(x(twips.x()), y(twips.y()), x(twips.width()), y(twips.height()));
}

} // namespace WindowLayout
