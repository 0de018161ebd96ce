"""The parts a plant day runs on, each a process this rig starts and ends by its pid: a virtual
X display, a private CUPS scheduler with one PDF queue as the default printer, one pty pair
(socat) and one panel simulator per plant, and the program itself on a fresh demo folder with
two plants."""

import datetime
import os
import shutil
import signal
import subprocess
import time
from pathlib import Path

POLL = 0.1


class Timeout(Exception):
    pass


def wait_for(what, condition, timeout=60.0):
    """Polls condition until it returns something true; raises Timeout naming what it waited for."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"waited {timeout:.0f} s for {what}")
        time.sleep(POLL)


def dbf_with_one_order(template: Path, code):
    """The template's header and fields with no record, or with one blank record whose CODE is
    `code`."""
    data = template.read_bytes()
    header_length = int.from_bytes(data[8:10], "little")
    record_length = int.from_bytes(data[10:12], "little")
    head = bytearray(data[:header_length])
    records = b""
    if code is not None:
        record = bytearray(b" " * record_length)
        at = 1
        for d in range(32, header_length - 1, 32):
            if data[d] == 0x0D:
                break
            name, width = data[d:d + 11].split(b"\0")[0].decode("ascii"), data[d + 16]
            if name.upper() == "CODE":
                record[at:at + width] = str(code).rjust(width).encode("ascii")
            at += width
        records = bytes(record)
    head[4:8] = (1 if records else 0).to_bytes(4, "little")
    return bytes(head) + records + b"\x1a"


class Rig:
    def __init__(self, source: Path, bin_dir: Path, run_dir: Path):
        self.source = source
        self.bin = bin_dir
        self.dir = run_dir
        self.work = run_dir / "work"
        # The working day, fixed when the rehearsal starts: a run that passes midnight goes on
        # reading the files of the day the program opened.
        self.day = datetime.date.today()
        self.cups = run_dir / "cupsd"
        self.logs = run_dir / "logs"
        self.procs = []  # (name, Popen), ended in reverse order
        self.env = dict(os.environ)
        self.app = None
        self.sims = {}

    # --- starting -------------------------------------------------------------------------
    def start(self, name, argv, **kw):
        log = open(self.logs / f"{name}.log", "wb")
        proc = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                env=kw.pop("env", self.env), **kw)
        self.procs.append((name, proc))
        return proc

    def log(self, name):
        path = self.logs / f"{name}.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def up(self):
        if self.dir.exists():
            shutil.rmtree(self.dir)
        self.logs.mkdir(parents=True)
        self.display()
        self.printer()
        self.folder()
        for plant in (1, 2):
            self.panel(plant)
        self.link_ports()

    def display(self):
        # Xvfb takes a free display itself and writes its number to the pipe: two rigs started
        # at the same moment never share one.
        read_end, write_end = os.pipe()
        self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1000x24",
                            "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start: " + self.log("xvfb"))
        self.env["DISPLAY"] = f":{number}"
        wait_for("the X display", lambda: subprocess.run(["xdpyinfo"], env=self.env, capture_output=True)
                 .returncode == 0, 60)
        runtime = self.dir / "xdg"
        runtime.mkdir(mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = str(runtime)
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def printer(self):
        # The scheduler runs as its own job of the script; the script stops it by its pid file.
        subprocess.run([str(self.source / "tools/cups-test-env.sh"), "start", str(self.cups)], check=True,
                       env=self.env, capture_output=True)
        self.env["CUPS_SERVER"] = str(self.cups / "cups.sock")

    def folder(self):
        subprocess.run([str(self.bin / "mixyard"), "--init", str(self.work), "--demo"], check=True,
                       capture_output=True, env=self.env)
        config = bytearray((self.work / "config.chu").read_bytes())
        config[4:5] = b"2"   # two plants
        config[8:9] = b"1"   # port 1 serves plant 1
        config[20:21] = b"2"  # port 2 serves plant 2
        (self.work / "config.chu").write_bytes(bytes(config))

    def transfer_copies(self, day_code):
        """Fills the transfer folders as another station would: every master table as it is, and
        today's schedule (the one empty order 1 a new day starts with) and tickets (none) made
        from their templates."""
        masters = self.work / "MADBF"
        (masters / "IMSI").mkdir(exist_ok=True)
        for name in ("BAEHAP", "CARNO", "GER", "GOLJAE", "HOCHING", "HONHWA", "HYUN", "SIMENT"):
            shutil.copyfile(masters / f"{name}.DBF", masters / "IMSI" / f"{name}.DBF")
        for folder, template, prefix, first in (("YEDBF", "YEJUNG", "YE", 1), ("SODBF", "SONGJANG", "SO", None)):
            (self.work / folder / "IMSI").mkdir(exist_ok=True)
            copy = self.work / folder / "IMSI" / f"{prefix}{day_code}.DBF"
            copy.write_bytes(dbf_with_one_order(self.work / folder / f"{template}.DBF", first))

    def reload(self):
        r = subprocess.run([str(self.bin / "mixyard"), "--reload", str(self.work)], capture_output=True, text=True,
                           env=self.env)
        if r.returncode != 0:
            raise RuntimeError(f"--reload exit {r.returncode}:\n{r.stdout}{r.stderr}")

    def panel(self, plant):
        program_end = self.dir / f"plant{plant}"
        panel_end = self.dir / f"panel{plant}"
        self.start(f"socat{plant}", ["socat", f"pty,raw,echo=0,link={program_end}",
                                     f"pty,raw,echo=0,link={panel_end}"])
        wait_for(f"the pty pair of plant {plant}", lambda: program_end.exists() and panel_end.exists(), 30)
        # Quick answers keep the day short; a load of 6 m3 takes two batches of 3 m3.
        self.sims[plant] = self.start(f"panelsim{plant}", [
            str(self.bin / "panelsim"), "--device", str(panel_end), "--batch-size", "3",
            "--first-batch", "400", "--next-batch", "400", "--end", "300", "--next", "500"])
        wait_for(f"panel simulator {plant}", lambda: "panelsim on" in self.log(f"panelsim{plant}"), 30)

    def desk_config(self, name, ports):
        """A desk's own configuration folder (XDG_CONFIG_HOME) with its ports.chu."""
        config = self.dir / f"{name}-config"
        (config / "mixyard").mkdir(parents=True, exist_ok=True)
        (config / "mixyard" / "ports.chu").write_text(ports)
        return config

    def link_ports(self):
        # The plant desk keeps its ports in its own ports.chu, outside the shared folder; the
        # folder's ports.chu says nothing, as on a folder that several desks share.
        self.env["XDG_CONFIG_HOME"] = str(self.desk_config("plant-desk", (
            "# the two plants' panels are simulators on pty pairs\n"
            f"1={self.dir / 'plant1'}\n2={self.dir / 'plant2'}\n")))

    def run_program(self):
        self.app = self.start("mixyard", [str(self.bin / "mixyard"), "--workdir", str(self.work)])
        return self.app

    def run_office_desk(self):
        """A second workstation on the same folder, with no serial ports of its own."""
        env = dict(self.env)
        env["XDG_CONFIG_HOME"] = str(self.desk_config("office-desk", "# the office desk: no panel here\n1=-\n2=-\n"))
        return self.start("office-desk", [str(self.bin / "mixyard"), "--workdir", str(self.work)], env=env)

    def program_ended(self, timeout=60):
        wait_for("the program to end", lambda: self.app.poll() is not None, timeout)
        return self.app.returncode

    # --- ending ---------------------------------------------------------------------------
    def down(self):
        for name, proc in reversed(self.procs):
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs.clear()
        if self.cups.exists():
            subprocess.run([str(self.source / "tools/cups-test-env.sh"), "stop", str(self.cups)], env=self.env,
                           capture_output=True)
