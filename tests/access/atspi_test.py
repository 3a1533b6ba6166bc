#!/usr/bin/python3
"""The game as a screen reader sees it, through AT-SPI.

Starts a private X server (Xvfb), a private session bus (the accessibility
bus is started from it on demand by at-spi2-core) and the game, then reads the
game's accessibility tree with pyatspi: the menu's "Play" button is found by
name and role and its action starts a match, the hand's cards are listed by
name, and narration lines arrive as text and as text events.

Usage: atspi_test.py PATH_TO_PEGLOFT. Exits 0 on success, 1 on a failure and
77 (skipped) only when the tools it needs are not installed.
"""

import importlib.util
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
# Generous bounds: a busy two-core machine running the sanitizer build.
START_TIMEOUT = 120.0
STEP_TIMEOUT = 60.0
POLL = 0.1

CARD = re.compile(
    r"^(Ace|2|3|4|5|6|7|8|9|10|Jack|Queen|King) of (clubs|diamonds|hearts|spades)$")
LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Failure(Exception):
    pass


def missing_tools():
    missing = [t for t in ("Xvfb", "dbus-daemon") if not shutil.which(t)]
    if not os.path.exists(LAUNCHER):
        missing.append("at-spi2-core (" + LAUNCHER + ")")
    # Found, not imported: importing it starts the reader on this process's
    # buses, before the private ones exist.
    if importlib.util.find_spec("pyatspi") is None:
        missing.append("python3-pyatspi")
    return missing


def read_line(fd, timeout, what):
    """One line from a pipe, without blocking past the deadline; bounded."""
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise Failure("no answer from " + what)
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 4096)
        if not chunk:
            raise Failure(what + " ended before it answered")
        data += chunk
        if len(data) > 65536:
            raise Failure(what + " said too much")
    return data.split(b"\n", 1)[0].decode().strip()


class Session:
    """Xvfb and a session bus of our own, ended with everything they started."""

    def __init__(self, tmp):
        self.procs = []
        self.tmp = tmp

    def start(self, args, **kw):
        p = subprocess.Popen(args, start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def start_x(self):
        r, w = os.pipe()
        log = open(os.path.join(self.tmp, "xvfb.log"), "wb")
        # -noreset: an X server resets when its last client goes, and the
        # probe below is a client; a game connecting during that reset was
        # refused ("could not connect to display"), seen on a loaded machine.
        self.start(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp", "-auth", "/dev/null", "-noreset"],
                   pass_fds=(w,), stdout=log, stderr=log)
        os.close(w)
        try:
            number = read_line(r, START_TIMEOUT, "Xvfb")
        finally:
            os.close(r)
        # The number can come before the socket takes connections; a client
        # started in between fails at once, so wait until one is accepted.
        wait_for("the X server to take connections", lambda: x_answers(number),
                 START_TIMEOUT)
        return ":" + number

    def xvfb_log(self):
        try:
            with open(os.path.join(self.tmp, "xvfb.log"), "rb") as f:
                return f.read()[-2000:].decode(errors="replace")
        except OSError:
            return ""

    def start_bus(self):
        r, w = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                    "--print-address=" + str(w)],
                   pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        try:
            return read_line(r, START_TIMEOUT, "dbus-daemon")
        finally:
            os.close(r)

    def stop(self):
        # Newest first: the game before the bus and the X server. Each was
        # started in a process group of its own, which holds what it started.
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()


def x_answers(number):
    """True once the X server's local socket accepts a connection."""
    if not number.isdigit():
        raise Failure("Xvfb gave no display number: %r" % number)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        sock.settimeout(2.0)
        sock.connect("/tmp/.X11-unix/X" + number)
        return True
    except OSError:
        return False
    finally:
        sock.close()


def wait_for(what, probe, timeout=STEP_TIMEOUT, pump=None):
    """Polls probe() until it returns something true; bounded."""
    deadline = time.monotonic() + timeout
    last_error = None
    while time.monotonic() < deadline:
        if pump:
            pump()
        try:
            found = probe()
            if found:
                return found
        except Exception as e:  # the tree changes under the reader
            last_error = e
        time.sleep(POLL)
    raise Failure("timed out waiting for " + what +
                  (" (last error: %s)" % last_error if last_error else ""))


def run(game):
    tmp = tempfile.mkdtemp(prefix="pegloft-atspi-")
    runtime = os.path.join(tmp, "run")
    config = os.path.join(tmp, "config")
    os.makedirs(runtime, mode=0o700)
    os.makedirs(config)
    session = Session(tmp)
    try:
        display = session.start_x()
        os.environ.update({
            "DISPLAY": display,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": config,
            "HOME": tmp,
        })
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = session.start_bus()
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        # The reader connects to this session's accessibility bus, so it is
        # imported only now.
        import pyatspi
        from gi.repository import GLib

        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1")
        env.pop("QT_SCALE_FACTOR", None)
        log = open(os.path.join(tmp, "game.log"), "wb")
        game_proc = session.start([game], env=env, stdout=log, stderr=log)
        try:
            check_game(pyatspi, GLib, game_proc)
        except Failure:
            log.flush()
            with open(os.path.join(tmp, "game.log"), "rb") as f:
                sys.stderr.write(f.read()[-4000:].decode(errors="replace"))
            sys.stderr.write("\nXvfb said:\n" + session.xvfb_log())
            raise
    finally:
        session.stop()
        shutil.rmtree(tmp, ignore_errors=True)


def check_game(pyatspi, GLib, game_proc):
    context = GLib.MainContext.default()

    def pump():
        # Lets the event listeners run; bounded per call.
        for _ in range(200):
            if not context.iteration(False):
                break
        if game_proc.poll() is not None:
            raise Failure("the game ended early with status %d" % game_proc.returncode)

    inserted = []

    def on_insert(event):
        inserted.append(str(event.any_data))

    pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")

    def find_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == game_proc.pid:
                return app
        return None

    app = wait_for("the game on the accessibility bus", find_app, START_TIMEOUT, pump)

    def window():
        for w in app:
            if w is not None and w.childCount > 0:
                return w
        return None

    def items():
        w = wait_for("the game's window", window, pump=pump)
        w.clearCache()
        out = []
        for i in range(w.childCount):
            c = w.getChildAtIndex(i)
            if c is not None:
                out.append(c)
        return out

    def named(name, role):
        for c in items():
            if c.name == name and c.getRole() == role:
                return c
        return None

    # The menu: the "Play" button by name and role, choices by theirs.
    play = wait_for('the "Play" button', lambda: named("Play", pyatspi.ROLE_PUSH_BUTTON),
                    START_TIMEOUT, pump)
    muggins = named("Muggins", pyatspi.ROLE_CHECK_BOX)
    two = named("2 players", pyatspi.ROLE_RADIO_BUTTON)
    if muggins is None or two is None:
        raise Failure("the menu's check box or radio button is missing")
    if not two.getState().contains(pyatspi.STATE_CHECKED):
        raise Failure('"2 players" is not shown as chosen')
    extents = play.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        raise Failure('"Play" has no rectangle: %r' % (extents,))
    action = play.queryAction()
    if action.nActions < 1:
        raise Failure('"Play" has no action')
    print('found "Play" (push button, %dx%d), action "%s"' %
          (extents.width, extents.height, action.getName(0)))
    action.doAction(0)

    # The match: six cards of the hand, listed by name as buttons.
    def hand():
        cards = [c for c in items()
                 if c.getRole() == pyatspi.ROLE_PUSH_BUTTON and CARD.match(c.name or "")]
        return cards if len(cards) == 6 else None

    cards = wait_for("the hand's six cards", hand, pump=pump)
    names = [c.name for c in cards]
    print("hand:", ", ".join(names))
    if len(set(names)) != 6:
        raise Failure("the hand's names repeat: %r" % names)
    if named("Menu", pyatspi.ROLE_PUSH_BUTTON) is None:
        raise Failure('the table has no "Menu" button')

    # Tab through the X server, as a person types it: the focus moves to the
    # first card, and the reader is told.
    focused = []

    def on_focus(event):
        if event.detail1 == 1 and event.source is not None:
            focused.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.generateKeyboardEvent(0xFF09, None, pyatspi.KEY_SYM)  # Tab
    wait_for("the focus on the first card", lambda: names[0] in focused, pump=pump)
    print("focus announced:", focused[-1])

    # Two cards chosen through their actions, then put in the crib: the
    # narration says so, as text and as a text event.
    for c in cards[:2]:
        c.queryAction().doAction(0)
        wait_for("the card %s to be chosen" % c.name,
                 lambda c=c: any(x.name == c.name and
                                 x.getState().contains(pyatspi.STATE_CHECKED) for x in items()),
                 pump=pump)
    confirm = wait_for("the button that puts the cards in the crib",
                       lambda: next((c for c in items() if c.name.startswith("Put in")), None),
                       pump=pump)
    confirm.queryAction().doAction(0)

    def narration():
        for c in items():
            if c.getRole() != pyatspi.ROLE_STATIC and c.getRole() != pyatspi.ROLE_LABEL:
                continue
            try:
                t = c.queryText()
            except NotImplementedError:
                continue
            text = t.getText(0, -1)
            if "You put two cards in the crib." in text:
                return text
        return None

    text = wait_for("the narration line as text", narration, pump=pump)
    print("narration text:", text.strip().replace("\n", " | "))
    wait_for("the narration line as a text event",
             lambda: any("You put two cards in the crib." in s for s in inserted), pump=pump)
    print("text events:", len(inserted))


def main():
    if len(sys.argv) != 2:
        print("usage: atspi_test.py PATH_TO_PEGLOFT", file=sys.stderr)
        return 2
    missing = missing_tools()
    if missing:
        print("SKIPPED: the accessibility test needs " + ", ".join(missing) +
              " (scripts/deps.sh installs them)")
        return SKIP
    try:
        run(os.path.abspath(sys.argv[1]))
    except Failure as e:
        print("FAILED:", e, file=sys.stderr)
        return 1
    print("passed: the game is readable through AT-SPI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
