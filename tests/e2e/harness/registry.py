"""CTest's entries, read from pytest's own collection, so that a case written is a case run.

Each collected case gets a CTest name from the `ctest` mark nearest to it (the function's, else
the module's `pytestmark`, else e2e_<function>[_<parameters>]):

    @pytest.mark.ctest("e2e_{desk}_readings")             # {desk}: e2e_desktop or e2e_wm_<wm>
    @pytest.mark.ctest("e2e_a11y_{wm}", wm={"none": "bare"})   # a parameter's value renamed

A template is formatted with the case's parameters ({name} is the parameter's value as a text)
and {function} (its name without test_, in dashes). Cases of one function that get the same
name make one entry, which runs the function whole. `serial` (times something: runs alone),
`shares` (uses something only one case at a time may have: runs beside any other case but those
that share it), `labels` (added CTest labels) and `not_in_ctest` (left out on purpose) take a
reason; `cost`
gives the seconds a long case takes, so that CTest starts it among the first instead of leaving
it to run on alone at the end."""

from dataclasses import dataclass, field

import pytest

MARKS = {
    "ctest(template, **renames)": "the CTest name of the case; see harness/registry.py",
    "serial(reason)": "the case times something, so CTest runs it alone (RUN_SERIAL)",
    "shares(name, reason)": "only one case at a time may use it (CTest RESOURCE_LOCK)",
    "labels(*names, reason)": "further CTest labels of the case",
    "not_in_ctest(reason)": "the case is left out of CTest on purpose",
    "cost(seconds)": "about how long the case takes: CTest starts the longest first (COST)",
}


@dataclass
class Entry:
    name: str
    node: str  # what pytest runs: one case, or a whole function
    cases: list = field(default_factory=list)
    serial: bool = False
    labels: list = field(default_factory=list)
    cost: float = 0
    shares: list = field(default_factory=list)


def _function(item):
    return item.originalname.removeprefix("test_").replace("_", "-")


def _node(item):
    return item.nodeid.split("[", 1)[0]


def _reason(mark, item):
    reason = mark.kwargs.get("reason") or (mark.args[-1] if mark.name == "not_in_ctest" and
                                           mark.args else None)
    if not reason:
        raise pytest.UsageError(f"{item.nodeid}: the {mark.name} mark needs a reason")
    return reason


def ctest_name(item):
    params = getattr(getattr(item, "callspec", None), "params", {})
    mark = item.get_closest_marker("ctest")
    if mark is None:
        suffix = "_" + item.callspec.id if params else ""
        return f"e2e_{_function(item)}{suffix}"
    template, renames = mark.args[0], mark.kwargs
    fields = {"function": _function(item)}
    for key, value in params.items():
        fields[key] = str(renames.get(key, {}).get(value, value))
    if "wm" in params:
        fields["desk"] = "e2e_desktop" if params["wm"] == "none" else f"e2e_wm_{params['wm']}"
    try:
        return template.format(**fields)
    except KeyError as error:
        raise pytest.UsageError(f"{item.nodeid}: the ctest name {template!r} uses {error}, "
                                f"which the case does not have") from None


def entries(items):
    """(entries, left out): the CTest entries of the collected items, and the items left out
    with their reasons."""
    by_name, left_out, of_function = {}, [], {}
    for item in items:
        of_function.setdefault(_node(item), []).append(item.nodeid)
        mark = item.get_closest_marker("not_in_ctest")
        if mark is not None:
            left_out.append((item.nodeid, _reason(mark, item)))
            continue
        name = ctest_name(item)
        entry = by_name.setdefault(name, Entry(name, item.nodeid))
        entry.cases.append(item.nodeid)
        serial = item.get_closest_marker("serial")
        if serial is not None:
            _reason(serial, item)
            entry.serial = True
        for shares in item.iter_markers("shares"):
            _reason(shares, item)
            if shares.args[0] not in entry.shares:
                entry.shares.append(shares.args[0])
        cost = item.get_closest_marker("cost")
        if cost is not None:
            entry.cost = max(entry.cost, float(cost.args[0]))
        for labels in item.iter_markers("labels"):
            _reason(labels, item)
            entry.labels += [label for label in labels.args if label not in entry.labels]
    for entry in by_name.values():
        if len(entry.cases) > 1:
            functions = {_node_of(case) for case in entry.cases}
            whole = of_function.get(next(iter(functions)), [])
            if len(functions) != 1 or sorted(entry.cases) != sorted(whole):
                raise pytest.UsageError(
                    f"{entry.name} names several cases that are not one whole function: "
                    f"{entry.cases}; give each its own name")
            entry.node = functions.pop()
    return sorted(by_name.values(), key=lambda entry: entry.name), left_out


def _node_of(nodeid):
    return nodeid.split("[", 1)[0]


def _cmake_quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"').replace("$", "\\$") + '"'


def write_cmake(path, found, left_out):
    """The entries as calls of kojiban_add_pytest(), for tests/e2e/CMakeLists.txt to include,
    and beside it (path.txt) what each runs, one node id a line, for the fast check."""
    lines = ["# Written by pytest --ctest-cmake at configure time; not to be edited."]
    for entry in found:
        line = f"kojiban_add_pytest({entry.name} {_cmake_quoted(entry.node)}"
        if entry.serial:
            line += " SERIAL"
        if entry.cost:
            line += f" COST {entry.cost:g}"
        if entry.shares:
            line += " SHARES " + " ".join(entry.shares)
        if entry.labels:
            line += " LABELS " + " ".join(entry.labels)
        lines.append(line + ")")
    for nodeid, reason in left_out:
        lines.append(f"message(STATUS {_cmake_quoted(f'e2e: left out {nodeid}: {reason}')})")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    with open(path + ".txt", "w") as out:
        out.write("".join(f"{entry.node}\n" for entry in found))


def missing(path, items):
    """Collected cases that no entry of the configured list runs, each with the name it would
    get. Cases left out on purpose are not missing."""
    with open(path + ".txt") as text:
        runs = set(text.read().splitlines())
    found, _ = entries(items)
    return [(case, entry.name) for entry in found for case in entry.cases
            if case not in runs and _node_of(case) not in runs]
