"""The channel view in the real program: opened from the traffic log's menu by
keys, its grid walked through the accessibility interface the way a screen
reader walks it, and closed with Escape."""

import pyatspi

from desktop import MAIN_TITLE, check, choose_from_log_menu, control, descendants, run, wait_for

VIEW_TITLE = "Channel values"


def focused_cell(table):
    for cell in descendants(table):
        if cell.getState().contains(pyatspi.STATE_FOCUSED):
            return cell.name
    return None


def a_channel_read_back_wrong(desktop):
    board = desktop.start_board("--fast", "--stuck-channel", "1:0")
    app, window = desktop.start_app_on(board, "1")
    log = control(window, "text", "Traffic log")
    desktop.focus_window(MAIN_TITLE)
    # The entry fields start at channel 1, value 1; the board's channel 1 reads 0.
    desktop.keys("alt+o", "alt+d", "alt+r")
    wait_for("the read-data answer", lambda: "Rec 513 bytes" in log.queryText().getText(0, -1))

    choose_from_log_menu(desktop, log, "h")
    view = wait_for("the channel view", lambda: next((w for w in desktop.windows() if w.name == VIEW_TITLE), None))

    table = control(view, "table", "Channel values")
    grid = table.queryTable()
    check((grid.nRows, grid.nColumns) == (16, 32), "grid of %d x %d" % (grid.nRows, grid.nColumns))
    check(grid.getAccessibleAt(0, 0).name == "Channel 1: 0, differs from 1 sent",
          "channel 1 says %r" % grid.getAccessibleAt(0, 0).name)
    check(grid.getAccessibleAt(9, 11).name == "Channel 300: 0", "channel 300 says %r" % grid.getAccessibleAt(9, 11).name)

    wait_for("the focus on channel 1", lambda: focused_cell(table) == "Channel 1: 0, differs from 1 sent")
    desktop.keys("Right", "Down")
    wait_for("the focus on channel 34", lambda: focused_cell(table) == "Channel 34: 0")
    desktop.screenshot("e2e-channel-view.png")

    desktop.keys("Escape")
    wait_for("the view to close", lambda: all(w.name != VIEW_TITLE for w in desktop.windows()))
    check(any(w.name == MAIN_TITLE for w in desktop.windows()), "the main window closed with the view")
    # The keyboard is back in the main window without anyone focusing it.
    desktop.keys("alt+x")
    check(app.wait(5) == 0, "the program did not end on Alt+X")


run({"a_channel_read_back_wrong": a_channel_read_back_wrong})
