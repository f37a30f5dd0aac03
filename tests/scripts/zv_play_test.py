#!/usr/bin/env python3
"""The built Zv.exe started as its own process against the local world, played
as a player plays it on the test's X display: it logs in by its own
auto-login options, Play is clicked on the character selection (xdotool), and
screenshots of the display (ImageMagick's import, raw RGB read here) show the
figure standing on textured ground in the middle of the screen; a click on the
ground ahead sends 69 (the local world's log), the server's moves follow, and
the picture moves with the walk.

  zv_play_test.py <wine-run> <Wine prefix> <Zv.exe> <LocalWorld.exe> <manifest> <work folder>

(wine-run is scripts/wine-run, which starts a Windows program with its loader;
the prefix is the build's, unless ZV_WINEPREFIX names another as for wine-run.)

Exits 77 (skipped) without a display, xdotool or import. Bounded: about 90 s
at most.
"""
import os
import shutil
import subprocess
import sys
import time

SKIP = 77
WIDTH, HEIGHT = 1024, 768
# The character selection's Play button on the 1024 x 768 window, and a point
# of its green face beside its label.
PLAY = (512, 592)
PLAY_FACE = (420, 600)
LIMIT = 90.0


def fail(message, logs=()):
    sys.stderr.write("zv_play_test: FAILED: %s\n" % message)
    for name, path in logs:
        try:
            with open(path, errors="replace") as f:
                lines = f.readlines()
            sys.stderr.write("--- last lines of %s ---\n" % name)
            sys.stderr.writelines(lines[-25:])
        except OSError:
            pass
    sys.exit(1)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def shot(path):
    """The display's pixels as rows of (r, g, b) tuples."""
    raw = path + ".rgb"
    subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:" + raw], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
    with open(raw, "rb") as f:
        data = f.read()
    if len(data) < WIDTH * HEIGHT * 3:
        fail("a screenshot of %d bytes" % len(data))
    return data


def pixel(data, x, y):
    at = 3 * (y * WIDTH + x)
    return data[at], data[at + 1], data[at + 2]


def figure_pixel(p):
    """The figure's warm colours under the map's light (its leather armour,
    skin and hair), where the outpost's paving is grey."""
    r, g, b = p
    return r > b + 35 and r >= g


def region(data, x0, y0, x1, y1, step=2):
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            yield pixel(data, x, y)


def click(x, y):
    """The pointer moved to (x, y), then the left button pressed and let go."""
    for dx in (-20, -10, 0):
        subprocess.run(["xdotool", "mousemove", str(x + dx), str(y)], check=True, timeout=10)
        time.sleep(0.15)
    time.sleep(0.3)
    subprocess.run(["xdotool", "mousedown", "1"], check=True, timeout=10)
    time.sleep(0.1)
    subprocess.run(["xdotool", "mouseup", "1"], check=True, timeout=10)


def raise_window():
    """The program's window (named "Zarvane") raised over the display's others:
    without a window manager a window Wine opens later may lie over it."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zarvane$"],
                           capture_output=True, text=True, timeout=10)
    for window in found.stdout.split():
        subprocess.run(["xdotool", "windowraise", window], timeout=10)


def escape():
    """Escape pressed: the game view closes its windows."""
    subprocess.run(["xdotool", "key", "Escape"], check=True, timeout=10)
    time.sleep(0.5)


def log_text(path):
    with open(path, errors="replace") as f:
        return f.read()


def wait_for(path, text, seconds, deadline):
    end = min(time.time() + seconds, deadline)
    while time.time() < end:
        if os.path.exists(path) and text in log_text(path):
            return True
        time.sleep(0.2)
    return False


def main(argv):
    if len(argv) != 7:
        sys.exit(__doc__)
    run, prefix, program, world, manifest, work = argv[1:]
    loader = shutil.which("wine")
    if not os.environ.get("DISPLAY"):
        print("zv_play_test: skipped: no display")
        return SKIP
    for tool in ("xdotool", "import", "wine"):
        if shutil.which(tool) is None:
            print("zv_play_test: skipped: %s is missing (scripts/setup installs it)" % tool)
            return SKIP
    deadline = time.time() + LIMIT
    os.makedirs(work, exist_ok=True)
    exe = os.path.join(work, "Zv.exe")
    settings = os.path.join(work, "Zv.settings")
    for name in ("Zv.settings", "Zv.dat"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    shutil.copyfile(program, exe)
    world_log = os.path.join(work, "localworld.log")
    zv_log = os.path.join(work, "zv.log")
    logs = (("the local world's log", world_log), ("Zv.exe's output", zv_log))
    key = r"HKCU\Software\Halvoric\Zarvane"
    env = dict(os.environ, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"),
               WINEPREFIX=os.environ.get("ZV_WINEPREFIX", prefix))
    # Registered as the installed program it starts without the first-run install.
    old = subprocess.run([loader, "reg", "query", key, "/v", "Path"], env=env,
                         capture_output=True, text=True, timeout=60)
    subprocess.run([loader, "reg", "add", key, "/v", "Path", "/d", windows_path(exe), "/f"],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    children = []
    try:
        with open(world_log, "w") as out:
            children.append(subprocess.Popen(
                [run, world, windows_path(manifest), windows_path(settings), str(int(LIMIT))],
                cwd=work, env=env, stdout=out, stderr=subprocess.STDOUT,
                stdin=subprocess.DEVNULL))
        while not os.path.exists(settings) and time.time() < deadline:
            time.sleep(0.2)
        if not os.path.exists(settings):
            fail("the local world did not start", logs)
        time.sleep(0.3)
        with open(zv_log, "w") as out:
            children.append(subprocess.Popen(
                [run, exe, "-dsound", "-fps", "20", "-email", "Tester@Example",
                 "-password", "correct horse", "-character", "Wanderer"],
                cwd=work, env=env, stdout=out, stderr=subprocess.STDOUT,
                stdin=subprocess.DEVNULL))
        # The auto-login reaches the character selection, whose Play button
        # (green) shows once the account's characters are listed.
        if not wait_for(zv_log, "Zv: login screen drawn", 60, deadline):
            fail("no login screen", logs)
        ready = False
        while not ready and time.time() < deadline:
            time.sleep(1)
            r, g, b = pixel(shot(os.path.join(work, "selection")), *PLAY_FACE)
            ready = g > r + 15 and g > b + 15
        if not ready:
            fail("the auto-login did not reach the character selection's Play", logs)
        time.sleep(1)
        click(*PLAY)
        if not wait_for(world_log, "0x203 controlled agent", 30, deadline):
            fail("Play did not enter the outpost", logs)
        # The loading screen fades out over three seconds. The local world's
        # announcements open a window over the middle from time to time:
        # Escape closes the windows, as a player closes them.
        time.sleep(5)
        escape()
        before = shot(os.path.join(work, "standing"))
        # The figure in the middle: its colours in a box around the screen's
        # middle, where the camera behind it puts it, and not elsewhere.
        middle = sum(figure_pixel(p) for p in region(before, 432, 300, 592, 560))
        if middle < 100:
            fail("no figure in the middle of the screen (%d figure pixels)" % middle, logs)
        # Textured ground below it: many colours, little black.
        ground = list(region(before, 300, 560, 724, 640))
        colours = len({(r >> 4, g >> 4, b >> 4) for r, g, b in ground})
        black = sum(1 for r, g, b in ground if r + g + b < 40)
        if colours < 12 or black > len(ground) // 10:
            fail("the ground below the figure is not textured (%d colours, %d black)"
                 % (colours, black), logs)
        print("zv_play_test: the figure stands in the middle (%d figure pixels) on ground of %d "
              "colours" % (middle, colours))
        # A click on the ground ahead of the figure:
        # the pointer there first, as a player's hand moves before it clicks.
        walked = False
        for _ in range(3):
            raise_window()
            escape()
            click(590, 572)
            walked = wait_for(world_log, "<- 69 walk to", 3, deadline)
            if walked:
                break
        if not walked:
            shot(os.path.join(work, "clicked"))
            fail("the click on the ground sent no 69", logs)
        if not wait_for(world_log, "0x201 agent 10 moves", 10, deadline):
            fail("the server sent no move", logs)
        time.sleep(1.0)
        after = shot(os.path.join(work, "walking"))
        # The camera follows: the figure is still in the middle, while the
        # ground and the walls around it have moved on the screen.
        middle = sum(figure_pixel(p) for p in region(after, 432, 300, 592, 560))
        if middle < 60:
            fail("the walking figure left the middle of the screen (%d figure pixels)" % middle,
                 logs)
        changed = sum(1 for a, b in zip(region(before, 0, 100, WIDTH, 640, 4),
                                        region(after, 0, 100, WIDTH, 640, 4))
                      if sum(abs(u - v) for u, v in zip(a, b)) > 60)
        if changed < 2000:
            fail("the picture did not move with the walk (%d pixels changed)" % changed, logs)
        print("zv_play_test: the walk moved the picture (%d of %d pixels changed)"
              % (changed, (WIDTH // 4) * (540 // 4)))
        print("zv_play_test: 1 passed, 0 failed")
        return 0
    finally:
        for child in reversed(children):
            child.kill()
            try:
                child.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass
        if old.returncode == 0 and "Path" in old.stdout:
            value = old.stdout.split("REG_SZ", 1)[-1].strip()
            subprocess.run([loader, "reg", "add", key, "/v", "Path", "/d", value, "/f"],
                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=60)
        else:
            subprocess.run([loader, "reg", "delete", key, "/v", "Path", "/f"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
