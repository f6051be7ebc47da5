#!/usr/bin/env python3
"""Runs the examples of README.md and docs/*.md with the programs just built
and fails, showing a diff, where the docs say something the programs do not
print.

    test_docs.py BUILD_DIR SOURCE_DIR

How an example is written
- Only a fenced block opened with ```console is run. In it, a line starting
  with "$ " is a command; a line starting with "> " goes on with the command
  above it; every other line, up to the next command or the end of the block,
  is what that command prints: standard output and standard error together,
  as a terminal shows them.
- A "$ " line in a block of any other kind fails the test: an example that
  looks runnable is run.
- The blocks of one file run in order, in one folder of their own that
  starts empty, so a block may read what an earlier one wrote. Each block
  runs in a bash of its own, its commands one after another, with the built
  q417-cmd, q417-board and q417-test first on PATH; `echo $?` shows the exit
  status of the command before it. A run recorded without --history goes
  to a history of the block's own, never the user's.
- $PORT: a block that names it gets a simulated board of its own, started
  before its first command, and $PORT is the board's device. A comment
  <!-- board: OPTIONS --> on the line before the block gives the board
  options (a fault, --fast).
- In the printed lines "…" (U+2026) stands for any text within its line: a
  time, a date, a delay, a device path. Blanks at the end of a line are not
  compared (the records' byte lines end in one, which Markdown does not
  show). Nothing else is loose: every other character and every line must be
  there.
"""

import difflib
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

PLACEHOLDER = "\u2026"
MARK = "@@q417-docs-example-end@@"


class Example:
    def __init__(self, command, line):
        self.command = command
        self.line = line
        self.expected = []


class Block:
    def __init__(self, path, line, board_options):
        self.path = path
        self.line = line
        self.board_options = board_options
        self.examples = []

    def where(self):
        return "%s:%d" % (self.path, self.line)

    def needs_board(self):
        return any("$PORT" in e.command for e in self.examples)


def read_blocks(path, shown_as, problems):
    """The console blocks of one Markdown file; any "$ " line outside them is
    a problem."""
    blocks = []
    fence = None
    block = None
    previous = ""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, line in enumerate(lines, 1):
        if fence is None:
            opened = re.match(r"^(```+)\s*(\S*)", line)
            if opened:
                fence = opened.group(1)
                if opened.group(2) == "console":
                    board = re.match(r"^<!--\s*board:(.*)-->\s*$", previous)
                    block = Block(shown_as, number, shlex.split(board.group(1)) if board else [])
                    blocks.append(block)
            previous = line
            continue
        if line.strip() == fence:
            fence = None
            block = None
        elif block is None:
            if line.startswith("$ "):
                problems.append("%s:%d: a command outside a ```console block: %s"
                                % (shown_as, number, line))
        elif line.startswith("$ "):
            block.examples.append(Example(line[2:], number))
        elif line.startswith("> ") and block.examples and not block.examples[-1].expected:
            block.examples[-1].command += "\n" + line[2:]
        elif block.examples:
            block.examples[-1].expected.append(line.rstrip())
        else:
            problems.append("%s:%d: output before the block's first command" % (shown_as, number))
        previous = line
    return blocks


def start_board(build, options, folder):
    out_path = os.path.join(folder, "board.out")
    out = open(out_path, "w")
    board = subprocess.Popen([os.path.join(build, "q417-board"), *options], stdout=out,
                             stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    out.close()
    end = time.monotonic() + 10
    while time.monotonic() < end:
        with open(out_path) as f:
            first = f.readline()
        if first.endswith("\n"):
            return board, first.strip()
        if board.poll() is not None:
            break
        time.sleep(0.02)
    board.kill()
    board.wait()
    with open(out_path) as f:
        raise RuntimeError("q417-board %s gave no device: %s" % (" ".join(options), f.read()))


def run_block(block, build, work):
    """Each command's printed lines, in the block's order."""
    script = ["set +e"]
    for example in block.examples:
        script.append(example.command)
        script.append("q417_docs_status=$?; printf '\\n%s\\n' '" + MARK + "'; (exit $q417_docs_status)")
    # The page's own run history and queue, beside its files, unseen by ls.
    env = dict(os.environ, PATH=build + os.pathsep + os.environ.get("PATH", ""),
               LC_ALL="C.UTF-8", TZ="UTC", QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=os.path.join(work, ".data"))
    board = None
    with tempfile.TemporaryDirectory() as folder:
        # A history and settings of the block's own: never the user's, which
        # another build may have taken to a newer schema.
        env["XDG_DATA_HOME"] = os.path.join(folder, "data")
        env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
        try:
            if block.needs_board():
                board, env["PORT"] = start_board(build, block.board_options, folder)
            done = subprocess.run(["bash", "-c", "\n".join(script)], cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=240)
        finally:
            if board is not None:
                board.terminate()
                board.wait()
    printed = done.stdout.decode("utf-8", "replace").split("\n" + MARK + "\n")
    printed = [chunk.splitlines() for chunk in printed[:len(block.examples)]]
    return printed + [[]] * (len(block.examples) - len(printed))


def line_matches(expected, actual):
    if PLACEHOLDER not in expected:
        return expected == actual
    pattern = ".*".join(re.escape(part) for part in expected.split(PLACEHOLDER))
    return re.fullmatch(pattern, actual) is not None


def compare(example, actual):
    """A diff of what the docs show against what the command printed, or
    nothing when they agree. Lines that match through a placeholder are shown
    as the docs write them, so that the diff shows only what differs."""
    shown = [line.rstrip() for line in actual]
    for i, expected in enumerate(example.expected[:len(shown)]):
        if line_matches(expected, shown[i]):
            shown[i] = expected
    if shown == example.expected:
        return []
    return list(difflib.unified_diff(example.expected, shown, "the docs", "the program",
                                     lineterm=""))


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    files = ["README.md"] + sorted(os.path.join("docs", name)
                                   for name in os.listdir(os.path.join(source, "docs"))
                                   if name.endswith(".md"))
    failures = []
    blocks = 0
    ran = 0
    for name in files:
        page = read_blocks(os.path.join(source, name), name, failures)
        blocks += len(page)
        with tempfile.TemporaryDirectory(prefix="q417-docs-") as work:
            for block in page:
                printed = run_block(block, build, work)
                for example, actual in zip(block.examples, printed):
                    ran += 1
                    diff = compare(example, actual)
                    if diff:
                        failures.append("%s:%d: $ %s\n%s" % (block.path, example.line,
                                                             example.command, "\n".join(diff)))
    for failure in failures:
        print(failure + "\n")
    print("%d examples in %d blocks of %d files; %d failures"
          % (ran, blocks, len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
