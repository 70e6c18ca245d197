#!/usr/bin/env python3
"""Holds the interface definition against the entry and binding tables.

check_entries.py IFGEN DEFINITION ENTRY_TABLE BINDING_TABLE SETTLED [--library SO]

Every listed entry must be defined with its arguments in order and its result; every
binding must be the generated name of the entry it calls; every defined entry must be
listed; an entry settled as left out must not be defined; every settled row must still
be needed. With --library, the shared core must
export exactly the definition's entries, their checksums and the frame's fixed services.
Each failure is one line naming the entry; the exit status is 1 when there is any.
"""

import subprocess
import sys


def rows(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                yield number, line.split("\t")


def parse_args(text):
    if text in ("", "-"):
        return []
    return [tuple(part.split(": ", 1)) for part in text.split(", ")]


def entry_key(text):
    """"Object::name" or "name" (a function) as (object, name)."""
    obj, sep, name = text.partition("::")
    return (obj, name) if sep else ("-", obj)


def show(key):
    return key[1] if key[0] == "-" else f"{key[0]}::{key[1]}"


def show_args(args):
    return "(" + ", ".join(f"{n}: {t}" for n, t in args) + ")"


def defined_entries(ifgen, definition):
    out = subprocess.run([ifgen, "--list", definition], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"ifgen --list failed: {out.stderr.strip()}")
    entries = {}
    for line in out.stdout.splitlines():
        obj, name, args, result, binding = line.split("\t")
        entries[(obj, name)] = {"args": parse_args(args), "result": result, "binding": binding}
    return entries


def compare_shape(key, listed_args, listed_result, built, problems):
    args = built["args"]
    if len(listed_args) != len(args):
        problems.append(f"{show(key)}: {len(listed_args)} arguments listed {show_args(listed_args)}, "
                        f"{len(args)} defined {show_args(args)}")
    else:
        for i, ((ln, lt), (bn, bt)) in enumerate(zip(listed_args, args), 1):
            if lt != bt or (ln != "_" and ln != bn):
                wanted = ("_" if ln == "_" else ln) + ": " + lt
                problems.append(f"{show(key)}: argument {i} listed as {wanted}, defined as {bn}: {bt}")
                break
    if listed_result != built["result"]:
        problems.append(f"{show(key)}: result listed as {listed_result}, defined as {built['result']}")


def check(ifgen, definition, entry_table, binding_table, settled_table):
    problems = []
    built = defined_entries(ifgen, definition)

    settled_entries, settled_bindings, absent = {}, {}, {}
    for number, cells in rows(settled_table):
        if cells[0] == "absent" and len(cells) == 3:
            absent[entry_key(cells[1])] = {"used": False}
        elif cells[0] == "entry" and len(cells) == 6:
            settled_entries[entry_key(cells[1])] = {
                "built": entry_key(cells[2]), "args": parse_args(cells[3]), "result": cells[4], "used": False}
        elif cells[0] == "binding" and len(cells) == 5:
            settled_bindings[cells[1]] = {"built": entry_key(cells[2]), "app": cells[3], "used": False}
        else:
            problems.append(f"{settled_table}:{number}: not a settled row")

    listed = set()
    for number, cells in rows(entry_table):
        if len(cells) != 4:
            problems.append(f"{entry_table}:{number}: not an entry row")
            continue
        key = (cells[0], cells[1])
        if key in absent:
            absent[key]["used"] = True
            if key in built:
                problems.append(f"{show(key)}: settled as left out, but defined")
            continue
        settled = settled_entries.get(key)
        if settled:
            settled["used"] = True
            target = settled["built"]
            if target not in built:
                problems.append(f"{show(key)}: settled as {show(target)}, which is not defined")
                continue
            # The settled row fixes the built shape, so a later change is caught too.
            compare_shape(target, settled["args"], settled["result"], built[target], problems)
            listed.add(target)
            continue
        if key not in built:
            problems.append(f"{show(key)}: listed but not defined")
            continue
        compare_shape(key, parse_args(cells[2]), cells[3], built[key], problems)
        listed.add(key)

    for number, cells in rows(binding_table):
        if len(cells) != 3:
            problems.append(f"{binding_table}:{number}: not a binding row")
            continue
        obj, app, core = cells
        label = app if obj == "-" else f"{obj}.{app}"
        target = entry_key(core)
        if obj != "-" and target[0] == "-":
            target = (obj, target[1])
        expected_app = app
        settled = settled_bindings.get(label)
        if settled:
            settled["used"] = True
            target, expected_app = settled["built"], settled["app"]
        elif target in settled_entries:
            target = settled_entries[target]["built"]
        elif target in absent and target not in built:
            continue
        if target not in built:
            problems.append(f"binding {label}: calls {show(target)}, which is not defined")
            continue
        listed.add(target)
        if built[target]["binding"] != expected_app:
            problems.append(f"binding {label}: {show(target)} generates {built[target]['binding']}")

    for key in sorted(built):
        if key not in listed:
            problems.append(f"{show(key)}: defined but no table lists it")
    for key, row in settled_entries.items():
        if not row["used"]:
            problems.append(f"settled entry {show(key)} is no longer listed")
    for key, row in absent.items():
        if not row["used"]:
            problems.append(f"left-out entry {show(key)} is no longer listed")
    for label, row in settled_bindings.items():
        if not row["used"]:
            problems.append(f"settled binding {label} is no longer listed")
    return built, problems


def symbol(key):
    obj, name = key
    return f"fn_{name}" if obj == "-" else f"{obj}_{name}"


def check_exports(library, built, problems, prefix="quenbar_"):
    out = subprocess.run(["nm", "-D", "--defined-only", library], capture_output=True, text=True)
    if out.returncode != 0:
        problems.append(f"nm failed on {library}: {out.stderr.strip()}")
        return
    exported = {line.split()[-1] for line in out.stdout.splitlines() if line.strip()}
    expected = {prefix + s for s in ("core_buffer_from_bytes", "core_buffer_free", "clone_handle", "interface_version")}
    for obj in {k[0] for k in built if k[0] != "-"}:
        expected |= {f"{prefix}{obj}_clone", f"{prefix}{obj}_free"}
    for key in built:
        expected |= {prefix + symbol(key), prefix + "checksum_" + symbol(key)}
    for name in sorted(expected - exported):
        problems.append(f"{library}: {name} is not exported")
    for name in sorted(exported - expected):
        problems.append(f"{library}: {name} is exported but no entry or service of the interface")


def main(argv):
    if len(argv) not in (6, 8) or (len(argv) == 8 and argv[6] != "--library"):
        print(__doc__, file=sys.stderr)
        return 2
    built, problems = check(*argv[1:6])
    if len(argv) == 8:
        check_exports(argv[7], built, problems)
    for p in problems:
        print(p)
    if not problems:
        print(f"{len(built)} entries match their tables")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
