"""A whole plant day on the real program, then the checks from outside it.

    rehearsal.py --source DIR --bin DIR --run DIR [--shots DIR] [--keep]

--shots writes the operator's guide's screenshots there; --keep leaves the processes running
after the day (for looking at a failed step; end them by the pids it prints)."""

import argparse
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from day import Day  # noqa: E402
from desk import Desk  # noqa: E402
from rig import Rig  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--bin", type=Path, required=True)
    parser.add_argument("--run", type=Path, required=True)
    parser.add_argument("--shots", type=Path)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--until", help="stop after this step (with --keep, to look around)")
    args = parser.parse_args()

    rig = Rig(args.source.resolve(), args.bin.resolve(), args.run.resolve())
    started = time.monotonic()
    failed = None
    try:
        rig.up()
        day = Day(rig, Desk(rig.env, args.shots))
        for step in day.steps():
            print(f"[{time.monotonic() - started:6.1f} s] {step.__name__}", flush=True)
            step()
            if step.__name__ == args.until:
                break
    except Exception as e:  # reported with the program's log below
        failed = e
        if "DISPLAY" in rig.env:  # the screen as the failed step left it
            subprocess.run(["import", "-window", "root", str(rig.dir / "failed.png")], env=rig.env)
    finally:
        if args.keep:
            print("kept:", " ".join(f"{n}={p.pid}" for n, p in rig.procs), "display", rig.env["DISPLAY"])
        else:
            rig.down()
    if failed:
        print(f"FAILED: {type(failed).__name__}: {failed}")
        for name in ("mixyard", "panelsim1", "panelsim2"):
            print(f"--- {name} ---\n{rig.log(name)[-3000:]}")
        return 1
    print(f"day and checks done in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
