"""The lines of bench/side-by-side: each figure beside its aim, and whether
the aim is met. A missed aim is printed as MISSED, never an error: the run
goes on and the count of misses comes at the end."""

misses = []
judged = [0]


def heading(text):
    print(f"\n== {text}", flush=True)


def note(text):
    print(f"   {text}", flush=True)


def times(commands):
    """The medians (and peak memory) of one comparison, one line a command."""
    for command in commands.values():
        note(f"{command.name:<52} {command.median_ms():10.1f} ms  (median of {len(command.seconds)})")


def figure(label, value, unit, aim=None, met=None):
    """A figure; with `aim` (its text) and `met` (True or False), the
    verdict. An aim that does not apply here (too few cores) gives met None
    and says why in `aim`."""
    text = f"   {label:<56} {value:9.2f}{unit:<3}"
    if aim is None:
        print(text, flush=True)
        return
    verdict = "" if met is None else ("met" if met else "MISSED")
    if met is not None:
        judged[0] += 1
    if met is False:
        misses.append(f"{label}: {value:.2f}{unit} (aim {aim})")
    print(f"{text} aim {aim:<28} {verdict}", flush=True)


def at_most(label, value, limit, unit="x", aim=None):
    figure(label, value, unit, aim or f"<= {limit:g}{unit}", value <= limit)


def at_least(label, value, limit, unit="x", aim=None):
    figure(label, value, unit, aim or f">= {limit:g}{unit}", value >= limit)


def summary():
    heading(f"aims: {judged[0] - len(misses)} of {judged[0]} met")
    for miss in misses:
        note(f"MISSED {miss}")
