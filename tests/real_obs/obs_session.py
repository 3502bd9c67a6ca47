"""The real OBS Studio of a Debian unstable root, run with chroot under an X
server of the test's own: the root's mounts, the user's configuration that
keeps first-run dialogs away, a scene collection, and one start of the host."""

import ctypes
import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import time
import traceback
import uuid

PROFILE = "VanteloTest"
COLLECTION = "VanteloTest"
RECORDINGS = "recordings"  # in the run's home folder
CANVAS = (1280, 720)


def abgr(rgb):
    r, g, b = rgb
    return 0xFF000000 | (b << 16) | (g << 8) | r


class XServer:
    def __init__(self, width=1600, height=1000):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            pass_fds=(write_end,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)


# Windows without frames, and the host's main window at the screen's corner, as
# without a window manager: the tests place and read windows by their position.
OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <applications>
    <application class="*"><decor>no</decor></application>
    <application title="OBS *"><position force="yes"><x>0</x><y>0</y></position></application>
  </applications>
</openbox_config>
"""


class WindowManager:
    """openbox from the root on the test's X server, so that windows can be
    minimized and restored as on a desktop. Needs the root entered (ObsRoot)."""

    def __init__(self, obs_root, display):
        self.display = display
        with open(obs_root.in_home("openbox-rc.xml"), "w") as f:
            f.write(OPENBOX_RC)
        self.process = subprocess.Popen(
            ["chroot", obs_root.root, "/usr/bin/env", "-i", "DISPLAY=" + display, "HOME=/tmp", "PATH=/usr/bin:/bin",
             "/usr/bin/openbox", "--sm-disable", "--config-file", obs_root.home_name + "/openbox-rc.xml"],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        deadline = time.monotonic() + 20
        while not self.running():
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the window manager did not start")
            time.sleep(0.2)

    def running(self):
        """A window manager announces itself on the root window."""
        out = subprocess.run(["xprop", "-root", "-display", self.display, "_NET_SUPPORTING_WM_CHECK"],
                             capture_output=True, text=True).stdout
        return "window id" in out

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()


def write_ini(path, sections):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        for section, values in sections.items():
            f.write("[%s]\n" % section)
            for key, value in values.items():
                f.write("%s=%s\n" % (key, value))
            f.write("\n")


def scene_collection(scenes, text_scene):
    """A collection of solid-colour scenes (name, (r, g, b)) and a text source
    on `text_scene` (a scene's name, or a set of names), in the host's file
    format."""
    text_scenes = {text_scene} if isinstance(text_scene, str) else set(text_scene)
    sources, order = [], []
    for name, rgb in scenes:
        colour_name = name + " colour"
        colour_uuid = str(uuid.uuid4())
        sources.append(
            {
                "id": "color_source",
                "versioned_id": "color_source_v3",
                "name": colour_name,
                "uuid": colour_uuid,
                "settings": {"color": abgr(rgb), "width": CANVAS[0], "height": CANVAS[1]},
            }
        )
        items = [
            {"name": colour_name, "source_uuid": colour_uuid, "id": 1, "visible": True, "locked": False,
             "pos": {"x": 0.0, "y": 0.0}, "scale": {"x": 1.0, "y": 1.0}, "align": 5, "bounds_type": 0}
        ]
        if name in text_scenes:
            # Each source's name is unique in a collection.
            caption = "Caption" if len(text_scenes) == 1 else name + " caption"
            text_uuid = str(uuid.uuid4())
            sources.append(
                {
                    "id": "text_ft2_source",
                    "versioned_id": "text_ft2_source_v2",
                    "name": caption,
                    "uuid": text_uuid,
                    "settings": {"text": "Vantelo", "font": {"face": "DejaVu Sans", "size": 64, "style": "Book",
                                                             "flags": 0}},
                }
            )
            items.append(
                {"name": caption, "source_uuid": text_uuid, "id": 2, "visible": True, "locked": False,
                 "pos": {"x": 20.0, "y": 20.0}, "scale": {"x": 1.0, "y": 1.0}, "align": 5, "bounds_type": 0}
            )
        sources.append(
            {
                "id": "scene",
                "versioned_id": "scene",
                "name": name,
                "uuid": str(uuid.uuid4()),
                "settings": {"items": items, "id_counter": len(items), "custom_size": False},
            }
        )
        order.append({"name": name})
    return {
        "name": COLLECTION,
        "current_scene": scenes[0][0],
        "current_program_scene": scenes[0][0],
        "current_transition": "Cut",
        "transition_duration": 0,
        "scene_order": order,
        "sources": sources,
        "groups": [],
        "transitions": [],
        "quick_transitions": [],
        "modules": {},
    }


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


CLONE_NEWNS = 0x00020000


def private_mount_namespace():
    """Moves this process into a mount namespace of its own, private to it, so
    that the kernel undoes every mount made from here on when the namespace's
    last process ends, however the test ends (a time-out's kill included), and
    no mount is ever seen outside. Returns an error text when not permitted."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        return os.strerror(ctypes.get_errno())
    # Without this, mounts would still propagate back to a shared parent.
    made = subprocess.run(["mount", "--make-rprivate", "/"], capture_output=True)
    if made.returncode != 0:
        return made.stderr.decode(errors="replace").strip().split("\n")[0]
    return None


# The root's folders that a Wayland session's compositor and clients meet in,
# and that a new session empties.
RUNTIME_FOLDERS = ["/tmp/vantelo-wayland", "/tmp/vantelo-xdg"]


def private_runtime_folders(root):
    """An empty tmpfs on each of the root's runtime folders, seen by this
    process and what it starts only (a mount namespace of its own, undone by
    the kernel when the run ends), so that runs side by side do not empty each
    other's. Where mounting is not permitted the run shares them, and says so."""
    refused = private_mount_namespace()
    for folder in [] if refused else RUNTIME_FOLDERS:
        os.makedirs(root + folder, exist_ok=True)
        made = subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=700", "tmpfs", root + folder], capture_output=True)
        refused = refused or (made.returncode and made.stderr.decode(errors="replace").strip())
    if refused:
        print("note: the runtime folders are shared with other runs (%s)" % refused, flush=True)


class ObsRoot:
    """The cached root, with /proc, /dev, /sys, the X socket folder and a
    home folder of this run mounted into it while the run lasts, inside a
    mount namespace of the test's own.

    Where mounting is not permitted (a container without CAP_SYS_ADMIN, where
    chroot still is), the host runs in the bare root instead: it reaches the X
    server through the server's abstract socket, finds the device nodes the
    root was made with, and its home folder lives inside the root for the run
    and is moved to the run's folder afterwards."""

    def __init__(self, root, run_dir):
        self.root = root
        self.home_name = "/home/vantelo-%d" % os.getpid()
        self.run_home = os.path.join(run_dir, "home")
        self.home = self.run_home
        self.mounts = []

    def __enter__(self):
        shutil.rmtree(self.run_home, ignore_errors=True)
        os.makedirs(self.run_home)
        refused = private_mount_namespace()
        if refused:
            self._bare_root(refused)
            return self
        try:
            for source, target, rbind in (
                ("/proc", "/proc", False),
                ("/sys", "/sys", True),
                ("/dev", "/dev", True),
                ("/tmp/.X11-unix", "/tmp/.X11-unix", False),
                (self.run_home, self.home_name, False),
            ):
                self._mount(source, target, rbind)
        except subprocess.CalledProcessError as e:
            self._unmount()
            self._bare_root((e.stderr or b"").decode(errors="replace").strip().split("\n")[0])
        return self

    def _bare_root(self, why):
        print("real OBS: cannot mount into the root (%s); running the host in the bare root" % why, file=sys.stderr)
        self.home = self.root + self.home_name
        shutil.rmtree(self.home, ignore_errors=True)
        os.makedirs(self.home)

    def _mount(self, source, target, rbind):
        path = self.root + target
        os.makedirs(path, exist_ok=True)
        subprocess.run(["mount", "--rbind" if rbind else "--bind", source, path], check=True, capture_output=True)
        self.mounts.append(path)
        if rbind:
            subprocess.run(["mount", "--make-rslave", path], check=True, capture_output=True)

    def _unmount(self):
        for path in reversed(self.mounts):
            if subprocess.run(["umount", "-R", path], capture_output=True).returncode != 0:
                subprocess.run(["umount", "-R", "-l", path], capture_output=True)
        self.mounts = []

    def __exit__(self, *exc):
        self._unmount()
        inside = self.root + self.home_name
        if self.home == inside:
            shutil.rmtree(self.run_home, ignore_errors=True)
            shutil.move(inside, self.run_home)
            self.home = self.run_home
        elif os.path.isdir(inside):
            os.rmdir(inside)

    def in_home(self, *parts):
        return os.path.join(self.home, *parts)

    def config(self, *parts):
        return self.in_home(".config", "obs-studio", *parts)


class ObsConfig:
    """The user's configuration of the host, written before the first start."""

    def __init__(self, obs_root, scenes, text_scene, theme=None):
        self.obs_root = obs_root
        self.scenes = scenes
        self.text_scene = text_scene
        self.theme = theme

    def write(self, user_settings=None):
        """Writes every file; `user_settings` ({section: {key: value}}) add to
        or replace the user configuration's."""
        c = self.obs_root.config
        user = {
            "General": {"FirstRun": "true", "Pre31Migrated": "true", "Pre19Defaults": "false",
                        "Pre21Defaults": "false", "Pre23Defaults": "false", "Pre24.1Defaults": "false",
                        "ConfirmOnExit": "false"},
            "Basic": {"Profile": PROFILE, "ProfileDir": PROFILE, "SceneCollection": COLLECTION,
                      "SceneCollectionFile": COLLECTION, "ConfigOnNewProfile": "false"},
            "BasicWindow": {"SysTrayEnabled": "false", "SysTrayWhenStarted": "false", "WarnBeforeStartingStream":
                            "false", "WarnBeforeStoppingStream": "false", "WarnBeforeStoppingRecord": "false",
                            "ShowTransitions": "true", "TransitionDuration": "0"},
        }
        self.set_theme(user)
        for section, values in (user_settings or {}).items():
            user.setdefault(section, {}).update(values)
        write_ini(c("user.ini"), user)
        write_ini(c("global.ini"), {"General": {"Pre31Migrated": "true", "FirstRun": "true", "InfoIncrement": "0"}})
        write_ini(
            c("basic", "profiles", PROFILE, "basic.ini"),
            {
                "General": {"Name": PROFILE},
                "Video": {"BaseCX": CANVAS[0], "BaseCY": CANVAS[1], "OutputCX": CANVAS[0] // 2,
                          "OutputCY": CANVAS[1] // 2, "FPSType": 0, "FPSCommon": 30},
                "Audio": {"SampleRate": 48000, "ChannelSetup": "Stereo"},
                # Where the host writes recordings and screenshots (scene_checks.screenshot_folder).
                "Output": {"Mode": "Simple"},
                "SimpleOutput": {"FilePath": self.obs_root.home_name + "/" + RECORDINGS},
            },
        )
        os.makedirs(self.obs_root.in_home(RECORDINGS), exist_ok=True)
        os.makedirs(c("basic", "scenes"), exist_ok=True)
        with open(c("basic", "scenes", COLLECTION + ".json"), "w") as f:
            json.dump(scene_collection(self.scenes, self.text_scene), f, indent=1)
        os.makedirs(c("plugin_config", "obs-websocket"), exist_ok=True)
        with open(c("plugin_config", "obs-websocket", "config.json"), "w") as f:
            json.dump({"first_load": False, "server_enabled": True, "server_port": 4455, "alerts_enabled": False,
                       "auth_required": False, "server_password": ""}, f)

    def set_theme(self, user):
        if self.theme:
            user["Appearance"] = {"Theme": self.theme}

    def change_theme(self, theme):
        """Rewrites the theme of the user's configuration between two runs."""
        path = self.obs_root.config("user.ini")
        with open(path) as f:
            text = f.read()
        text = re.sub(r"\n\[Appearance\]\nTheme=[^\n]*\n", "\n", text)
        text += "\n[Appearance]\nTheme=%s\n" % theme
        with open(path, "w") as f:
            f.write(text)

    def install_module(self, module, data):
        base = self.obs_root.config("plugins", "vantelo")
        shutil.rmtree(base, ignore_errors=True)
        os.makedirs(os.path.join(base, "bin", "64bit"))
        shutil.copy(module, os.path.join(base, "bin", "64bit", "vantelo.so"))
        shutil.copytree(data, os.path.join(base, "data"))

    def remove_module(self):
        shutil.rmtree(self.obs_root.config("plugins", "vantelo"), ignore_errors=True)

    def saved_collection(self):
        with open(self.obs_root.config("basic", "scenes", COLLECTION + ".json")) as f:
            return json.load(f)

    def save_collection(self, collection):
        """Writes the collection's file between two starts."""
        with open(self.obs_root.config("basic", "scenes", COLLECTION + ".json"), "w") as f:
            json.dump(collection, f, indent=1)

    def user_ini(self):
        with open(self.obs_root.config("user.ini")) as f:
            return f.read()


# What the host prints when its scene-data cleanup finds sources still in use
# (each then named on a line "- name"), and when it destroys a source a second
# time; and what the module prints once it is loaded.
LEFT_IN_USE = "Not all sources were cleared when clearing scene data"
DOUBLE_DESTROY = "Double destroy just occurred"
MODULE_LOADED = re.compile(r"\[Vantelo\] \S+ integrated with the Scenes panel")


class UncleanExit(Exception):
    """The host ended with a status other than 0, or its cleanup left sources
    in use or destroyed one twice, while the module was loaded."""


def exit_faults(console, status):
    """What was not clean about a start of the host that ended by itself,
    from its output and its exit status, as (faults, allowance): ([], None)
    for a clean one. One fault of the host's own is allowed, with what follows
    from it, in a start without the module only: its cleanup of its scene
    data, at a collection switch or at exit, can stop partway and leave scenes
    in use, which it then frees twice at exit, and crashes (RELIABILITY.md,
    "The host's cleanup of its scene data"); the allowance says so. The module
    holds the scenes across that cleanup, so with it loaded none is allowed."""
    faults = []
    if status != 0:
        faults.append("exit status %s" % status)
    if LEFT_IN_USE in console:
        faults.append("the host's scene-data cleanup left sources in use")
    if DOUBLE_DESTROY in console:
        faults.append("the host destroyed sources twice (%d times)" % console.count(DOUBLE_DESTROY))
    if LEFT_IN_USE in console and not MODULE_LOADED.search(console):
        return [], "without the module: %s (the host's own)" % "; ".join(faults)
    return faults, None


class ObsProcess:
    """One start of the host, from its launch to its exit. Once it has ended
    by itself, its exit is checked (exit_faults): an unclean one raises
    UncleanExit, an allowed fault of the host's own is noted."""

    def __init__(self, obs_root, display, preload, checks="both", name="run", environment=None):
        self.obs_root = obs_root
        self.display = display
        self.port = free_port()
        self.name = name
        shutil.copy(preload, obs_root.in_home("version-preload.so"))
        env = {
            "HOME": obs_root.home_name,
            "USER": "root",
            "PATH": "/usr/bin:/bin:/usr/sbin:/sbin",
            "DISPLAY": display,
            "QT_QPA_PLATFORM": "xcb",
            "XDG_RUNTIME_DIR": "/tmp/vantelo-xdg",
            "LANG": "C.UTF-8",
            "LD_PRELOAD": obs_root.home_name + "/version-preload.so",
            "VANTELO_PRELOAD_CHECKS": checks,
            "VANTELO_PRELOAD_DISPLAYS": obs_root.home_name + "/%s-displays.txt" % name,
        }
        self.census_path = obs_root.in_home("%s-displays.txt" % name)
        # Another display server's entries; a None drops an entry.
        env.update(environment or {})
        env = {k: v for k, v in env.items() if v is not None}
        self.exit_checked = False
        self.allowance = None  # the host's own fault that its exit showed, allowed (exit_faults)
        self.output_path = obs_root.in_home("%s.out" % name)
        self.output = open(self.output_path, "w")
        # The host names its log by the second it starts in: a start within
        # the same second as the last one writes that file anew.
        self.logs_before = {n: self._log_time(n) for n in self._logs()}
        command = (
            "mkdir -p -m 700 /tmp/vantelo-xdg && cd /usr/bin && exec obs --multi --disable-shutdown-check "
            "--disable-updater --websocket_port %d --websocket_ipv4_only" % self.port
        )
        self.process = subprocess.Popen(
            ["chroot", obs_root.root, "/usr/bin/env", "-i"] + ["%s=%s" % kv for kv in env.items()]
            + ["/bin/sh", "-c", command],
            stdout=self.output,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )

    def _logs(self):
        folder = self.obs_root.config("logs")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def _log_time(self, name):
        return os.path.getmtime(self.obs_root.config("logs", name))

    def log_text(self):
        """The host's log file of this start."""
        new = [n for n in self._logs() if n not in self.logs_before or self._log_time(n) > self.logs_before[n]]
        if not new:
            return ""
        with open(self.obs_root.config("logs", new[-1]), errors="replace") as f:
            return f.read()

    def console(self):
        with open(self.output_path, errors="replace") as f:
            return f.read()

    def census(self):
        """The preload library's census line, or "" before the module changed anything."""
        try:
            with open(self.census_path) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def display_census(self):
        """The module's displays as the preload library counted them:
        (live, enabled), or (0, 0) before the module made any."""
        m = re.match(r"live (\d+) enabled (\d+)", self.census())
        return (int(m.group(1)), int(m.group(2))) if m else (0, 0)

    def early_displays(self):
        """The module's displays made before the host had made one of its own."""
        m = re.search(r"early (\d+)", self.census())
        return int(m.group(1)) if m else 0

    def offscreen_census(self, seen=False):
        """The pictures the module draws off screen, each scene counted once,
        as the preload library counted them: those of the last half second,
        or with `seen` of the last four, as a share-a-frame rate draws them."""
        m = re.search(r"seen (\d+)" if seen else r"pictures (\d+)", self.census())
        return int(m.group(1)) if m else 0

    def wait_log(self, pattern, timeout=90):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if re.search(pattern, self.log_text(), re.M):
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.5)
        return False

    def wait_exit(self, timeout=60):
        """The exit status once the host has ended, its exit checked; None
        while it runs on after `timeout` seconds."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
        self.check_exit(status)
        return status

    def check_exit(self, status):
        if self.exit_checked:
            return
        self.exit_checked = True
        faults, allowance = exit_faults(self.console(), status)
        self.allowance = allowance
        if allowance:
            print("note: %s: %s" % (self.name, allowance), flush=True)
        if faults:
            raise UncleanExit("%s: the host's exit was not clean: %s" % (self.name, "; ".join(faults)))

    def finish(self, status, timeout):
        """Once a quit was asked for: the exit status, waiting up to `timeout`
        seconds more for it; a host that has not ended by then is killed
        (None)."""
        if status is None:
            status = self.wait_exit(timeout)
        if status is None:
            self.kill()
        else:
            self.output.close()
        return status

    def kill(self):
        """Ends the host at once: an end the harness chose, not an exit to check."""
        self.exit_checked = True
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.output.close()


def host_arguments(description):
    """The command line that every real-host script shares: the module, its
    data, the preload library and the script that makes the root."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--module", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--preload", required=True)
    parser.add_argument("--make-root", required=True)
    return parser


def run_reporting(test):
    """test.run()'s status. An exception is printed and counts as a failure,
    after the test's report() has written down what it saw."""
    try:
        return test.run()
    except Exception:
        traceback.print_exc()
        test.report()
        return 1


def prepare(args):
    """Runs the test again as root through sudo where needed, and makes the
    root (args.root). Returns the exit status to end with, or None to go on."""
    if os.geteuid() != 0:
        sudo = subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode == 0
        if not sudo:
            print("real OBS: chroot and mounts need root (or sudo without a password)")
            return 1
        return subprocess.run(["sudo", "-n", "-E", sys.executable] + sys.argv).returncode
    made = subprocess.run([args.make_root], stdout=subprocess.PIPE, text=True)
    if made.returncode != 0:
        return made.returncode
    args.root = made.stdout.strip().splitlines()[-1]
    return None
