"""What a benchmark case is, and how one is timed against its peer.

A case is a name, our callable, the peer's callable (or None, with the reason
when the peer is not installed), and a goal: a ratio of our time to the peer's
(at most), a speed-up over the peer (at least), an absolute time per run
(under), or none (the time is only reported). Each callable does one run of
the case; whatever it returns is dropped at once.

Timing: the repeat count of a round is fitted so that a round of ours lasts
about `round_seconds`; rounds of ours and of the peer alternate in one
process, and each side keeps its best round. Times are per run.

Peers are never dependencies of the module: `optional_import` gives None when
one is missing, and its cases say so instead of failing.
"""

import importlib
import time
from dataclasses import dataclass, field
from typing import Callable, Optional


@dataclass(frozen=True)
class Goal:
    kind: str  # "at_most" (ratio), "faster" (peer / ours), "under" (seconds), "report"
    value: float = 0.0

    def text(self):
        if self.kind == "at_most":
            return "<=%gx" % self.value
        if self.kind == "faster":
            return "%gx faster" % self.value
        if self.kind == "under":
            return "<" + format_time(self.value)
        return "report"

    def met(self, ours, ratio):
        """True, False, or None when the goal cannot be judged (no peer, no goal)."""
        if self.kind == "under":
            return ours < self.value
        if self.kind == "report" or ratio is None:
            return None
        if self.kind == "at_most":
            return ratio <= self.value
        return ratio <= 1.0 / self.value


def at_most(ratio):
    """Our time is at most `ratio` times the peer's."""
    return Goal("at_most", ratio)


def faster(times):
    """The peer's time is at least `times` times ours."""
    return Goal("faster", times)


def under(seconds):
    """One run of ours takes less than `seconds`; the peer, if any, is shown only."""
    return Goal("under", seconds)


REPORT = Goal("report")


@dataclass
class Case:
    name: str
    ours: Callable[[], object]
    peer: Optional[Callable[[], object]]
    goal: Goal
    # Why there is no peer callable ("orjson not installed").
    missing: str = ""
    # Called with our time per run after timing; gives (label, seconds) rows
    # printed under the case (the shares of a run's parts).
    shares: Optional[Callable[[float], list]] = None
    notes: list = field(default_factory=list)


def optional_import(name):
    """The module, or None when it is not installed. A folder of the same
    name on the path (bench/starlark) is a namespace package, not the peer."""
    try:
        module = importlib.import_module(name)
    except ImportError:
        return None
    return module if getattr(module, "__file__", None) else None


def missing(**modules):
    """The reason text for the modules given as name=module that are None."""
    absent = [name for name, module in modules.items() if module is None]
    return ", ".join(absent) + " not installed" if absent else ""


def format_time(seconds):
    if seconds >= 1:
        return "%.2f s" % seconds
    if seconds >= 1e-3:
        return "%.2f ms" % (seconds * 1e3)
    return "%.1f us" % (seconds * 1e6)


# What a round is timed with: the wall clock, or the thread's CPU time
# (run.py --cpu), which leaves out the time spent waiting for a core on a
# machine that other work keeps busy.
clock = time.perf_counter


def _round(fn, repeat):
    start = clock()
    for _ in range(repeat):
        fn()
    return (clock() - start) / repeat


def repeat_for(fn, round_seconds):
    """How many runs of `fn` fill a round (one warm-up run decides)."""
    once = _round(fn, 1)
    return max(1, int(round_seconds / max(once, 1e-9)))


def measure(case, rounds, round_seconds):
    """Best time per run of ours and of the peer (None without a peer),
    rounds alternating between the two."""
    repeat = repeat_for(case.ours, round_seconds)
    peer_repeat = repeat_for(case.peer, round_seconds) if case.peer else 0
    best_ours = best_peer = float("inf")
    for _ in range(rounds):
        best_ours = min(best_ours, _round(case.ours, repeat))
        if case.peer:
            best_peer = min(best_peer, _round(case.peer, peer_repeat))
    return best_ours, (best_peer if case.peer else None)


PEERS = ["orjson", "xxhash", "rjmespath", "starlark", "pydantic"]


def peer_versions():
    from importlib import metadata

    dists = {"starlark": "starlark-pyo3"}
    parts = []
    for name in PEERS:
        dist = dists.get(name, name)
        try:
            parts.append("%s %s" % (dist, metadata.version(dist)))
        except metadata.PackageNotFoundError:
            parts.append("%s missing" % dist)
    return "peers: " + ", ".join(parts)


class Table:
    """Prints each case's row as soon as it is measured."""

    ROW = "%-52s %10s %10s %7s %11s %4s"

    def __init__(self, out=None):
        import sys

        self.out = out or sys.stdout
        self.judged = self.met = 0
        self._print(self.ROW % ("case", "ours", "peer", "ratio", "goal", "met"))

    def _print(self, line):
        print(line, file=self.out, flush=True)

    def run(self, case, rounds, round_seconds):
        ours, peer = measure(case, rounds, round_seconds)
        ratio = ours / peer if peer else None
        met = case.goal.met(ours, ratio)
        if met is not None:
            self.judged += 1
            self.met += met
        self._print(self.ROW % (
            case.name[:52],
            format_time(ours),
            format_time(peer) if peer is not None else "-",
            "%.2f" % ratio if ratio is not None else "-",
            case.goal.text(),
            {True: "yes", False: "no", None: "-"}[met],
        ))
        if case.peer is None and case.missing:
            self._print("    no peer: %s" % case.missing)
        for note in case.notes:
            self._print("    %s" % note)
        if case.shares:
            for label, seconds in case.shares(ours):
                self._print("    %-44s %10s %6.1f%%" % (label, format_time(seconds), 100 * seconds / ours))

    def summary(self):
        self._print("goals met: %d of %d" % (self.met, self.judged))
