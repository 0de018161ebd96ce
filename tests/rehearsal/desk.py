"""The operator's hands: keys typed into the program's real windows through xdotool (XTEST on
the virtual display), and the windows found by their names. There is no window manager, so a
window is given the keyboard with XSetInputFocus (xdotool windowfocus)."""

import subprocess
import time

from rig import Timeout, wait_for


class Desk:
    def __init__(self, env, shots=None):
        self.env = env
        self.shots = shots  # folder for the guide's screenshots, or None

    def xdotool(self, *args, timeout=30):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=timeout)

    def windows(self, name):
        """Visible windows whose name matches the regular expression name, oldest first."""
        out = self.xdotool("search", "--onlyvisible", "--name", name).stdout.split()
        return [int(w) for w in out]

    def name(self, window):
        return self.xdotool("getwindowname", str(window)).stdout.rstrip("\n")

    def window(self, name, timeout=60):
        found = wait_for(f"a window named {name!r}", lambda: self.windows(name), timeout)
        return found[-1]

    def gone(self, name, timeout=60):
        wait_for(f"the window {name!r} to close", lambda: not self.windows(name), timeout)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", str(window))
        wait_for(f"window {window} to take the keyboard",
                 lambda: self.xdotool("getwindowfocus", "-f").stdout.strip() == str(window), 30)

    def focused_name(self):
        w = self.xdotool("getwindowfocus", "-f").stdout.strip()
        return self.name(w) if w else ""

    def key(self, *keys):
        """Presses each key (xdotool key names: Return, F3, Insert, ctrl+p, 1)."""
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(0.05)  # pacing only; every result is waited on by its own condition

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    def shot(self, name):
        if self.shots is None:
            return
        self.shots.mkdir(parents=True, exist_ok=True)
        time.sleep(0.5)  # let the last change paint; a picture only, nothing is decided by it
        subprocess.run(["import", "-window", "root", str(self.shots / f"{name}.png")], env=self.env, check=True)


__all__ = ["Desk", "Timeout"]
