"""A plant day driven through the program's windows by the keyboard, step by step. Each step
waits on what the program leaves behind (its windows, its tables, the printer's spool) before
the next one starts."""

import json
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

# Buttons of the shipping screen and of the daily report screen, by where they sit in the window
# (the buttons are no windows of their own, so a click is the way to them).
TICKET_MANAGEMENT, DAILY_REPORT = (49, 380), (237, 380)
REPORT_KINDS = [(58, 23), (158, 23), (259, 23), (359, 23), (459, 23), (560, 23)]  # 거래처별 .. 예정현황
REPORT_PRINT, REPORT_APPROVAL, REPORT_EXIT = (660, 23), (861, 23), (961, 23)
REPORT_PLANT = (137, 746)  # 공장 정보, below the list
EDITOR_CLOSE = (888, 738)
APPROVAL_DONE = (52, 218)
FREE_ISSUE_PRINT = (580, 419)

# The first two loads carry a return trip (1.50 m3 back in the drum) and a mortar addition
# (0.50 m3 of ratio 5); tickets 5 and 8 are deleted and ticket 8 restored, ticket 10 moves to the
# other plant, ticket 12 is corrected to another site, and ticket 15's load goes on a return trip
# to another order through the other plant.
RETURNED, MORTAR, MORTAR_RATIO = "1.50", "0.50", "5"
DELETED, RESTORED, MOVED, CORRECTED, RETURN_ISSUED = 5, 8, 10, 12, 15


class Day:
    def __init__(self, rig, desk):
        self.rig = rig
        self.desk = desk
        self.tables = Tables(rig.work, rig.day)
        self.main = None
        self.loaded = []  # (order, plant, kind) of each load, in the order the tickets come
        self.corrected_site = None
        self.return_target = self.return_digit = None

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
    def reload(self):
        """The day starts with a reload from the transfer folders, as after a day prepared at
        another station."""
        self.rig.transfer_copies(self.tables.day)
        self.rig.reload()
        wait_for("today's schedule from the transfer copy", lambda: [int(o["CODE"]) for o in self.tables.orders()] == [1])

    def open(self):
        self.rig.run_program()
        self.main = self.desk.window(f"^{MAIN}$", 90)
        self.desk.focus(self.main)
        self.desk.shot("01-shipping-screen")

    def office_desk(self):
        """The office desk opens the same day beside the plant desk: no ports, no error box;
        it ends again through its exit question."""
        office = self.rig.run_office_desk()
        window = wait_for("the office desk's window",
                          lambda: [w for w in self.desk.windows(f"^{MAIN}$") if w != self.main], 90)[0]
        self.desk.xdotool("windowmove", "--sync", str(window), "256", "200")
        self.desk.focus(window)
        self.desk.shot("16-two-desks")
        if self.desk.windows("^에러 발생$"):
            raise RuntimeError("the office desk showed an error box")
        self.desk.key("Escape")
        question = self.desk.window("^종료 확인$")
        self.desk.focus(question)
        self.desk.key("Return")  # Yes
        wait_for("the office desk to end", lambda: office.poll() is not None, 60)
        if office.returncode != 0:
            raise RuntimeError(f"the office desk ended with {office.returncode}")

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

    def click(self, window, at):
        self.desk.focus(window)
        self.desk.xdotool("mousemove", "--window", str(window), str(at[0]), str(at[1]), "click", "1")

    def jobs(self):
        return len(list((self.rig.cups / "spool").glob("d*-001")))

    def load(self, plant, code, truck, digit=None, kind=None):
        """One load of an order into a plant's queue, its truck typed and the row confirmed;
        kind "return" or "mortar" makes it a return trip or a mortar addition first."""
        # A panel letter redraws the schedule on its current order, which would move the cursor
        # under the arrow keys: the next load is typed while both panels are idle.
        wait_for("both panels idle", lambda: not self.tables.waiting(1) and not self.tables.waiting(2), 120)
        before = 0
        rows = [int(o["CODE"]) for o in self.tables.orders()]
        self.to_grid()
        self.desk.key("ctrl+Home", *["Down"] * rows.index(code), "F11" if plant == 1 else "F12", "Return")
        wait_for(f"order {code} in plant {plant}'s queue",
                 lambda: [int(r["CODE"]) for r in self.tables.waiting(plant)] == [code])
        if kind:
            self.special(plant, kind)
            self.desk.key(*["Right"] * 7)  # from "No" to the truck column
        else:
            self.desk.key("Right", "Right")  # from "m3"
        self.desk.type(truck)
        self.desk.key("Tab", "Right", "Right", str(digit or plant))

    def special(self, plant, kind):
        """F3 or F4 in the row's number column opens the return-trip or the mortar box; its
        confirm hands the number cell to the second editor, which Enter leaves on the order."""
        self.desk.key("Home", "Right", "F3" if kind == "return" else "F4")
        if kind == "return":
            self.desk.key("ctrl+a")
            self.desk.type(RETURNED)
            self.desk.key("Tab", "space")
            wait_for("the returned volume in the queue row",
                     lambda: self.tables.waiting(plant)[0]["MOLLUBE"] == float(RETURNED))
            self.desk.shot("05-return-trip")
        else:
            self.desk.key("ctrl+a")
            self.desk.type(MORTAR)
            self.desk.key("Tab", "ctrl+a")
            self.desk.type(MORTAR_RATIO)
            self.desk.key("Tab")  # leaving the ratio finds the "1:5" design
            self.desk.key("Tab", "Tab")
            self.desk.shot("06-mortar-box")
            self.desk.key("space")
            wait_for("the mortar ratio in the queue row", lambda: self.tables.waiting(plant)[0]["MOLTAL"] == MORTAR_RATIO)
        self.desk.key("Return")

    def ship(self):
        """Loads of six cubic metres on both plants until 22 tickets are out, orders in turn."""
        left = {int(o["CODE"]): o["YE"] for o in self.tables.orders() if o["YE"]}
        planned = 0
        plant = 1
        while planned < 22:
            for code in sorted(left):
                if left[code] >= 6 and planned < 22:
                    kind = {0: "return", 1: "mortar"}.get(planned)
                    self.load(plant, code, TRUCKS[planned % len(TRUCKS)], kind=kind)
                    self.loaded.append((code, plant, kind))
                    left[code] -= 6
                    planned += 1
                    if planned == 3:
                        self.desk.shot("04-queues")
                    plant = 3 - plant
        wait_for("22 tickets", lambda: len(self.tables.tickets()) >= 22, 300)
        wait_for("both queues to empty", lambda: not self.tables.waiting(1) and not self.tables.waiting(2), 120)
        self.desk.shot("07-after-loads")

    # --- ticket management ----------------------------------------------------------------
    def ticket_function(self, screen, number, key):
        """The key of a ticket function on the ticket numbered number, answered Yes."""
        self.desk.focus(screen)
        self.desk.key("ctrl+Home", *["Down"] * (number - 1), key)
        question = self.desk.window("^아니오 예$")
        self.desk.focus(question)
        self.desk.key("Return")
        self.desk.gone("^아니오 예$")

    def ticket(self, number):
        return next(t for t in self.tables.tickets() if int(t["CONO"]) == number)

    def manage_tickets(self):
        self.click(self.main, TICKET_MANAGEMENT)
        screen = self.desk.window("^송장관리$")
        self.desk.shot("08-ticket-management")
        self.ticket_function(screen, DELETED, "Delete")
        wait_for(f"ticket {DELETED} deleted", lambda: self.ticket(DELETED)["CHEK"] == 1)
        self.ticket_function(screen, RESTORED, "Delete")
        wait_for(f"ticket {RESTORED} deleted", lambda: self.ticket(RESTORED)["CHEK"] == 1)
        self.ticket_function(screen, RESTORED, "Insert")
        wait_for(f"ticket {RESTORED} restored", lambda: self.ticket(RESTORED)["CHEK"] == 0)
        plant = self.ticket(MOVED)["BNO"]
        self.ticket_function(screen, MOVED, "F5")
        wait_for(f"ticket {MOVED} moved", lambda: self.ticket(MOVED)["BNO"] != plant)
        self.correct(screen)
        self.return_issue(screen)

    def return_issue(self, screen):
        """F2 closes the ticket screen and opens the return-trip issue box on the shipping
        screen: the target order, the time ("-": the clock) and the plant digit, each taken
        with Enter; Enter on the digit issues the new ticket."""
        source = self.ticket(RETURN_ISSUED)
        self.return_target = next(int(o["CODE"]) for o in self.tables.orders() if int(o["CODE"]) != int(source["CODE"])
                                  and (o["YE"] or 0) - (o["CH"] or 0) >= 6)
        self.return_digit = "2" if int(source["BNO"]) % 2 == 1 else "1"
        tickets, jobs = len(self.tables.tickets()), self.jobs()
        self.ticket_function(screen, RETURN_ISSUED, "F2")
        self.desk.gone("^송장관리$")
        self.desk.focus(self.main)
        self.desk.key("ctrl+a")
        self.desk.type(str(self.return_target))
        self.desk.key("Return", "Return", "ctrl+a")
        self.desk.type(self.return_digit)
        self.desk.shot("10-return-issue")
        self.desk.key("Return")
        wait_for(f"ticket {RETURN_ISSUED} marked returned", lambda: self.ticket(RETURN_ISSUED)["CHEK"] == 5)
        wait_for("the return trip's new ticket", lambda: len(self.tables.tickets()) == tickets + 1)
        wait_for("the new ticket's print job", lambda: self.jobs() > jobs, 120)

    def correct(self, screen):
        """F4: the ticket on the free issue screen in correction mode, given another site and
        printed again."""
        site = self.ticket(CORRECTED)["HCODE"]
        self.corrected_site = "0003" if site != "0003" else "0004"
        jobs = self.jobs()
        self.ticket_function(screen, CORRECTED, "F4")
        free = wait_for("the free issue screen", lambda: [w for w in self.desk.windows("^송장관리$") if w != screen], 60)[0]
        self.desk.focus(free)
        self.desk.key("Tab", "Tab", "Tab", "ctrl+a")  # from the date over the ticket number and customer
        self.desk.type(self.corrected_site)
        self.desk.key("Tab")
        wait_for("the new site in the print buffer",
                 lambda: self.tables.read("SODBF/SONG3_PRT.DBF")[0]["HCODE"] == self.corrected_site)
        self.desk.shot("09-correction")
        self.click(free, FREE_ISSUE_PRINT)
        question = self.desk.window("^종료 확인$")
        self.desk.focus(question)
        self.desk.key("Return")
        wait_for("the free issue screen to close", lambda: len(self.desk.windows("^송장관리$")) == 1)
        wait_for(f"ticket {CORRECTED} on site {self.corrected_site}",
                 lambda: self.ticket(CORRECTED)["HCODE"] == self.corrected_site)
        wait_for("the corrected ticket's print job", lambda: self.jobs() > jobs, 120)

    # --- daily reports --------------------------------------------------------------------
    def reports(self):
        self.click(self.main, DAILY_REPORT)
        screen = self.desk.window("^일보인쇄$")
        self.click(screen, REPORT_KINDS[0])
        self.click(screen, REPORT_APPROVAL)
        dialog = self.desk.window(r"^결재 - 거래처별 출하일보 \(ger_SONG\)$")
        self.desk.focus(dialog)
        # A fourth box: its title in box 4, then the count; what is typed is stored at once.
        self.desk.key("Tab", "Tab", "Tab")
        self.desk.type("사  장")
        self.desk.key("Tab", "Tab", "ctrl+a")
        self.desk.type("4")
        self.desk.key("Tab")
        wait_for("four approval boxes stored", lambda: self.approval_boxes() == 4)
        self.desk.shot("11-approval-boxes")
        self.click(dialog, APPROVAL_DONE)
        self.desk.gone(r"^결재 - ")
        for n, kind in enumerate(REPORT_KINDS):
            jobs = self.jobs()
            self.click(screen, kind)
            self.click(screen, REPORT_PRINT)
            wait_for(f"report kind {n + 1} spooled", lambda: self.jobs() > jobs, 120)
            if n == 3:
                self.desk.shot("12-vehicle-report")
        self.plant_identity(screen)
        self.layout_editor(screen)
        self.click(screen, REPORT_EXIT)
        question = self.desk.window("^일보 인쇄$")
        self.desk.focus(question)
        self.desk.key("Return")
        self.desk.gone("^일보인쇄$")

    def plant_identity(self, screen):
        """The plant's own name, address, telephone and business number, kept in PLANT.JSON."""
        self.click(screen, REPORT_PLANT)
        dialog = self.desk.window("^공장 정보$")
        self.desk.focus(dialog)
        for n, text in enumerate(["한빛레미콘(주) 제1공장", "경기도 화성시 장안면 석포리 123", "031-356-1234",
                                  "124-81-12345"]):
            if n:
                self.desk.key("Tab")
            self.desk.type(text)
        self.desk.shot("14-plant-identity")
        self.desk.key("Return")  # 저장
        self.desk.gone("^공장 정보$")
        plant = self.rig.work / "PLANT.JSON"
        wait_for("the plant's identity stored", lambda: plant.exists() and "제1공장" in plant.read_text("utf-8"))

    def layout_editor(self, screen):
        """A right click on 인쇄 opens the layout of the kind on screen in the editor."""
        self.desk.focus(screen)
        self.desk.xdotool("mousemove", "--window", str(screen), str(REPORT_PRINT[0]), str(REPORT_PRINT[1]),
                          "click", "3")
        editor = self.desk.window("^인쇄 양식 편집")
        self.desk.shot("15-layout-editor")
        self.click(editor, EDITOR_CLOSE)
        self.desk.gone("^인쇄 양식 편집")

    def approval_boxes(self):
        for r in self.tables.read("TDBF/SEO.DBF"):
            if r["SEO"].strip() == "ger_SONG":
                return int(r["NO1"] or 0)
        return 0

    def exit(self):
        self.desk.focus(self.main)
        self.desk.key("Escape")
        question = self.desk.window("^종료 확인$")
        self.desk.shot("13-exit-question")
        self.desk.focus(question)
        self.desk.key("Return")  # Yes
        code = self.rig.program_ended()
        if code != 0:
            raise RuntimeError(f"the program ended with {code}")
        if (self.rig.work / "CHUL.$$$").exists():
            raise RuntimeError("CHUL.$$$ is left after a normal end")

    def check(self):
        # Every ticket, the corrected ticket once more, and the six reports.
        wait_for("every print job to be spooled", lambda: self.jobs() >= len(self.tables.tickets()) + 1 + 6, 120)
        # Kept beside the folder, so that the checks can be run again on a day left behind.
        (self.rig.dir / "expected.json").write_text(json.dumps(self.expected(), ensure_ascii=False))
        checks = Checks(self.rig, self.expected())
        n = checks.run()
        print(f"{n} tickets checked: {checks.summary}")

    def expected(self):
        """What the day did, for the checks: the special loads by ticket number, the ticket
        functions, the corrected ticket's new site."""
        return dict(loaded=self.loaded, deleted=DELETED, restored=RESTORED, moved=MOVED, corrected=CORRECTED,
                    corrected_site=self.corrected_site, return_issued=RETURN_ISSUED,
                    return_target=self.return_target, return_digit=self.return_digit, returned=float(RETURNED), mortar=float(MORTAR),
                    mortar_ratio=MORTAR_RATIO)

    def steps(self):
        return [self.reload, self.open, self.office_desk, self.enter_orders, self.ship, self.manage_tickets,
                self.reports, self.exit, self.check]
