#!/usr/bin/env python3
"""The page's wait path as src/apps/web/wait_path.py finds it, in a small WebAssembly module:
what reaches the wait directly, through a caller, or through an indirect call of a waiting
function's type, is on it; an indirect call of another type, and a function that calls nothing,
are not; names are written as Asyncify's list reads them; a function can be left off.

    wait_path_test.py WASM-AS WASM-DIS
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
FINDER = os.path.join(HERE, '..', '..', 'src', 'apps', 'web', 'wait_path.py')
WASM_AS, WASM_DIS = sys.argv[1:3]

MODULE = r'''
(module
 (type $i32_=>_none (func (param i32)))
 (type $i32_=>_i32 (func (param i32) (result i32)))
 (import "a" "d" (func $PageWait (param f64)))
 (table 3 3 funcref)
 (elem (i32.const 1) $virtual\20Poll $quiet)
 (func $direct (param $0 i32) (call $PageWait (f64.const 1)))
 (func $virtual\20Poll (param $0 i32) (call $direct (local.get $0)))
 (func $quiet (param $0 i32) (result i32) (local.get $0))
 (func $through\2c\20a.pointer (param $0 i32) (call_indirect (type $i32_=>_none) (local.get $0) (i32.const 1)))
 (func $caller (param $0 i32) (call $through\2c\20a.pointer (local.get $0)))
 (func $other\20type (param $0 i32) (drop (call_indirect (type $i32_=>_i32) (local.get $0) (i32.const 2))))
 (func $never (param $0 i32))
 (export "a" (func $caller))
 (export "b" (func $other\20type))
 (export "c" (func $never))
)
'''


class WaitPath(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.wasm = os.path.join(self.folder.name, 'probe.wasm')
        source = os.path.join(self.folder.name, 'probe.wat')
        with open(source, 'w') as out:
            out.write(MODULE)
        subprocess.run([WASM_AS, source, '--debuginfo', '-o', self.wasm], check=True)

    def tearDown(self):
        self.folder.cleanup()

    def find(self, *leave_out):
        listing = os.path.join(self.folder.name, 'wait-path.txt')
        run = subprocess.run([sys.executable, FINDER, WASM_DIS, self.wasm, listing, *leave_out],
                             capture_output=True, text=True)
        if run.returncode != 0:
            return run.returncode, run.stderr
        with open(listing) as names:
            return 0, names.read().splitlines()

    def test_the_path_follows_direct_and_indirect_calls_by_type(self):
        self.assertEqual(self.find(), (0, ['caller', 'direct', 'through* a*pointer', 'virtual Poll']))

    def test_a_function_named_is_left_off(self):
        self.assertEqual(self.find('caller'), (0, ['direct', 'through* a*pointer', 'virtual Poll']))

    def test_leaving_off_a_function_not_on_the_path_is_refused(self):
        status, said = self.find('never')
        self.assertEqual(status, 1)
        self.assertIn('not on the wait path', said)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
