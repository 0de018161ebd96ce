"""Korean typed through a real Hangul input method into the program's grids.

    ime.py --bin DIR --probe PROGRAM --run DIR [--keep]

The rig is a virtual X display, a private session bus and an ibus daemon with the hangul engine
(2-beolsik, always in Hangul mode), each started here and ended by its id. The keys are typed with
xdotool as a Korean keyboard sends them (g k s is 한); ibus composes each syllable and Qt hands
the composition to the program. First a plain text field shows that the rig composes at all;
then the program is driven the way an operator types: straight into the grids without opening
the cell's editor first. What the program stored is read from its tables with dbfread."""

import argparse
import os
import select
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "rehearsal"))

from desk import Desk  # noqa: E402
from rig import Rig, Timeout, wait_for  # noqa: E402
from tables import Tables  # noqa: E402

MAIN = "레미콘 출하관리 시스템"
CUSTOMERS, SITES, TICKETS = "거래처관리", "현장관리", "송장관리"
# Where the shipping screen's controls sit in its window (they are no windows of their own): the
# button "송장관리", plant 1's radio button "연결끊음", the print switch "인쇄안함", and the number
# cells of plant 1's queue rows.
TICKET_MANAGEMENT, PANEL_UNLINKED, PRINT_OFF = (49, 380), (205, 47), (349, 352)
QUEUE_ROW_X, QUEUE_ROW_Y = 10, (85, 105, 125)

# 2-beolsik keys of the words typed.
HANGUL_KEYS = {"한글": "gksrmf", "한울건설": "gksdnfrjstjf", "서울건설": "tjdnfrjstjf", "푸른건설": "vnfmsrjstjf",
               "시민공원": "tlalsrhddnjs", "한": "gks"}

# Schedule grid columns, counted from "No" (0) with the code columns hidden.
COL_SITE, COL_ORDERED, COL_REMARK = 2, 7, 14
# Queue columns, counted from the row number (0).
QUEUE_CUSTOMER, QUEUE_VOLUME, QUEUE_TRUCK, QUEUE_CONFIRM = 2, 6, 8, 11


class Failed(Exception):
    pass


def expect(what, actual, wanted):
    if actual != wanted:
        raise Failed(f"{what}: {actual!r}, not {wanted!r}")


class ImeRig(Rig):
    """The rehearsal's display and program, with a session bus and an ibus daemon beside them
    and no panels."""

    def __init__(self, bin_dir, probe, run_dir):
        super().__init__(HERE.parent.parent, bin_dir, run_dir)
        self.probe_program = probe
        self.ibus = None

    def up(self):
        if self.dir.exists():
            shutil.rmtree(self.dir)
        self.logs.mkdir(parents=True)
        self.display()
        self.session_bus()
        self.input_method()
        subprocess.run([str(self.bin / "mixyard"), "--init", str(self.work), "--demo"], check=True,
                       capture_output=True, env=self.env)

    def session_bus(self):
        read_end, write_end = os.pipe()
        self.start("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_end}"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as addresses:
            address = addresses.readline().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start: " + self.log("dbus"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def input_method(self):
        # Everything the daemon and the engine read or write stays under the run folder: the
        # daemon's address file, and the engine's settings, which keep it in Hangul mode.
        home, config = self.dir / "home", self.dir / "config"
        settings = config / "glib-2.0" / "settings"
        settings.mkdir(parents=True)
        home.mkdir()
        (settings / "keyfile").write_text("[org/freedesktop/ibus/engine/hangul]\n"
                                          "hangul-keyboard='2'\ninitial-input-mode='hangul'\n"
                                          "disable-latin-mode=true\n")
        self.env.update(HOME=str(home), XDG_CONFIG_HOME=str(config), XDG_CACHE_HOME=str(self.dir / "cache"),
                        GSETTINGS_BACKEND="keyfile", QT_IM_MODULE="ibus")
        # Its own process group: the daemon starts the engine as its child, and both are ended
        # together by the group's id (the daemon's pid).
        self.ibus = self.start("ibus", ["ibus-daemon", "--panel=disable", "--emoji-extension=disable",
                                        "--config=/usr/libexec/ibus-memconf", "--verbose"], start_new_session=True)
        wait_for("the hangul engine", lambda: subprocess.run(["ibus", "engine", "hangul"], env=self.env,
                                                             capture_output=True, timeout=30).returncode == 0, 60)

    def down(self):
        if self.ibus and self.ibus.returncode is None:
            # The daemon ends its engine and config processes itself; whatever of its group is
            # left then is ended by the group's id, which stays the daemon's while the daemon
            # is not yet reaped.
            subprocess.run(["ibus", "exit"], env=self.env, capture_output=True, timeout=30)
            try:
                wait_for("the ibus daemon to end", lambda: os.waitid(os.P_PID, self.ibus.pid,
                                                                     os.WEXITED | os.WNOHANG | os.WNOWAIT), 10)
            except Timeout:  # still running: the signal to its group below ends it
                pass
            os.killpg(self.ibus.pid, signal.SIGTERM)
            self.ibus.wait(10)
        super().down()


class Typing:
    def __init__(self, rig, desk):
        self.rig = rig
        self.desk = desk
        self.tables = Tables(rig.work, rig.day)
        self.main = None

    def hangul(self, word):
        """Types a Korean word as its keys, one at a time, as a Korean keyboard sends them."""
        for k in HANGUL_KEYS[word]:
            self.desk.key(k)

    # --- the plain text field ---------------------------------------------------------------
    def text_field(self):
        probe = subprocess.Popen([str(self.rig.probe_program)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 stdin=subprocess.DEVNULL, env=self.rig.env)
        self.rig.procs.append(("probe", probe))
        try:
            window = self.desk.window("^text field probe$")
            self.desk.focus(window)
            self.hangul("한글")
            self.desk.key("Return")
            wait_for("the text field's line", lambda: select.select([probe.stdout], [], [], 0)[0], 30)
            expect("the plain text field", probe.stdout.readline().decode().rstrip("\n"), "한글")
        finally:
            probe.terminate()
            probe.wait(10)

    # --- the master form --------------------------------------------------------------------
    def customer_form(self):
        self.rig.run_program()
        self.main = self.desk.window(f"^{MAIN}$", 90)
        self.desk.focus(self.main)
        customers = self.customers()
        self.desk.key("Insert")  # a new order, the customer form opened to pick
        form = self.desk.window(CUSTOMERS)
        self.desk.focus(form)
        # Ins: maintain mode and a blank row, the name cell current; the name typed at once.
        self.desk.key("Insert")
        blank = wait_for("the blank row", lambda: self.customers() if len(self.customers()) == len(customers) + 1 else None)
        self.hangul("한울건설")
        self.desk.key("Return")
        now = wait_for("the name to be stored", lambda: self.customers() if self.customers() != blank else None, 20)
        expect("the customers", now, customers | {"": "한울건설"})
        # Its code, then picked for the order.
        self.desk.key("Left", "Return")
        wait_for("the new customer's code", lambda: "" not in self.customers())
        self.desk.key("F2", "Return")
        self.desk.gone(CUSTOMERS)
        wait_for("order 2 to get the new customer", lambda: (self.tables.order(2) or {}).get("SAHO") == "한울건설")

    def customers(self):
        return {r["GCODE"].strip(): r["GERAE"] for r in self.tables.read("MADBF/GER.DBF")}

    # --- the schedule grid ------------------------------------------------------------------
    def to_schedule(self, code, column=0):
        rows = [int(o["CODE"]) for o in self.tables.orders()]
        self.desk.focus(self.main)
        self.desk.xdotool("mousemove", "--window", str(self.main), "19", "427", "click", "1")
        self.desk.key("ctrl+Home", *["Down"] * rows.index(code), *["Right"] * column)

    def schedule(self):
        for code, volume in ((1, "12"), (2, "18")):
            self.to_schedule(code, COL_ORDERED)
            self.desk.type(volume)
            self.desk.key("Return")
            wait_for(f"order {code}'s volume", lambda: (self.tables.order(code) or {}).get("YE") == float(volume))
        for code, word in ((1, "서울건설"), (2, "푸른건설")):
            remarks = self.remarks()
            self.to_schedule(code, COL_REMARK)
            self.hangul(word)
            self.desk.key("Return")
            now = wait_for(f"order {code}'s remark", lambda: self.remarks() if self.remarks() != remarks else None, 20)
            expect("the orders' remarks", now, remarks | {code: word})

    def remarks(self):
        return {int(o["CODE"]): o["REMK"] for o in self.tables.orders()}

    def site_form(self):
        """Enter on the site of an order without one opens the site form to pick; Ins there, and
        the new site's name typed at once."""
        sites = self.sites()
        self.to_schedule(2, COL_SITE)
        self.desk.key("Return")
        form = self.desk.window(SITES)
        self.desk.focus(form)
        self.desk.key("Insert")
        blank = wait_for("the blank site", lambda: self.sites() if len(self.sites()) == len(sites) + 1 else None)
        self.hangul("시민공원")
        self.desk.key("Return")
        now = wait_for("the site's name to be stored", lambda: self.sites() if self.sites() != blank else None, 20)
        expect("the sites", now, sites | {"": "시민공원"})
        self.desk.key("Left", "Return")  # its code
        wait_for("the new site's code", lambda: "" not in self.sites())
        self.desk.key("F2", "Return")
        self.desk.gone(SITES)
        wait_for("order 2 to get the new site", lambda: self.tables.order(2)["HYUN"] == "시민공원")

    def sites(self):
        return {r["HCODE"].strip(): r["HYUNJANG"] for r in self.tables.read("MADBF/HYUN.DBF")}

    # --- the loading queue ------------------------------------------------------------------
    def queue(self):
        """Row 1 holds the order of 한울건설, row 2 order 1; on row 2's customer cell the operator
        types 한 and goes on to the truck cell: the truck lands in row 2."""
        for code in (2, 1):
            self.to_schedule(code)
            self.desk.key("Return")
            wait_for(f"order {code} in the queue", lambda: code in [int(r["CODE"]) for r in self.tables.waiting(1)])
        expect("the queue", [int(r["CODE"]) for r in self.tables.waiting(1)], [2, 1])
        # The focus is on row 2's volume.
        self.desk.key(*["Left"] * (QUEUE_VOLUME - QUEUE_CUSTOMER))
        self.hangul("한")
        self.desk.key(*["Right"] * (QUEUE_TRUCK - QUEUE_CUSTOMER))
        self.desk.type("1021")
        self.desk.key("Tab")
        wait_for("a truck in the queue", lambda: any(r["CNO"].strip() for r in self.tables.waiting(1)))
        expect("the trucks of rows 1 and 2", [r["CNO"].strip() for r in self.tables.queue(1)[:2]], ["", "1021"])

    # --- the ticket list --------------------------------------------------------------------
    def click(self, window, at):
        self.desk.focus(window)
        self.desk.xdotool("mousemove", "--window", str(window), str(at[0]), str(at[1]), "click", "1")

    def issue(self, row, count):
        """Confirms a row of plant 1's queue and answers Yes to printing its ticket."""
        self.to_queue_row(row, QUEUE_CONFIRM)
        self.desk.key("1")
        question = self.desk.window("^아니오 예$")
        self.desk.focus(question)
        self.desk.key("Return")
        wait_for(f"ticket {count}", lambda: len(self.tables.tickets()) == count)

    def ticket_list(self):
        """Two tickets, the list on the second; Korean typed into the list, then Del: the question
        is for the second ticket, and only that one is deleted."""
        self.click(self.main, PANEL_UNLINKED)
        self.click(self.main, PRINT_OFF)
        self.issue(2, 1)
        self.to_queue_row(1, QUEUE_TRUCK)
        self.desk.type("1022")
        self.desk.key("Tab")
        wait_for("row 1's truck", lambda: self.tables.queue(1)[0]["CNO"].strip() == "1022")
        self.issue(1, 2)
        self.click(self.main, TICKET_MANAGEMENT)
        screen = self.desk.window(f"^{TICKETS}$")
        self.desk.focus(screen)
        self.desk.key("ctrl+Home", "Down")
        self.hangul("한")
        self.desk.key("Delete")
        question = self.desk.window("^아니오 예$")
        self.desk.focus(question)
        self.desk.key("Return")
        wait_for("a ticket deleted", lambda: any(int(t["CHEK"] or 0) == 1 for t in self.tables.tickets()))
        expect("the tickets' marks", [int(t["CHEK"] or 0) for t in sorted(self.tables.tickets(), key=lambda t: t["CONO"])],
               [0, 1])

    def to_queue_row(self, row, column):
        """The focus into plant 1's queue, on a row and column, by a click on the row's number."""
        self.click(self.main, (QUEUE_ROW_X, QUEUE_ROW_Y[row - 1]))
        self.desk.key("Home", *["Right"] * column)

    def steps(self):
        return [self.text_field, self.customer_form, self.site_form, self.schedule, self.queue, self.ticket_list]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", type=Path, required=True)
    parser.add_argument("--probe", type=Path, required=True)
    parser.add_argument("--run", type=Path, required=True)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()

    rig = ImeRig(args.bin.resolve(), args.probe.resolve(), args.run.resolve())
    started = time.monotonic()
    failed = None
    try:
        rig.up()
        typing = Typing(rig, Desk(rig.env))
        for step in typing.steps():
            print(f"[{time.monotonic() - started:6.1f} s] {step.__name__}", flush=True)
            step()
    except Exception as e:  # reported with the logs below
        failed = e
        if "DISPLAY" in rig.env:
            subprocess.run(["import", "-window", "root", str(rig.dir / "failed.png")], env=rig.env)
    finally:
        if args.keep:
            print("kept:", " ".join(f"{n}={p.pid}" for n, p in rig.procs), "display", rig.env.get("DISPLAY"))
        else:
            rig.down()
    if failed:
        print(f"FAILED: {type(failed).__name__}: {failed}")
        for name in ("mixyard", "ibus"):
            print(f"--- {name} ---\n{rig.log(name)[-3000:]}")
        return 1
    print(f"done in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
