#!/usr/bin/env python3
"""Plays the 9-piece puzzle of slot 1 to the end in the game's real window,
with xdotool, for bench/idle_cpu.sh; exits 0 once the board is done, 1 with
the reason when it is not.

In a window the deal is random, so which piece waits at which tray place is
not known; the tray places and the targets are. Each place is dragged onto
each target still open until its piece snaps (a wrong drop glides back to its
place; a 9-piece tray is not refilled). Whether a piece snapped is read from
the screen, which Xvfb keeps as an XWD file (-fbdir): once a piece lies on its
target, the board around the target shows the slot photo itself rather than
the faint help picture. The same reading, for every target, tells that the
puzzle is finished.

    finish_puzzle.py PID DUMP.json TARGETS PHOTO.ppm SCREEN.xwd
"""
import json
import mmap
import struct
import subprocess
import sys
import time

CONTENT_WIDTH, CONTENT_HEIGHT = 480, 320
SLOT_ONE = (100, 161)
PHOTO_LEFT = 288 - 385 / 2  # the help picture's left edge, content units
# Around a target, the points read (content units); the body of every piece
# holds them.
SPOTS = [(dx, dy) for dx in (-20, -10, 0, 10, 20) for dy in (-20, -10, 0, 10, 20)]
TOLERANCE = 32  # largest difference in a colour channel that still matches
MAJORITY = 0.6  # share of a target's points that must match; sparkles and stars cover some
SETTLE = 0.4  # s after a drop before the board is read: a missed piece has left
RETURN = 1.4  # s after a drop for a missed piece to be back at its place (30 frames a second)
PASSES = 2  # times a place tries every open target before the play gives up


def fail(why):
    print("finish_puzzle: " + why, file=sys.stderr)
    sys.exit(1)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True, text=True).stdout


class Screen:
    """The X server's screen as Xvfb keeps it: an XWD file, 32 bits a pixel."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        fields = struct.unpack(">25I", self.data[:100])
        header_size, byte_order, bits_per_pixel, self.bytes_per_line = fields[0], fields[7], fields[11], fields[12]
        self.masks = fields[14:17]
        if bits_per_pixel != 32:
            fail(f"{path}: {bits_per_pixel} bits a pixel; 32 expected")
        self.order = "little" if byte_order == 0 else "big"
        self.start = header_size + fields[19] * 12  # past the colour map

    def rgb(self, x, y):
        at = self.start + y * self.bytes_per_line + x * 4
        v = int.from_bytes(self.data[at:at + 4], self.order)
        return tuple((v & m) >> (m & -m).bit_length() - 1 for m in self.masks)


class Photo:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        magic, width, height, _, self.pixels = data.split(maxsplit=4)
        if magic != b"P6":
            fail(f"{path}: not a PPM")
        self.width, self.height = int(width), int(height)

    def rgb(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        at = (y * self.width + x) * 3
        return tuple(self.pixels[at:at + 3])


def tray_places(dump_path):
    """Where the headless deal put pieces 1 to 9; a window deals the same places in another order."""

    def find(obj, name, x=0.0, y=0.0):
        x, y = x + obj.get("x", 0.0), y + obj.get("y", 0.0)
        if obj.get("name") == name:
            return (x, y)
        for child in obj.get("children", []):
            found = find(child, name, x, y)
            if found:
                return found
        return None

    with open(dump_path) as f:
        dump = json.load(f)
    if dump.get("scene") != "puzzle1":
        fail(f"the headless run shows '{dump.get('scene')}', not the puzzle")
    places = [find(dump["stage"], f"piece{k}") for k in range(1, 10)]
    if None in places:
        fail("the headless run dealt fewer than 9 pieces")
    return places


def targets(path):
    with open(path) as f:
        return [(float(x), float(y)) for _, x, y in (line.split() for line in f if line.strip())]


class Window:
    def __init__(self, pid, screen, photo):
        found = xdotool("search", "--sync", "--onlyvisible", "--pid", pid).split()
        if not found:
            fail(f"no window of process {pid}")
        self.id = found[0]
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", self.id).split())
        self.left, self.top = int(geometry["X"]), int(geometry["Y"])
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        self.scale = width / CONTENT_WIDTH
        if abs(height - CONTENT_HEIGHT * self.scale) > 1:
            fail(f"a {width} x {height} window is not the content's shape")
        self.screen, self.photo = screen, photo

    def pixels(self, x, y):
        return round(x * self.scale), round(y * self.scale)

    def tap(self, point):
        xdotool("mousemove", "--window", self.id, *self.pixels(*point), "mousedown", 1, "sleep", 0.1, "mouseup", 1)

    def drag(self, start, end):
        middle = ((start[0] + end[0]) / 2, (start[1] + end[1]) / 2)
        xdotool("mousemove", "--window", self.id, *self.pixels(*start), "mousedown", 1, "sleep", 0.1,
                "mousemove", "--window", self.id, *self.pixels(*middle), "sleep", 0.1,
                "mousemove", "--window", self.id, *self.pixels(*end), "sleep", 0.1, "mouseup", 1)

    def shows_photo_at(self, target):
        """Whether the board around the target is the slot photo, as a placed piece shows it."""
        matching = 0
        for dx, dy in SPOTS:
            x, y = self.pixels(target[0] + dx, target[1] + dy)
            expected = self.photo.rgb(x - round(PHOTO_LEFT * self.scale), y)
            shown = self.screen.rgb(self.left + x, self.top + y)
            if expected and max(abs(a - b) for a, b in zip(shown, expected)) <= TOLERANCE:
                matching += 1
        return matching >= MAJORITY * len(SPOTS)


def main():
    if len(sys.argv) != 6:
        fail("usage: finish_puzzle.py PID DUMP.json TARGETS PHOTO.ppm SCREEN.xwd")
    pid, dump_path, targets_path, photo_path, screen_path = sys.argv[1:]
    places, open_targets = tray_places(dump_path), targets(targets_path)
    window = Window(pid, Screen(screen_path), Photo(photo_path))

    window.tap(SLOT_ONE)
    time.sleep(2)  # the change to the puzzle and its fade
    if any(window.shows_photo_at(t) for t in open_targets):
        fail("the board shows the photo before any piece is placed: the screen cannot tell a placed piece")

    # Round after round, every waiting place tries the next target it has not
    # tried; while the others take their turns a missed piece glides home.
    waiting = list(places)
    tried = {place: [] for place in places}
    passes = {place: 1 for place in places}
    dropped = {}
    while waiting:
        turns = 0
        for place in list(waiting):
            untried = [t for t in open_targets if t not in tried[place]]
            if not untried and passes[place] < PASSES:
                tried[place], passes[place] = [], passes[place] + 1
                untried = list(open_targets)
            if not untried:
                continue
            target = untried[0]
            time.sleep(max(0.0, dropped.get(place, 0.0) + RETURN - time.monotonic()))
            window.drag(place, target)
            dropped[place] = time.monotonic()
            tried[place].append(target)
            turns += 1
            time.sleep(SETTLE)
            if window.shows_photo_at(target):
                open_targets.remove(target)
                waiting.remove(place)
        if not turns:
            break

    # Every target again, now that all drops are done.
    unplaced = [t for t in targets(targets_path) if not window.shows_photo_at(t)]
    if unplaced:
        fail(f"the puzzle did not finish: no piece lies at {', '.join(f'({x:g}, {y:g})' for x, y in unplaced)}")
    print("finish_puzzle: all 9 pieces lie on their targets")


if __name__ == "__main__":
    main()
