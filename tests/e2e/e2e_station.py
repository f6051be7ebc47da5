"""The operator's station in the real program, against two simulated boards:
the serial numbers typed with Enter as a barcode scanner types them, and
nothing else pressed for the whole run; the tiles, their verdicts and the
shift's figures read through the accessibility interface, as a screen
reader reads them. A signal while a board is tested stops it, puts the
board back and ends the station."""

import os
import re
import signal
import sqlite3
import subprocess

import pyatspi

from desktop import board_lines, check, descendants, run, wait_for

TITLE = "Q-417 Station"
STUCK_BIT = "channel 65: bit 3 stuck at 0"


def station_window(desktop):
    return wait_for("the station's window",
                    lambda: next((w for w in desktop.windows("q417-station") if w.name == TITLE), None))


def tile(window, socket):
    name = "Socket %d" % socket
    return wait_for(name, lambda: next((c for c in descendants(window) if c.name == name), None))


def labels(tile):
    return [label.name for label in descendants(tile, "label")]


def serial_field(tile):
    return next(c for c in descendants(tile, "text") if c.name == "Serial number")


def has_keyboard(field):
    return field.getState().contains(pyatspi.STATE_FOCUSED)


def verdict(tile, word):
    """The banner's lines once its word is `word`, else None."""
    said = labels(tile)
    if word not in said:
        return None
    following = said[said.index(word) + 1:]
    return following[0].split("\n") if following else None


def scan(serial):
    """As a scanner types: the characters, then Enter."""
    subprocess.run(["xdotool", "type", "--delay", "20", serial], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)


def scanning_board_after_board(desktop):
    good = desktop.start_board("--fast")
    # The failing board answers at the line's pace, so its test, begun after
    # the first, also ends after it.
    bad = desktop.start_board("--stuck-bit", "65:3:0")
    history = os.path.join(desktop.work, "history.sqlite3")
    app = desktop.start_app("q417-station", "--port", good.device, "--port", bad.device, "--speed", "1",
                            "--quick", "--history", history)
    window = station_window(desktop)
    first, second = tile(window, 1), tile(window, 2)
    check(labels(first)[:2] == [good.device, "Serial number:"], "socket 1 shows %r" % labels(first)[:2])
    wait_for("the keyboard in socket 1", lambda: has_keyboard(serial_field(first)))

    scan("SN-0001")
    wait_for("the keyboard in socket 2", lambda: has_keyboard(serial_field(second)))
    scan("SN-0002")
    passed = wait_for("socket 1's verdict", lambda: verdict(first, "✔ PASSED"), timeout=60)
    failed = wait_for("socket 2's verdict", lambda: verdict(second, "✘ FAILED"), timeout=60)
    check(re.match(r"^SN-0001 · \d\d:\d\d:\d\d · \d+\.\d s$", passed[0]) and passed[1:] == [
        "5 of 5 checks passed", "recorded"], "socket 1 says %r" % passed)
    check(failed[0].startswith("SN-0002 · ") and failed[1:] == [STUCK_BIT, "recorded"], "socket 2 says %r" % failed)
    shift = [l.name for l in descendants(window, "label") if l.name.startswith("Since ")]
    check(len(shift) == 1 and shift[0].endswith(": 2 boards tested, 1 passed, first-pass yield 50.0%"),
          "the shift says %r" % shift)
    wait_for("today's yield", lambda: any(l.name == "Today: first-pass yield 50.0% (1 of 2 boards)"
                                          for l in descendants(window, "label")))
    frames = board_lines(good, "frame")
    check(len(frames) > 50 and all(line.endswith("| 19200 8N2") for line in frames),
          "socket 1's board received %d frames: %r" % (len(frames), frames[:2]))
    desktop.screenshot("e2e-station.png")

    # The keyboard came back to socket 1 as its test ended; the next board
    # there is being tested when the station is told to end.
    wait_for("the keyboard back in socket 1", lambda: has_keyboard(serial_field(first)))
    scan("SN-0003")
    wait_for("SN-0003 under test", lambda: verdict(first, "▶ RUNNING"))
    before = len(board_lines(good, "frame"))
    wait_for("SN-0003's test to change the board", lambda: len(board_lines(good, "frame")) > before + 40, timeout=30)
    app.send_signal(signal.SIGTERM)
    check(app.wait(30) == 0, "the station did not end well on SIGTERM")
    with sqlite3.connect(history) as db:
        verdicts = dict(db.execute("SELECT serial, verdict FROM runs"))
        restore = db.execute("SELECT c.status FROM checks c JOIN runs r ON r.run_id = c.run_id"
                             " WHERE r.serial = 'SN-0003' AND c.name = 'restore'").fetchall()
    check(verdicts == {"SN-0001": "passed", "SN-0002": "failed", "SN-0003": "interrupted"},
          "the history holds %r" % verdicts)
    check(restore == [("passed",)], "SN-0003 was put back: %r" % restore)


run({"scanning_board_after_board": scanning_board_after_board})
