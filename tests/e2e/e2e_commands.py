"""All six commands pressed by their access keys in the real program, against
the simulated board, in a real X server."""

import subprocess
import time

import pyatspi

from desktop import MAIN_TITLE, board_lines, check, control, descendants, run, text_of, wait_for



def record(t, values):
    return "%s %d bytes\n%s\n" % (t, len(values), "".join("%d " % v for v in values))


def six_commands_by_access_key(desktop):
    board = desktop.start_board()
    app, window = desktop.start_app_on(board, "1")
    log = control(window, "text", "Traffic log")
    desktop.focus_window(MAIN_TITLE)
    desktop.keys("alt+o")

    focused = lambda: [c.name for c in descendants(window) if c.getState().contains(pyatspi.STATE_FOCUSED)]
    read_data = [0, 1] + [0] * 511
    presses = [
        ("alt+d", [1, 0, 1, 1], [1, 1]),
        ("alt+c", [2, 0], [2]),
        ("alt+s", [3, 1], [3]),
        ("alt+r", [4], read_data),
        ("alt+e", [5], [1]),
        ("alt+a", [6], [0, 2]),
    ]
    expected = ""
    for key, frame, reply in presses:
        desktop.keys(key)
        expected += record("Send", frame) + record("Rec", reply)
        wait_for("the answer to " + key, lambda: text_of(log) == expected)

    frames = board_lines(board, "frame")
    sent = [[int(b) for b in line.split("|")[0].split()[1:]] for line in frames]
    check(sent == [p[1] for p in presses], "the board received %r" % sent)
    check(all(line.endswith("| 19200 8N2") for line in frames), "line settings: %r" % frames)

    check(control(window, "label", "1") is not None, "scene read back")
    check(control(window, "label", "512") is not None, "channel count read back")

    # The operator's way to take the log away: select it all and copy it.
    # Access keys leave the focus on "open"; the log is ten Tabs on.
    check(focused() == ["open"], "focus after the exchanges: %r" % focused())
    desktop.keys(*["Tab"] * 10)
    wait_for("the focus on the log", lambda: "Traffic log" in focused())
    desktop.keys("ctrl+a", "ctrl+c")
    time.sleep(0.3)
    copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True).stdout
    check(copied.replace("\r\n", "\n") == expected, "copied log differs:\n" + copied[:400])

    desktop.screenshot("e2e-exchanges.png")
    desktop.keys("alt+x")
    check(app.wait(5) == 0, "the program did not end on Alt+X")


run({"six_commands_by_access_key": six_commands_by_access_key})
