"""Builds the Debian package from a build tree with cpack and checks it as
Debian and a desktop would: lintian, the desktop entry and AppStream
validators, exactly the files the package should hold, and the programs
unpacked from it running.

    check_package.py BUILD_DIR SOURCE_DIR VERSION
"""

import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAMS = ["q417-test", "q417-station", "q417-cmd", "q417-board"]
# The menu's entries: the tester's and the station's.
ENTRIES = ["q417-test", "q417-station"]
APP_ID = "org.example.q417test"
PROGRAM = "-rwxr-xr-x"
DATA = "-rw-r--r--"

# Every file the package installs, and nothing else.
FILES = {
    "/usr/bin/q417-test": PROGRAM,
    "/usr/bin/q417-station": PROGRAM,
    "/usr/bin/q417-cmd": PROGRAM,
    "/usr/bin/q417-board": PROGRAM,
    "/usr/share/applications/q417-test.desktop": DATA,
    "/usr/share/applications/q417-station.desktop": DATA,
    "/usr/share/icons/hicolor/scalable/apps/q417-test.svg": DATA,
    "/usr/share/metainfo/%s.metainfo.xml" % APP_ID: DATA,
    "/usr/share/man/man1/q417-test.1.gz": DATA,
    "/usr/share/man/man1/q417-station.1.gz": DATA,
    "/usr/share/man/man1/q417-cmd.1.gz": DATA,
    "/usr/share/man/man1/q417-board.1.gz": DATA,
    "/usr/share/doc/q417-test/README.md": DATA,
    "/usr/share/doc/q417-test/copyright": DATA,
    # Debian policy wants a changelog in every package's doc folder.
    "/usr/share/doc/q417-test/changelog.gz": DATA,
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def run(command, **options):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **options)


def without_display():
    """What a build machine or a plain terminal has: no display at all."""
    environment = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        environment.pop(name, None)
    return environment


def build_package(build_dir, out_dir, version):
    made = run(["cpack", "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out_dir])
    if not check(made.returncode == 0, "cpack failed:\n" + made.stdout + made.stderr):
        return None
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    debs = sorted(name for name in os.listdir(out_dir) if name.endswith(".deb"))
    expected = "q417-test_%s_%s.deb" % (version, arch)
    check(debs == [expected], "cpack made %s, not %s" % (debs, expected))
    return os.path.join(out_dir, expected) if expected in debs else None


def check_control(deb, version):
    def field(name):
        return run(["dpkg-deb", "-f", deb, name]).stdout.strip()

    check(field("Package") == "q417-test", "Package: " + field("Package"))
    check(field("Version") == version, "Version: " + field("Version"))
    check(field("Section") == "electronics", "Section: " + field("Section"))
    depends = [d.strip().split(" ")[0] for d in field("Depends").split(",")]
    # The libraries come from dpkg-shlibdeps; the platform plugins are the
    # one thing Qt loads that it cannot see.
    for package in ("qt6-qpa-plugins", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6", "libc6"):
        check(package in depends, "Depends lacks %s: %s" % (package, field("Depends")))
    check(field("Recommends") == "fonts-liberation2", "Recommends: " + field("Recommends"))


def check_lintian(deb):
    # Lintian's warnings count as failures too: the package has none today.
    said = run(["lintian", "--fail-on", "error,warning", "--tag-display-limit", "0", deb])
    print("lintian:\n" + (said.stdout + said.stderr).strip())
    check(said.returncode == 0, "lintian found errors or warnings")
    check(not re.search(r"^[EW]: ", said.stdout, re.M), "lintian reported an error or a warning")


def check_contents(deb):
    listing = run(["dpkg-deb", "-c", deb]).stdout.splitlines()
    files = {}
    for line in listing:
        mode, owner, _size, _day, _time, path = line.split(None, 5)
        check(owner == "root/root", "%s is owned by %s" % (path, owner))
        if mode.startswith("-"):
            files[path[1:]] = mode
        else:
            check(mode.startswith("d"), "%s is neither a file nor a folder" % path)
    check(sorted(files) == sorted(FILES),
          "the package holds %s more and %s fewer files than it should"
          % (sorted(set(files) - set(FILES)), sorted(set(FILES) - set(files))))
    for path, mode in FILES.items():
        check(files.get(path, mode) == mode, "%s has mode %s, not %s" % (path, files.get(path), mode))


def desktop_entry(root, name):
    entry = {}
    with open(os.path.join(root, "usr/share/applications/%s.desktop" % name)) as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def check_desktop_entry(root, name):
    path = os.path.join(root, "usr/share/applications/%s.desktop" % name)
    said = run(["desktop-file-validate", path])
    check(said.returncode == 0 and not said.stdout.strip(), "desktop-file-validate: " + said.stdout + said.stderr)
    entry = desktop_entry(root, name)
    check(entry.get("Type") == "Application", "Type=%s" % entry.get("Type"))
    check(entry.get("Terminal") == "false", "Terminal=%s" % entry.get("Terminal"))
    check(entry.get("Name") and entry.get("Comment"), "the entry needs a Name and a Comment")
    categories = entry.get("Categories", "").split(";")
    check("Development" in categories and "Electronics" in categories, "Categories=%s" % entry.get("Categories"))
    icon = os.path.join(root, "usr/share/icons/hicolor/scalable/apps", entry.get("Icon", "?") + ".svg")
    check(os.path.exists(icon), "Icon=%s names no icon in the package" % entry.get("Icon"))


def check_metainfo(root, version):
    path = os.path.join(root, "usr/share/metainfo/%s.metainfo.xml" % APP_ID)
    said = run(["appstreamcli", "validate", "--no-net", path])
    check(said.returncode == 0, "appstreamcli validate:\n" + said.stdout + said.stderr)
    with open(path) as f:
        text = f.read()
    check("<id>%s</id>" % APP_ID in text, "the metainfo's id is not its file name")
    check('<launchable type="desktop-id">q417-test.desktop</launchable>' in text, "the metainfo launches no entry")
    check('<release version="%s"' % version in text, "the metainfo's release is not " + version)
    check("<project_license>MIT</project_license>" in text, "the metainfo does not name the MIT licence")
    check(re.search(r"<metadata_license>(FSFAP|CC0-1\.0)</metadata_license>", text),
          "the metainfo's own licence is neither FSFAP nor CC0-1.0")


def check_programs(root, version):
    for program in PROGRAMS:
        path = os.path.join(root, "usr/bin", program)
        said = run([path, "--version"], env=without_display(), timeout=30)
        check((said.returncode, said.stdout, said.stderr) == (0, "%s %s\n" % (program, version), ""),
              "%s --version: %d %r %r" % (program, said.returncode, said.stdout, said.stderr))
        said = run([path, "--help"], env=without_display(), timeout=30)
        check(said.returncode == 0 and said.stdout.startswith("Usage: " + program + " ") and not said.stderr,
              "%s --help: %d %r %r" % (program, said.returncode, said.stdout[:80], said.stderr))
        check_man_page(root, program, version, said.stdout)


def check_man_page(root, program, version, help_text):
    path = os.path.join(root, "usr/share/man/man1", program + ".1.gz")
    environment = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    shown = run(["man", "--warnings", "-l", path], env=environment)
    check(shown.returncode == 0 and not shown.stderr, "man %s: %s" % (program, shown.stderr))
    text = re.sub(r".\x08", "", shown.stdout)
    check(re.search(r"^NAME\n\s+%s - \S" % re.escape(program), text, re.M), "man %s has no NAME line" % program)
    check("q417-test " + version in text, "man %s does not name version %s" % (program, version))
    # Every option the program's help names is in its page too.
    for option in sorted(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", help_text))):
        check(option in text, "man %s does not describe %s" % (program, option))


def guides(source_dir):
    """The guides the README links to: docs/, installed beside it."""
    folder = os.path.join(source_dir, "docs")
    return sorted(name for name in os.listdir(folder) if os.path.isfile(os.path.join(folder, name)))


def check_docs(root, source_dir, version):
    doc = os.path.join(root, "usr/share/doc/q417-test")
    for name in ["README.md"] + ["docs/" + guide for guide in guides(source_dir)]:
        with open(os.path.join(doc, name), "rb") as installed, open(os.path.join(source_dir, name), "rb") as source:
            check(installed.read() == source.read(), "the installed %s is not the source's" % name)
    with open(os.path.join(doc, "copyright")) as f:
        copyright_text = f.read()
    check(copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
          "the copyright file is not in the machine-readable format")
    check("Files: *\nCopyright: 2026 the q417-test authors\nLicense: MIT\n" in copyright_text,
          "the copyright file does not give the program under the MIT licence of the q417-test authors")
    with open(os.path.join(source_dir, "LICENSE")) as f:
        licence = f.read()
    check(licence.startswith("MIT License\n\nCopyright (c) 2026 the q417-test authors\n"),
          "LICENSE does not start with the MIT licence's title and the q417-test authors' copyright")
    terms = licence[licence.index("Permission is hereby granted"):]
    # The licence's own text, each line indented by one space and empty lines as " .".
    stanza = "License: MIT\n" + "".join(" " + line if line.strip() else " .\n" for line in terms.splitlines(True))
    check(stanza in copyright_text, "the copyright file does not hold the text of LICENSE under License: MIT")
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
        first = f.readline()
    check(first.startswith("q417-test (%s) " % version), "the changelog starts with " + first)


def check_menu_command(root, name):
    """The menu entry's command line starts the unpacked window, which then
    waits at its first prompt (the tester's port, the station's set-up)."""
    words = [w for w in shlex.split(desktop_entry(root, name).get("Exec", "")) if not re.fullmatch(r"%[a-zA-Z]", w)]
    if not check(words, "the entry has no Exec command"):
        return
    bin_dir = os.path.join(root, "usr/bin")
    program = shutil.which(words[0], path=bin_dir)
    if not check(program, "Exec=%s starts nothing in %s" % (words[0], bin_dir)):
        return
    settings = tempfile.mkdtemp(prefix="q417-package-settings-")
    environment = dict(without_display(), PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
                       QT_QPA_PLATFORM="offscreen", QT_ACCESSIBILITY="0", XDG_CONFIG_HOME=settings)
    window = subprocess.Popen([program] + words[1:], env=environment, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    try:
        window.wait(timeout=2)
        check(False, "the menu's command ended at once (%d): %s" % (window.returncode, window.stderr.read()))
    except subprocess.TimeoutExpired:
        pass
    finally:
        window.kill()
        window.wait()
        shutil.rmtree(settings, ignore_errors=True)


def main():
    build_dir, source_dir, version = sys.argv[1:4]
    for guide in guides(source_dir):
        FILES["/usr/share/doc/q417-test/docs/" + guide] = DATA
    scratch = tempfile.mkdtemp(prefix="q417-package-")
    try:
        deb = build_package(os.path.abspath(build_dir), os.path.join(scratch, "out"), version)
        if deb:
            print("built " + deb)
            check_control(deb, version)
            check_lintian(deb)
            check_contents(deb)
            root = os.path.join(scratch, "root")
            subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
            for entry in ENTRIES:
                check_desktop_entry(root, entry)
            check_metainfo(root, version)
            check_programs(root, version)
            check_docs(root, source_dir, version)
            for entry in ENTRIES:
                check_menu_command(root, entry)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("%d checks failed" % len(failures) if failures else "the package passed every check")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
