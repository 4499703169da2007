"""The global symbol check's view of weak operators the compiler emits from
a library's headers: those of wx classes pass, ours and plain functions do
not.

Run as: python3 -m unittest discover -s scripts/tests (from the repository's
root) or through CTest."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import check_global_symbols  # noqa: E402


class SystemOperators(unittest.TestCase):
    def test_operators_of_wx_classes_only(self):
        cases = [
            ("_ZeqRK6wxRectS1_", True),     # operator==(wxRect const&, wxRect const&)
            ("_ZneRK6wxSizeS1_", True),     # operator!=(wxSize const&, wxSize const&)
            ("_ZplRK7wxPointS1_", True),    # operator+(wxPoint const&, wxPoint const&)
            ("_ZeqRK7MyThingS1_", False),   # an operator of a class outside any library
            ("_Z3FooRK6wxRect", False),     # a global function taking a wx class
        ]
        for mangled, system in cases:
            with self.subTest(mangled=mangled):
                self.assertEqual(check_global_symbols.is_system_operator(mangled), system)


if __name__ == "__main__":
    unittest.main()
