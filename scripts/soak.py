#!/usr/bin/env python3
"""Crash-safety soak: the headless game is killed (SIGKILL) at random moments
while it writes the settings box, a slot photo at accept, the rating state
(at start-up and at the prompt's answer) and the deletes of the delete scene,
saved at each "Yes". After every kill the next launch must start, every slot filled
before the interrupted write must still be filled with a readable photo, and
no slot may be marked filled without one.

Each kind of write has its own script, run from a saved state the game itself
made. An uninterrupted run of each is timed first, and the moment its file is
replaced noted; half the kills fall anywhere in the run, half close around
that moment, where the write is under way.

scripts/soak.sh [--trials N] [--seed S] [--binary PATH] [--keep]
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

WINDOW = "480x320"
TEMPORARY_MARK = ".tmp-"
SLOTS = range(1, 21)

# Past the splash to the home scene.
TO_HOME = "wait 170\n"


def tap(x, y, then=1):
    return f"press {x} {y}\nwait 1\nrelease {x} {y}\nwait {then}\n"


# A tap on empty slot 2 with a camera, the crop view, a slide, the accept
# button, and the capture and rebuild after it.
CAMERA_INTO_SLOT_2 = (TO_HOME + tap(300, 161, 2)
                      + "press 240 160\nwait 1\nmove 200 160\nwait 1\nrelease 200 160\nwait 1\n"
                      + "press 478 250\nwait 1\nmove 460 297\nwait 1\nrelease 460 297\nwait 45\n")

def camera_into_slot_2(base):
    return dict(base=base, camera=True, script=CAMERA_INTO_SLOT_2, frames=240, target="photo2.jpg",
                expect=lambda box, rating: box.get("puzzleactive2") is True)


# Each kind of write: the saved state it starts from, its script, its frames,
# the file it replaces, extra arguments, and what an uninterrupted run leaves.
SCENARIOS = {
    # The settings panel: a step of the count, the help turned off, Save;
    # then a tap on filled slot 1, which stores the pick.
    "settings box": dict(
        base="two",
        script=TO_HOME + tap(35, 270, 20) + tap(83, 150) + tap(240, 150) + tap(34, 269, 20)
        + "press 100 161\nwait 1\nrelease 104 161\nwait 10\n",
        frames=260,
        target="settings.box.json",
        expect=lambda box, rating: box.get("numberofpieces") == 12 and box.get("backhelp") is False
        and box.get("puzzlepick") == 1,
    ),
    # The slot photo at accept, then the box that marks the slot filled.
    "slot photo": camera_into_slot_2(base="one"),
    # The same over slot 2's photo from before it was deleted, which the new
    # one replaces.
    "photo over a deleted": camera_into_slot_2(base="one-deleted"),
    # A launch counts itself in the rating state.
    "rating state": dict(
        base="two",
        rating="1",
        script=TO_HOME,
        frames=170,
        target="rating.data",
        expect=lambda box, rating: rating == "2",
    ),
    # The third launch's prompt, answered Remind Me Later.
    "rating answer": dict(
        base="two",
        rating="2",
        script="wait 140\nclick 2\nwait 5\n",
        frames=150,
        target="rating.data",
        expect=lambda box, rating: rating == "0",
    ),
    # The parents' gate held, the switch, Delete A Puzzle, slot 2 deleted and
    # saved at "Yes", the back arrow.
    "delete on leaving": dict(
        base="two",
        deletes=2,
        script=TO_HOME + "press 414 278\nwait 131\nrelease 414 278\nwait 1\n" + tap(300, 250)
        + "click 1\nwait 1\n" + tap(420, 256, 31) + tap(80, 240) + "click 1\nwait 1\n" + tap(460, 20, 37),
        frames=420,
        target="settings.box.json",
        expect=lambda box, rating: box.get("puzzleactive2") is False and box.get("puzzleactive1") is True,
    ),
}


class Soak:
    def __init__(self, binary, work):
        self.binary = binary
        self.work = work
        self.env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        self.env.pop("DISPLAY", None)
        self.camera = os.path.join(work, "camera.jpg")

    def command(self, data, script_text, frames, camera):
        script = data + ".script"
        with open(script, "w") as out:
            out.write(script_text)
        args = [self.binary, "--headless", "--window", WINDOW, "--frames", str(frames), "--script", script,
                "--data-dir", data]
        if camera:
            args += ["--camera", self.camera]
        return args

    def run(self, data, script_text, frames, camera=False):
        result = subprocess.run(self.command(data, script_text, frames, camera), env=self.env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
        return result.returncode, result.stderr.decode(errors="replace")

    def must_run(self, data, script_text, frames, camera=False):
        code, errors = self.run(data, script_text, frames, camera)
        if code != 0:
            sys.exit(f"soak: the game failed while making its saved state ({code}): {errors}")

    # Saved states made by the game: "one" has slot 1 filled, "two" slots 1 and 2.
    def make_bases(self):
        camera_source = os.path.join(os.path.dirname(self.binary), "resources", "puz2@4x.jpg")
        if not os.path.exists(camera_source):
            sys.exit(f"soak: no picture for the camera at {camera_source}")
        shutil.copy(camera_source, self.camera)
        empty = os.path.join(self.work, "base-empty")
        self.must_run(empty, "wait 10\n", 10)
        edit_box(empty, filmnotice=True, photoaccess=False)
        write(os.path.join(empty, "documents", "rating.data"), "10")
        made = os.path.join(self.work, "base-made")
        shutil.copytree(empty, made)
        self.must_run(made, CAMERA_INTO_SLOT_2, SCENARIOS["slot photo"]["frames"], camera=True)
        if read_box(made).get("puzzleactive2") is not True:
            sys.exit("soak: the camera script did not fill slot 2; the home scene's places have moved")
        two = os.path.join(self.work, "base-two")
        shutil.copytree(made, two)
        shutil.copy(os.path.join(two, "documents", "photo2.jpg"), os.path.join(two, "documents", "photo1.jpg"))
        edit_box(two, puzzleactive1=True)
        one = os.path.join(self.work, "base-one")
        shutil.copytree(two, one)
        os.remove(os.path.join(one, "documents", "photo2.jpg"))
        edit_box(one, puzzleactive2=False)
        deleted = os.path.join(self.work, "base-one-deleted")
        shutil.copytree(two, deleted)
        edit_box(deleted, puzzleactive2=False)
        self.bases = {"one": one, "two": two, "one-deleted": deleted}

    def prepare(self, scenario, data):
        if os.path.exists(data):
            shutil.rmtree(data)
        shutil.copytree(self.bases[scenario["base"]], data)
        if "rating" in scenario:
            write(os.path.join(data, "documents", "rating.data"), scenario["rating"])

    # An uninterrupted run of each: it must leave what it should; its length,
    # and when its file was replaced.
    def calibrate(self, name, scenario):
        data = os.path.join(self.work, "calibrate")
        lengths, writes = [], []
        for _ in range(3):
            self.prepare(scenario, data)
            target = os.path.join(data, "documents", scenario["target"])
            before = stamp(target)
            start = time.monotonic()
            process = subprocess.Popen(self.command(data, scenario["script"], scenario["frames"],
                                                    scenario.get("camera", False)),
                                       env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            written = None
            while process.poll() is None:
                if written is None and stamp(target) != before:
                    written = time.monotonic() - start
            lengths.append(time.monotonic() - start)
            if written is None and stamp(target) != before:
                written = lengths[-1]
            if process.returncode != 0:
                sys.exit(f"soak: an uninterrupted {name} run failed ({process.returncode})")
            if not scenario["expect"](read_box(data), read_text(os.path.join(data, "documents", "rating.data"))):
                sys.exit(f"soak: an uninterrupted {name} run did not leave what it should; its script is stale")
            if written is not None:
                writes.append(written)
        return max(lengths), (sum(writes) / len(writes) if writes else max(lengths))

    def trial(self, name, scenario, delay, data):
        self.prepare(scenario, data)
        before = filled_slots(data)
        process = subprocess.Popen(self.command(data, scenario["script"], scenario["frames"],
                                                scenario.get("camera", False)),
                                   env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(delay)
        killed = process.poll() is None
        if killed:
            process.kill()
        process.wait()
        documents = os.path.join(data, "documents")
        mid_write = any(entry.startswith("." + scenario["target"] + TEMPORARY_MARK)
                        for entry in os.listdir(documents))

        problems, lost, orphaned = [], [], []
        dump = os.path.join(self.work, "home.json")
        if os.path.exists(dump):
            os.remove(dump)
        code, errors = self.run(data, TO_HOME + f"wait 2\ndump {dump}\n", 172)
        if code != 0:
            problems.append(f"the next launch exited {code}: {errors.strip()[-300:]}")
            return killed, mid_write, problems, lost, orphaned
        shown = slot_pictures(dump)
        box = read_box(data)
        for slot in SLOTS:
            marked = box.get(f"puzzleactive{slot}") is True
            readable = whole_jpeg(os.path.join(documents, f"photo{slot}.jpg"))
            on_screen = shown.get(slot) == f"photo{slot}.jpg"
            if slot in before and slot != scenario.get("deletes") and not (marked and readable and on_screen):
                lost.append(slot)
            elif marked and not (readable and on_screen):
                orphaned.append(slot)
        if lost:
            problems.append(f"slots {lost} were filled before and are not now")
        if orphaned:
            problems.append(f"slots {orphaned} are marked filled without a readable photo")
        return killed, mid_write, problems, lost, orphaned


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


def read_text(path):
    try:
        with open(path) as source:
            return source.read()
    except OSError:
        return None


def read_box(data):
    try:
        with open(os.path.join(data, "documents", "settings.box.json")) as source:
            return json.load(source)
    except (OSError, ValueError):
        return {}


def edit_box(data, **values):
    box = read_box(data)
    box.update(values)
    write(os.path.join(data, "documents", "settings.box.json"), json.dumps(box))


def filled_slots(data):
    box = read_box(data)
    return {slot for slot in SLOTS if box.get(f"puzzleactive{slot}") is True}


def stamp(path):
    try:
        status = os.stat(path)
        return status.st_ino, status.st_mtime_ns, status.st_size
    except OSError:
        return None


# A JPEG from its start marker to its end marker.
def whole_jpeg(path):
    try:
        with open(path, "rb") as source:
            data = source.read()
    except OSError:
        return False
    return len(data) > 4 and data[:2] == b"\xff\xd8" and data.rstrip(b"\x00")[-2:] == b"\xff\xd9"


# Slot number to the picture file the home scene shows in it.
def slot_pictures(dump):
    shown = {}

    def walk(node):
        name = node.get("name", "")
        if name.startswith("slot") and name[4:].isdigit():
            shown[int(name[4:])] = node.get("file")
        for child in node.get("children", []):
            walk(child)

    with open(dump) as source:
        walk(json.load(source)["stage"])
    return shown


def main():
    parser = argparse.ArgumentParser(description="Kills the headless game during its writes and checks what it left.")
    parser.add_argument("--trials", type=int, default=40)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--binary", default=os.path.join("build", "jigwell"))
    parser.add_argument("--keep", action="store_true", help="keep the data folders of failed trials")
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.SystemRandom().randrange(1 << 31)
    rng = random.Random(seed)
    binary = os.path.abspath(options.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"soak: no game at {binary}; build it first")

    work = tempfile.mkdtemp(prefix="jigwell-soak-")
    soak = Soak(binary, work)
    soak.make_bases()
    timing = {name: soak.calibrate(name, scenario) for name, scenario in SCENARIOS.items()}

    names = list(SCENARIOS)
    counts = {name: {"trials": 0, "killed": 0, "mid-write": 0} for name in names}
    failures, lost_total, orphaned_total = [], 0, 0
    for number in range(options.trials):
        name = names[number % len(names)]
        length, written = timing[name]
        if rng.random() < 0.5:
            delay = rng.uniform(0, length)
        else:
            delay = max(0.0, rng.uniform(written - 0.004, written + 0.001))
        data = os.path.join(work, f"trial{number}")
        killed, mid_write, problems, lost, orphaned = soak.trial(name, SCENARIOS[name], delay, data)
        count = counts[name]
        count["trials"] += 1
        count["killed"] += killed
        count["mid-write"] += mid_write
        lost_total += len(lost)
        orphaned_total += len(orphaned)
        if problems:
            failures.append(f"trial {number} ({name}, killed at {delay * 1000:.2f} ms): " + "; ".join(problems))
            if options.keep:
                continue
        shutil.rmtree(data, ignore_errors=True)

    print(f"soak: seed {seed}, {options.trials} trials")
    for name in names:
        count = counts[name]
        print(f"  {name:20} trials {count['trials']:4}  killed {count['killed']:4}  "
              f"killed mid-write {count['mid-write']:4}")
    print(f"  lost slots {lost_total}, orphaned slots {orphaned_total}, failed trials {len(failures)}")
    for failure in failures:
        print("  FAIL " + failure)
    if failures and options.keep:
        print(f"  the failed trials' data folders are kept in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
