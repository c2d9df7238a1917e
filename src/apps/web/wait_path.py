#!/usr/bin/env python3
"""The page's wait path: every function of the page's WebAssembly from which the wait for the
page's news (the import PageWait) can be reached, for Asyncify to instrument and nothing else.

    wait_path.py WASM-DIS PROBE.wasm LIST [LEAVE-OUT...]

PROBE.wasm is the page linked as it is shipped but without Asyncify, with the functions' names
kept. A function is on the wait path when it calls one that is, directly, or through a function
pointer or a virtual function (call_indirect) of a type that some function on the path has among
the table's functions: an indirect call can only reach the table's functions of its own type. The
list is written as Asyncify reads it, one name a line, where a '*' stands for each '.' and ','
(which its list would take for a space and a separator). A function named after LIST is left off
the list, to see what a function missing from it does.
"""

import re
import subprocess
import sys

WAIT = 'PageWait'


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def main():
    wasm_dis, probe, out = sys.argv[1:4]
    leave_out = set(sys.argv[4:])
    text = subprocess.run([wasm_dis, probe], check=True, capture_output=True, text=True).stdout

    # The named function types, and each function's type.
    types = {}
    for name, params, results in re.findall(
            r'^ \(type \$(\S+) \(func((?: \(param[^)]*\))*)((?: \(result[^)]*\))*)\)\)', text, re.M):
        types[(tuple(re.findall(r'\b[if](?:32|64)\b', params)), tuple(re.findall(r'\b[if](?:32|64)\b', results)))] = name
    signature = {}
    imports = set()
    for name, rest in re.findall(r'^ \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)$', text, re.M):
        imports.add(name)
    calls, indirect = {}, {}
    for chunk in text.split('\n (func $')[1:]:
        header, _, body = chunk.partition('\n')
        name = header.split(' ', 1)[0]
        params = tuple(t for p in re.findall(r'\(param (?:\$\S+ )?([^)]*)\)', header) for t in p.split())
        results = tuple(t for r in re.findall(r'\(result ([^)]*)\)', header) for t in r.split())
        named = re.search(r'\(type \$(\S+)\)', header)
        signature[name] = named.group(1) if named else types.get((params, results))
        calls[name] = set(re.findall(r'\((?:return_)?call \$(\S+)', body))
        indirect[name] = set(re.findall(r'\((?:return_)?call_indirect (?:\$\S+ )?\(type \$(\S+)\)', body))

    table = set()
    for segment in re.findall(r'^ \(elem [^\n]*', text, re.M):
        table.update(re.findall(r'\$(\S+?)\)?(?=\s|$)', segment.split(' func ', 1)[-1]))

    if WAIT not in imports:
        sys.exit(f'wait_path.py: {probe} has no import {WAIT}')
    waits = {WAIT}
    waiting_types = set()
    changed = True
    while changed:
        changed = False
        for name in calls:
            if name in waits:
                continue
            if calls[name] & waits or indirect[name] & waiting_types:
                waits.add(name)
                changed = True
                if name in table:
                    if not signature.get(name):
                        sys.exit(f'wait_path.py: the type of {unescape(name)} is unknown')
                    waiting_types.add(signature[name])

    path = sorted(unescape(name) for name in waits if name not in imports)
    missing = leave_out - set(path)
    if missing:
        sys.exit(f'wait_path.py: not on the wait path, so not to be left out: {", ".join(sorted(missing))}')
    path = [name for name in path if name not in leave_out]
    with open(out, 'w') as listing:
        for name in path:
            listing.write(name.replace('.', '*').replace(',', '*') + '\n')
    print(f'wait_path.py: {len(path)} of {len(calls)} functions on the wait path')


main()
