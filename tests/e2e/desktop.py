"""Drives the real program in a real X server the way an operator would: keys
through xdotool, and what is on screen read back through the accessibility
interface (AT-SPI). Used by the end-to-end scenarios."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi


MAIN_TITLE = "Varnholt DMX Q-417 Test Programme"


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, probe, timeout=10.0):
    """Polls probe() until it returns something true; returns that."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.05)


class Desktop:
    def __init__(self, build_dir):
        self.build = os.path.abspath(build_dir)
        self.work = tempfile.mkdtemp(prefix="q417-e2e-")
        # The programs' history and settings are the scenario's own, never
        # the user's.
        os.environ["XDG_DATA_HOME"] = os.path.join(self.work, "data")
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.work, "config")
        self.processes = []
        self.boards = 0
        # The run history and the station's queue, of this run alone.
        os.environ["XDG_DATA_HOME"] = os.path.join(self.work, "data")
        self.start_x()
        # Wake the accessibility bus before any program starts, so that the
        # program finds it and offers its controls there.
        pyatspi.Registry.getDesktop(0)

    def start_x(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        # The number comes with its newline in a separate write: read up to the
        # newline, and keep our end open while the server runs, or it fails
        # writing to a closed pipe.
        self.display_pipe = read_end
        said = b""
        while not said.endswith(b"\n"):
            chunk = os.read(read_end, 64)
            if not chunk:
                break
            said += chunk
        display = said.decode().strip()
        check(display, "Xvfb gave no display")
        os.environ["DISPLAY"] = ":" + display
        wait_for("the X server to take connections",
                 lambda: subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0)
        os.environ["QT_QPA_PLATFORM"] = "xcb"
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        os.environ.pop("WAYLAND_DISPLAY", None)

    def show_logs(self):
        """What the program and the board said, for a failed scenario."""
        for name in ["app.log"] + sorted(n for n in os.listdir(self.work) if n.startswith("board")):
            path = os.path.join(self.work, name)
            if os.path.isfile(path):
                with open(path) as f:
                    print("--- %s:\n%s" % (name, "".join(f.readlines()[-20:])))

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        os.close(self.display_pipe)
        shutil.rmtree(self.work, ignore_errors=True)

    # --- programs -------------------------------------------------------

    def start_board(self, *options):
        """Starts a simulated board; each board says what it received in a
        file of its own: board.out, then board-2.out, board-3.out, ..."""
        self.boards += 1
        name = "board.out" if self.boards == 1 else "board-%d.out" % self.boards
        out = open(os.path.join(self.work, name), "w+")
        board = subprocess.Popen([os.path.join(self.build, "q417-board"), *options], stdout=out,
                                 stderr=subprocess.STDOUT)
        self.processes.append(board)
        board.out_path = out.name
        board.device = wait_for("the board's device", lambda: first_line(out.name))
        return board

    def start_app_on(self, board, speed):
        """Starts the tester, answers its two prompts with the board's device
        and the speed, and returns the program and its main window."""
        app = self.start_app()
        self.answer("^q417-test$", "Comm port number?", board.device)
        self.answer("^q417-test$", "Speed - 0: 9600 1:19200", speed)
        window = wait_for("the main window",
                          lambda: next((w for w in self.windows() if w.name == MAIN_TITLE), None))
        return app, window

    def start_app(self, program="q417-test", *arguments):
        log = open(os.path.join(self.work, "app.log"), "w")
        app = subprocess.Popen([os.path.join(self.build, program), *arguments], stdout=log,
                               stderr=subprocess.STDOUT)
        self.processes.append(app)
        return app

    # --- what is on screen ----------------------------------------------

    def applications(self, name="q417-test"):
        """Every registered program of that name: one that has just ended
        may still be listed for a moment beside the one now starting."""
        found = []
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.name == name:
                    found.append(app)
            except Exception:  # gone while we looked
                pass
        return found

    def windows(self, program="q417-test"):
        shown = []
        for app in self.applications(program):
            try:
                for i in range(app.childCount):
                    w = app.getChildAtIndex(i)
                    if w is not None and w.getState().contains(pyatspi.STATE_SHOWING):
                        shown.append(w)
            except Exception:
                pass
        return shown

    def window(self, role, name=None, timeout=20.0):
        def probe():
            for w in self.windows():
                if w.getRoleName() == role and (name is None or w.name == name):
                    return w
            return None
        return wait_for("a %s %s" % (role, name or ""), probe, timeout)


    def focus_window(self, title):
        ids = wait_for("X window " + title, lambda: xdotool_out("search", "--onlyvisible", "--name", title))
        subprocess.run(["xdotool", "windowfocus", "--sync", ids.split()[0]], check=True)
        time.sleep(0.1)

    def keys(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def answer(self, title, prompt, text):
        """Answers a start-up prompt, replacing its default."""
        dialog = self.window("dialog")
        check(any(c.name == prompt for c in descendants(dialog, "label")),
              "expected the prompt %r, found %r" % (prompt, [c.name for c in descendants(dialog, "label")]))
        self.focus_window(title)
        self.keys("ctrl+a", "BackSpace")
        if text:
            self.type(text)
        self.keys("Return")
        wait_for("the prompt to close", lambda: dialog_gone(self, dialog))

    def screenshot(self, name):
        path = os.path.join(self.build, name)
        subprocess.run(["import", "-window", "root", path], check=True)
        print("screenshot:", path)


def dialog_gone(desktop, dialog):
    try:
        return not dialog.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return True


def descendants(node, role=None):
    found = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if role is None or child.getRoleName() == role:
            found.append(child)
        found.extend(descendants(child, role))
    return found


def control(window, role, name):
    for c in descendants(window, role):
        if c.name == name:
            return c
    raise Failure("no %s named %r" % (role, name))


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def first_line(path):
    with open(path) as f:
        line = f.readline()
    return line.strip() if line.endswith("\n") else None


def board_lines(board, word):
    with open(board.out_path) as f:
        return [l.rstrip("\n") for l in f if l.startswith(word + " ") or l.strip() == word]


def xdotool_out(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return r.stdout.strip()


def choose_from_log_menu(desktop, log, key):
    """From the focus on "open", as after Alt+O: ten Tabs on to the log, the
    menu key, then the entry's access key."""
    desktop.keys(*["Tab"] * 10)
    wait_for("the focus on the log", lambda: log.getState().contains(pyatspi.STATE_FOCUSED))
    # The menu is a window of its own on the X server; the accessibility bus
    # does not list it.
    shown = lambda: xdotool_out("search", "--onlyvisible", "--class", "q417-test").split()
    windows_before = shown()
    desktop.keys("Menu")
    wait_for("the log's menu", lambda: len(shown()) > len(windows_before))
    desktop.keys(key)


def run(scenarios):
    """Runs each named scenario in a fresh X server; exits non-zero on failure."""
    build = sys.argv[1]
    chosen = sys.argv[2:] or list(scenarios)
    failed = 0
    for name in chosen:
        desktop = Desktop(build)
        try:
            scenarios[name](desktop)
            print("PASS", name)
        except Exception as e:  # report every scenario, then fail the run
            failed += 1
            print("FAIL", name + ":", e)
            desktop.show_logs()
        finally:
            desktop.close()
    print("%d passed, %d failed" % (len(chosen) - failed, failed))
    sys.exit(1 if failed else 0)
