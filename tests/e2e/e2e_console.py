"""Start-up and the main window as the operator meets them in a real X server."""

import time

from desktop import MAIN_TITLE, Failure, check, control, descendants, run, wait_for, text_of



def main_window(desktop):
    return wait_for("the main window",
                    lambda: next((w for w in desktop.windows() if w.name == MAIN_TITLE), None))


def blank_port_answer(desktop):
    app = desktop.start_app()
    desktop.answer("^q417-test$", "Comm port number?", "")
    alert = desktop.window("alert")
    labels = [l.name for l in descendants(alert, "label")]
    check("Must specify comm port" in labels, "message said %r" % labels)
    check(all(w.name != MAIN_TITLE for w in desktop.windows()), "the main window was shown")
    desktop.focus_window("^q417-test$")
    desktop.keys("Return")
    check(app.wait(5) == 0, "the program did not end cleanly")


def open_and_exit(desktop):
    board = desktop.start_board()
    app = desktop.start_app()
    desktop.answer("^q417-test$", "Comm port number?", board.device)
    desktop.answer("^q417-test$", "Speed - 0: 9600 1:19200", "1")
    window = main_window(desktop)
    check(control(window, "label", "512") is not None, "channel count label")
    focused = [c.name for c in descendants(window) if c.getState().contains(__import__("pyatspi").STATE_FOCUSED)]
    check(focused == ["open"], "focus at start is on %r" % focused)
    desktop.focus_window(MAIN_TITLE)
    desktop.keys("alt+o")
    time.sleep(0.5)
    check(not [w for w in desktop.windows() if w.getRoleName() == "alert"], "opening showed a message")
    desktop.screenshot("e2e-window.png")
    desktop.keys("alt+x")
    check(app.wait(5) == 0, "the program did not end on Alt+X")


def open_failure_is_explained(desktop):
    """The message names the port and the system's reason. With no window
    manager on the X server nobody else gives the keyboard back: after the
    message and after the Board test window close, the next access key reaches
    the main window with no focusing in between."""
    app = desktop.start_app()
    desktop.answer("^q417-test$", "Comm port number?", "/dev/q417-missing")
    desktop.answer("^q417-test$", "Speed - 0: 9600 1:19200", "0")
    main_window(desktop)
    desktop.focus_window(MAIN_TITLE)
    desktop.keys("alt+o")
    alert = desktop.window("alert")
    said = " ".join(l.name for l in descendants(alert, "label"))
    check("/dev/q417-missing" in said and "No such file or directory" in said, "message said %r" % said)
    desktop.keys("Return")
    wait_for("the message to close", lambda: not [w for w in desktop.windows() if w.getRoleName() == "alert"])
    desktop.keys("alt+b")
    wait_for("the Board test window", lambda: [w for w in desktop.windows() if w.name == "Board test"])
    desktop.keys("Escape")
    wait_for("the Board test window to close", lambda: all(w.name != "Board test" for w in desktop.windows()))
    desktop.keys("alt+x")
    check(app.wait(5) == 0, "the program did not end on Alt+X")


run({
    "blank_port_answer": blank_port_answer,
    "open_and_exit": open_and_exit,
    "open_failure_is_explained": open_failure_is_explained,
})
