"""A plant day driven through the program's windows by the keyboard, step by step. Each step
waits on what the program leaves behind (its windows, its tables, the printer's spool) before
the next one starts."""

from pathlib import Path

from checks import Checks
from rig import wait_for
from tables import Tables

MAIN = "레미콘 출하관리 시스템"
CUSTOMERS, SITES, AGGREGATES, CEMENTS, MIXES = "거래처관리", "현장관리", "골재관리", "시멘트관리", "배합관리"

# Schedule grid columns, counted from "No" (0) with the code columns hidden.
COL_CUSTOMER, COL_SITE, COL_AGGREGATE, COL_CEMENT, COL_MIXCODE, COL_MIX, COL_ORDERED = 1, 2, 3, 4, 5, 6, 7

# The ten orders: row in the customer, site, aggregate, cement and mix forms, and the volume.
ORDERS = [
    (0, 0, 0, 0, 2, 30), (1, 1, 0, 1, 0, 18), (2, 2, 1, 0, 1, 24), (3, 3, 2, 2, 3, 12), (4, 0, 0, 0, 4, 12),
    (5, 1, 1, 1, 2, 6), (0, 2, 2, 0, 1, 18), (1, 3, 0, 2, 0, 12), (2, 0, 1, 1, 3, 6), (3, 1, 0, 0, 2, 24),
]
TRUCKS = ["1021", "1022", "1035", "2040", "2041", "3107"]


class Day:
    def __init__(self, rig, desk):
        self.rig = rig
        self.desk = desk
        self.tables = Tables(rig.work)
        self.main = None

    # --- small moves ----------------------------------------------------------------------
    def pick(self, form, row):
        """In a master-data form opened to pick: go to the row and take it with Enter."""
        window = self.desk.window(form)
        self.desk.focus(window)
        self.desk.key("ctrl+Home", *["Down"] * row, "Return")
        self.desk.gone(form)
        self.desk.focus(self.main)

    def to_schedule(self, code, column=0):
        """Put the schedule grid's cursor on the order numbered code, in the given column."""
        rows = [int(o["CODE"]) for o in self.tables.orders()]
        self.desk.focus(self.main)
        self.desk.key("ctrl+Home", *["Down"] * rows.index(code), *["Right"] * column)

    # --- the steps ------------------------------------------------------------------------
    def open(self):
        self.rig.run_program()
        self.main = self.desk.window(f"^{MAIN}$", 90)
        self.desk.focus(self.main)
        self.desk.shot("01-shipping-screen")

    def enter_orders(self):
        for n, (customer, site, aggregate, cement, mix, volume) in enumerate(ORDERS):
            code = n + 2  # the new day's file starts with the empty order 1
            self.to_schedule(max(int(o["CODE"]) for o in self.tables.orders()))
            self.desk.key("Insert")
            if n == 0:
                self.desk.window(CUSTOMERS)
                self.desk.shot("02-customer-pick")
            self.pick(CUSTOMERS, customer)
            wait_for(f"order {code} to get its customer", lambda: (self.tables.order(code) or {}).get("SAHO"))
            for column, form, row in ((COL_SITE, SITES, site), (COL_AGGREGATE, AGGREGATES, aggregate),
                                      (COL_CEMENT, CEMENTS, cement), (COL_MIXCODE, MIXES, mix)):
                self.to_schedule(code, column)
                self.desk.key("Return")
                self.pick(form, row)
            self.to_schedule(code, COL_ORDERED)
            self.desk.type(str(volume))
            self.desk.key("Return")
            wait_for(f"order {code} to be complete", lambda: self.complete(code, volume))
        self.desk.shot("03-schedule")

    def complete(self, code, volume):
        o = self.tables.order(code)
        return o and all(str(o[f]).strip() for f in ("SAHO", "HYUN", "GOL", "SIMEN", "BCODE")) and o["YE"] == volume

    def to_grid(self):
        """The schedule grid takes the keyboard by a click on its first row's number: after a
        confirm the focus rests on the plant's input button, and no key leads back."""
        self.desk.focus(self.main)
        self.desk.xdotool("mousemove", "--window", str(self.main), "19", "427", "click", "1")

    def load(self, plant, code, truck, digit=None):
        """One load of an order into a plant's queue, its truck typed and the row confirmed."""
        # A panel letter redraws the schedule on its current order, which would move the cursor
        # under the arrow keys: the next load is typed while both panels are idle.
        wait_for("both panels idle", lambda: not self.tables.waiting(1) and not self.tables.waiting(2), 120)
        before = 0
        rows = [int(o["CODE"]) for o in self.tables.orders()]
        self.to_grid()
        self.desk.key("ctrl+Home", *["Down"] * rows.index(code), "F11" if plant == 1 else "F12", "Return")
        wait_for(f"order {code} in plant {plant}'s queue",
                 lambda: [int(r["CODE"]) for r in self.tables.waiting(plant)] == [code])
        self.desk.key("Right", "Right")
        self.desk.type(truck)
        self.desk.key("Tab", "Right", "Right", str(digit or plant))

    def ship(self):
        """Loads of six cubic metres on both plants until 22 tickets are out, orders in turn."""
        left = {int(o["CODE"]): o["YE"] for o in self.tables.orders() if o["YE"]}
        planned = 0
        plant = 1
        while planned < 22:
            for code in sorted(left):
                if left[code] >= 6 and planned < 22:
                    self.load(plant, code, TRUCKS[planned % len(TRUCKS)])
                    left[code] -= 6
                    planned += 1
                    if planned == 2:
                        self.desk.shot("04-queues")
                    plant = 3 - plant
        wait_for("22 tickets", lambda: len(self.tables.tickets()) >= 22, 300)
        wait_for("both queues to empty", lambda: not self.tables.waiting(1) and not self.tables.waiting(2), 120)
        self.desk.shot("05-after-loads")

    # The correction of a ticket to another site on the free issue screen (F4 in the ticket
    # functions) goes here, after the plant move, once that screen is in the program.

    def exit(self):
        self.desk.focus(self.main)
        self.desk.key("Escape")
        question = self.desk.window("^종료 확인$")
        self.desk.shot("09-exit-question")
        self.desk.focus(question)
        self.desk.key("Return")  # Yes
        code = self.rig.program_ended()
        if code != 0:
            raise RuntimeError(f"the program ended with {code}")
        if (self.rig.work / "CHUL.$$$").exists():
            raise RuntimeError("CHUL.$$$ is left after a normal end")

    def check(self):
        wait_for("every ticket's print job to be spooled",
                 lambda: len(list((self.rig.cups / "spool").glob("d*-001"))) >= len(self.tables.tickets()), 120)
        checks = Checks(self.rig)
        n = checks.run()
        print(f"{n} tickets checked: {checks.summary}")

    def steps(self):
        return [self.open, self.enter_orders, self.ship, self.exit, self.check]
