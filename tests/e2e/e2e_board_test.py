"""The board test in the real program, against the simulated board: the port
opened, the Board test chosen from the traffic log's menu and run quick, all by
keys; the checks, the progress, the verdict and the channel map read through
the accessibility interface, as a screen reader reads them."""

import json
import os
import re
import signal
import subprocess

import pyatspi

from desktop import MAIN_TITLE, board_lines, check, choose_from_log_menu, control, descendants, run, wait_for

TEST_TITLE = "Board test"
CHECKS_PASSED = ["answers: passed", "scene: passed", "channel count: passed", "channel memory: passed",
                 "restore: passed"]
VERDICT = re.compile(r"^board test: passed, 5 of 5 checks in \d+\.\d s \(floor \d+\.\d s\); recorded$")


def verdict(window):
    """The verdict line once the test has ended, else None."""
    for label in descendants(window, "label"):
        if label.name.startswith("board test: ") and label.name != "board test: running":
            return label.name
    return None


def open_board_test(desktop):
    """A simulated board, the tester on it at 19200 baud with the port
    opened, and its Board test window opened from the log's menu, all by keys."""
    board = desktop.start_board("--fast")
    app, window = desktop.start_app_on(board, "1")
    log = control(window, "text", "Traffic log")
    desktop.focus_window(MAIN_TITLE)
    desktop.keys("alt+o")
    choose_from_log_menu(desktop, log, "b")
    test = wait_for("the Board test window", lambda: next((w for w in desktop.windows() if w.name == TEST_TITLE), None))
    return board, app, test


def a_quick_test_by_keys(desktop):
    board, app, test = open_board_test(desktop)

    checks = control(test, "list", "Checks")
    items = lambda: [item.name for item in descendants(checks, "list item")]
    check(items() == ["answers: waiting", "scene: waiting", "channel count: waiting", "channel memory: waiting",
                      "restore: waiting"], "before the test the list says %r" % items())

    quick = control(test, "check box", "Quick")
    desktop.keys("alt+q")
    wait_for("Quick ticked", lambda: quick.getState().contains(pyatspi.STATE_CHECKED))
    desktop.keys("alt+s")
    said = wait_for("the verdict", lambda: verdict(test), timeout=60)
    check(VERDICT.match(said), "the verdict says %r" % said)
    check(items() == CHECKS_PASSED, "after the test the list says %r" % items())
    # The verdict in large letters, and the channel map as a screen reader walks it.
    labels = [label.name for label in descendants(test, "label")]
    check("✔ PASSED" in labels, "the banner says %r" % labels[:3])
    grid = control(test, "table", "Channel map").queryTable()
    check((grid.nRows, grid.nColumns) == (16, 32), "map of %d x %d" % (grid.nRows, grid.nColumns))
    check(grid.getAccessibleAt(0, 0).name == "channel 1: passed", "channel 1 says %r" % grid.getAccessibleAt(0, 0).name)
    check(grid.getAccessibleAt(9, 11).name == "channel 300: not tested",
          "channel 300 says %r" % grid.getAccessibleAt(9, 11).name)
    progress = control(test, "progress bar", "Progress")
    check(progress.queryValue().currentValue == 100, "the progress bar says %r" % progress.queryValue().currentValue)

    # Every frame of the test reached the board at the speed chosen.
    frames = board_lines(board, "frame")
    check(len(frames) > 100, "the board received %d frames" % len(frames))
    check(all(line.endswith("| 19200 8N2") for line in frames), "line settings: %r" % frames[:3])
    desktop.screenshot("e2e-board-test.png")

    desktop.keys("Escape")
    wait_for("the Board test window to close", lambda: all(w.name != TEST_TITLE for w in desktop.windows()))
    # The keyboard is back in the main window without anyone focusing it.
    desktop.keys("alt+x")
    check(app.wait(5) == 0, "the program did not end on Alt+X")


def a_signal_stops_the_test_and_puts_the_board_back(desktop):
    """SIGTERM during a test is e&xit's "Stop and exit": the test stops, the
    board is put back, the run is kept, and then the program ends."""
    board, app, _ = open_board_test(desktop)
    desktop.keys("alt+s")  # the full test: far from its end when the signal comes
    wait_for("the channel memory check under way", lambda: len(board_lines(board, "frame")) > 60, timeout=30)
    app.send_signal(signal.SIGTERM)
    check(app.wait(30) == 0, "the program did not end after the test on SIGTERM")
    # The board as it was found: scene 0, 512 channels, every channel 0.
    cmd = os.path.join(desktop.build, "q417-cmd")
    said = subprocess.run([cmd, "--port", board.device, "--speed", "1", "read-scene", "read-channels", "read-data"],
                          capture_output=True, text=True)
    lines = said.stdout.splitlines()
    check("scene 0" in lines and "channel count 512" in lines, "the board was left so: %r" % lines[-8:])
    values = lines[lines.index("Rec 513 bytes") + 1].split()
    check(set(values) == {"0"}, "channels left changed: %r" % [v for v in values if v != "0"][:10])
    # The run is in the history, once, as interrupted.
    runs = json.loads(subprocess.run([cmd, "history", "--json"], capture_output=True, text=True).stdout)
    check([run["verdict"] for run in runs] == ["interrupted"], "the history holds %r" % runs)


run({"a_quick_test_by_keys": a_quick_test_by_keys,
     "a_signal_stops_the_test_and_puts_the_board_back": a_signal_stops_the_test_and_puts_the_board_back})
