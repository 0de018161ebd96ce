"""What the day left behind, checked from outside the program after it ended: the printer's
pages against the ticket file, the ticket numbers, every order's booking, the totals, the
folder check and two independent dBASE readers."""

import re
import subprocess
from pathlib import Path

from tables import Tables


class CheckFailed(Exception):
    pass


def shipped(ticket):
    return int(ticket["CHEK"] or 0) not in (1, 5)


def plant_of(ticket):
    bno = str(ticket["BNO"] or "").strip()
    return 1 if bno.isdigit() and int(bno) % 2 == 1 else 2


def squeezed(text):
    # The blanks of the printed pages come back from pdftotext as U+0001 (the space glyph of the
    # embedded font subset carries no text mapping); blanks do not matter to these checks.
    return "".join(str(text).replace("\x01", " ").split())


# The titles of the six daily reports, as their pages print them (blanks squeezed).
REPORT_TITLES = ["거래처별출하일보", "인수증별출하일보", "규격별출하일보", "차량별출하일보", "거래처별상세출하일보",
                 "예정별출하일보"]


class Checks:
    def __init__(self, rig, expected):
        self.rig = rig
        self.expected = expected
        self.tables = Tables(rig.work, rig.day)
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def run(self):
        tickets = self.tables.tickets()
        self.numbers(tickets)
        self.pages(tickets)
        self.reports(tickets)
        self.special_loads(tickets)
        self.ticket_functions(tickets)
        self.bookings(tickets)
        self.totals(tickets)
        self.folder_check()
        self.readers()
        if self.failures:
            raise CheckFailed("\n".join(self.failures))
        return len(tickets)

    def numbers(self, tickets):
        numbers = sorted(int(t["CONO"]) for t in tickets)
        self.expect(numbers == list(range(1, len(tickets) + 1)), f"ticket numbers are not 1..n: {numbers}")

    def jobs(self):
        spool = self.rig.cups / "spool"
        return sorted(spool.glob("d*-001"))

    def texts(self):
        """The text of every spooled job, in the order they were printed."""
        return [subprocess.run(["pdftotext", "-layout", str(job), "-"], capture_output=True, text=True).stdout
                for job in self.jobs()]

    def pages(self, tickets):
        """Each ticket job is one page naming its number; the last job of a number shows the
        ticket as the file holds it now (a corrected ticket is printed again): truck, customer,
        site and volume. Only the corrected ticket is printed twice."""
        printed = {}
        for k, text in enumerate(self.texts(), start=1):
            flat = squeezed(text)
            if any(title in flat for title in REPORT_TITLES):
                continue
            pages = [p for p in text.split("\f") if p.strip()]
            self.expect(len(pages) == 1, f"job {k}: {len(pages)} pages")
            number = re.search(r"No\.(\d+)일자", flat)
            if not number:
                self.expect(False, f"job {k} is neither a ticket nor a report")
                continue
            printed.setdefault(int(number.group(1)), []).append(flat)
        by_number = {int(t["CONO"]): t for t in tickets}
        self.expect(sorted(printed) == sorted(by_number), f"printed tickets {sorted(printed)}, file {sorted(by_number)}")
        twice = sorted(n for n, jobs in printed.items() if len(jobs) != 1)
        self.expect(twice == [self.expected["corrected"]], f"tickets printed other than once: {twice}")
        for n, jobs in printed.items():
            t = by_number.get(n)
            if t is None:
                continue
            volume = f"{t['LUBE']:.2f}m3"
            for what, value in (("truck", t["CNO"]), ("customer", t["SAHO"]), ("site", t["HYUN"]), ("volume", volume)):
                self.expect(squeezed(value) in jobs[-1], f"ticket {n}'s last page lacks its {what} {value!r}")

    def reports(self, tickets):
        """One page set per report kind, in the order printed; the customer report's total is
        the shipped volume (the deleted ticket left out) and it prints the fourth approval box."""
        reports = [squeezed(t) for t in self.texts() if any(title in squeezed(t) for title in REPORT_TITLES)]
        found = [next(title for title in REPORT_TITLES if title in r) for r in reports]
        self.expect(found == REPORT_TITLES, f"reports printed: {found}")
        if not reports:
            return
        shipped_total = sum(t["LUBE"] for t in tickets if shipped(t))
        self.expect(f"총합계:{shipped_total:,.2f}m3" in reports[0],
                    f"the customer report lacks the total {shipped_total:.2f} m3")
        for title in ("담당", "대리", "실장", "사장"):
            self.expect(title in reports[0], f"the customer report lacks the approval box {title}")

    def special_loads(self, tickets):
        """The return trip's ticket holds the whole truck with the returned volume apart; the
        mortar addition's one ticket holds concrete and mortar, with the mortar's ratio and mix."""
        e = self.expected
        by_number = {int(t["CONO"]): t for t in tickets}
        for number, (code, _, kind) in enumerate(e["loaded"], start=1):
            t = by_number.get(number)
            if kind is None or t is None:
                continue
            self.expect(int(t["CODE"]) == code and t["LUBE"] == 6.0, f"{kind} ticket {number}: order {t['CODE']}, "
                        f"{t['LUBE']} m3, loaded on order {code} as 6 m3")
            if kind == "return":
                self.expect(t["MOLLUBE"] == e["returned"] and not str(t["MOLTAL"]).strip(),
                            f"return ticket {number}: MOLLUBE {t['MOLLUBE']}, MOLTAL {t['MOLTAL']!r}")
            else:
                self.expect(t["MOLLUBE"] == e["mortar"] and t["MOLTAL"] == e["mortar_ratio"]
                            and str(t["M_BCODE"]).strip() and str(t["M_BHAP"]).strip(),
                            f"mortar ticket {number}: MOLLUBE {t['MOLLUBE']}, MOLTAL {t['MOLTAL']!r}, "
                            f"M_BCODE {t['M_BCODE']!r}, M_BHAP {t['M_BHAP']!r}")
        mortar_rows = sum(1 for _, _, kind in e["loaded"] if kind == "mortar")
        self.expect(len(tickets) == len(e["loaded"]) + 1, f"{len(tickets)} tickets for {len(e['loaded'])} loads "
                    f"and one return-trip issue (the {mortar_rows} mortar row(s) issue none)")

    def ticket_functions(self, tickets):
        e = self.expected
        by_number = {int(t["CONO"]): t for t in tickets}
        plants = {n: plant for n, (_, plant, _) in enumerate(e["loaded"], start=1)}
        deleted, restored, moved, corrected = (by_number.get(e[k]) for k in ("deleted", "restored", "moved", "corrected"))
        self.expect(deleted and deleted["CHEK"] == 1 and deleted["CHEK_CONT"] == "삭제", f"deleted ticket: {deleted}")
        self.expect(restored and int(restored["CHEK"] or 0) == 0 and not restored["CHEK_CONT"].strip(),
                    f"restored ticket: {restored}")
        self.expect(moved and moved["CHEK"] == 4 and plant_of(moved) == 3 - plants.get(e["moved"], 0),
                    f"moved ticket loaded on plant {plants.get(e['moved'])}: {moved}")
        source, issued = by_number.get(e["return_issued"]), by_number.get(len(e["loaded"]) + 1)
        self.expect(source and source["CHEK"] == 5 and source["CHEK_CONT"] == "회차", f"returned ticket: {source}")
        self.expect(source and issued and int(issued["CODE"]) == e["return_target"] and issued["LUBE"] == source["LUBE"]
                    and issued["CNO"] == source["CNO"] and issued["BNO"] == e["return_digit"],
                    f"return trip of {source} to order {e['return_target']} by digit {e['return_digit']}: {issued}")
        orders = {int(o["CODE"]): o for o in self.tables.orders()}
        target = orders.get(int(corrected["CODE"])) if corrected else None
        self.expect(corrected and corrected["CHEK"] == 3 and corrected["HCODE"] == e["corrected_site"]
                    and target is not None and target["HCODE"] == corrected["HCODE"]
                    and target["SCODE"] == corrected["SCODE"] and target["BCODE"] == corrected["BCODE"],
                    f"corrected ticket {corrected} on order {target}")

    def bookings(self, tickets):
        for order in self.tables.orders():
            code = int(order["CODE"])
            mine = [t for t in tickets if int(t["CODE"]) == code and shipped(t)]
            volume = round(sum(t["LUBE"] for t in mine), 2)
            self.expect(round(order["CH"] or 0, 2) == volume, f"order {code}: CH {order['CH']} but tickets {volume}")
            self.expect(int(order["NUGE"] or 0) == len(mine), f"order {code}: NUGE {order['NUGE']} but {len(mine)} tickets")

    def totals(self, tickets):
        """The eight totals of the shipping screen, recomputed from the tables, must agree."""
        orders = self.tables.orders()
        ordered = round(sum(o["YE"] or 0 for o in orders), 2)
        delivered = round(sum(o["CH"] or 0 for o in orders), 2)
        trucks = sum(int(o["NUGE"] or 0) for o in orders)
        per_plant = {p: round(sum(t["LUBE"] for t in tickets if shipped(t) and plant_of(t) == p), 2) for p in (1, 2)}
        trips = {p: sum(1 for t in tickets if int(t["CHEK"] or 0) != 1 and plant_of(t) == p) for p in (1, 2)}
        self.expect(round(per_plant[1] + per_plant[2], 2) == delivered,
                    f"출하 {delivered} but 출하1 {per_plant[1]} + 출하2 {per_plant[2]}")
        self.expect(trips[1] > 0 and trips[2] > 0, f"both plants shipped: 차1 {trips[1]}, 차2 {trips[2]}")
        self.expect(trucks == sum(1 for t in tickets if shipped(t)), f"차 {trucks} against the shipped tickets")
        self.expect(ordered >= delivered, f"예정 {ordered} below 출하 {delivered}")
        self.summary = dict(ordered=ordered, delivered=delivered, trucks=trucks, plant=per_plant, trips=trips)

    def folder_check(self):
        r = subprocess.run([str(self.rig.bin / "mixyard"), "--check", str(self.rig.work)], capture_output=True,
                           text=True, env=self.rig.env)
        self.expect(r.returncode == 0, f"--check exit {r.returncode}:\n{r.stdout}{r.stderr}")

    def readers(self):
        tables = sorted(p for p in self.rig.work.rglob("*") if p.suffix.upper() == ".DBF")
        script = self.rig.source / "tests/tables/crash/open_all.py"
        out = subprocess.run(["/usr/bin/python3", str(script), *map(str, tables)], capture_output=True,
                             text=True).stdout
        lines = out.splitlines()
        self.expect(len(lines) == 2 * len(tables), f"the readers answered {len(lines)} lines for {len(tables)} tables")
        for line in lines:
            self.expect(" ok " in line, f"reader: {line}")


__all__ = ["Checks", "CheckFailed", "Path"]
