#!/usr/bin/env python3
"""The layer check on a small tree: what it lets through and what it names."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import check  # noqa: E402

LAYERS = """# lowest first
low
mid/a mid/b
top
"""


class CheckLayersTest(unittest.TestCase):
    def run_check(self, files):
        with tempfile.TemporaryDirectory() as root:
            base = {"low/Low.h": "", "low/linux/LowLinux.h": "", "mid/a/A.h": "", "mid/b/B.h": "", "top/Top.h": ""}
            for path, text in {**base, **files}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
            with open(os.path.join(root, "layers.txt"), "w") as f:
                f.write(LAYERS)
            return check(root, os.path.join(root, "layers.txt"))

    def test_includes(self):
        cases = [
            # (file, its text, what a problem line says, or None when it passes)
            ("mid/a/A.cpp", '#include "low/Low.h"\n#include <vector>\n#include "mid/a/A.h"\n', None),
            ("top/Top.cpp", '#include "mid/a/A.h"\n#include "mid/b/B.h"\n', None),
            ("low/Low.cpp", '#include "low/Low.h"\n#include "top/Top.h"\n', "low/Low.cpp:2: includes top/Top.h: runs up"),
            ("mid/a/A.cpp", '#include "mid/b/B.h"\n', "mid/a/A.cpp:1: includes mid/b/B.h: runs sideways"),
            ("mid/a/A.cpp", '  #  include "../../top/Top.h"\n', "mid/a/A.cpp:1: includes top/Top.h: runs up"),
            ("mid/b/B.cpp", "#include <mid/a/A.h>\n", "mid/b/B.cpp:1: includes mid/a/A.h: runs sideways"),
            ("low/Low.cpp", '#include "tests/Fixture.h"\n', "includes tests/Fixture.h, which is in no layer"),
            ("mid/c/C.cpp", '#include "low/Low.h"\n', "mid/c holds code but is in no layer"),
            # The system: only a platform back-end folder depends on it; it is its parent's layer.
            ("top/linux/TopLinux.cpp", '#include <unistd.h>\n#include <sys/stat.h>\n#ifdef __linux__\n#endif\n'
             '#include "top/Top.h"\n#include "low/Low.h"\n', None),
            ("top/Top.cpp", '#include "low/Low.h"\n#if defined(__AVX2__) || __SSE2__\n#endif\n', None),
            ("low/Low.cpp", "#include <unistd.h>\n", "low/Low.cpp:1: includes the system header <unistd.h>"),
            ("mid/a/A.cpp", "#include <sys/mman.h>\n", "includes the system header <sys/mman.h>"),
            ("mid/a/A.cpp", "#include <emscripten/html5.h>\n", "includes the system header <emscripten/html5.h>"),
            ("mid/a/A.cpp", "#if defined(__EMSCRIPTEN__)\n#endif\n", "A.cpp:1: #if on the system (__EMSCRIPTEN__)"),
            ("mid/a/A.cpp", "#else\n  #  ifdef O_NOFOLLOW\n#endif\n", "A.cpp:2: #ifdef on the system (O_NOFOLLOW)"),
            ("mid/a/A.cpp", "#elif _WIN32 // a comment\n", "#elif on the system (_WIN32)"),
            ("top/Top.cpp", '#include "low/linux/LowLinux.h"\n', "includes low/linux/LowLinux.h, which is a platform"),
            ("low/linux/LowLinux.cpp", '#include "top/Top.h"\n', "low/linux/LowLinux.cpp:1: includes top/Top.h: runs up"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                arrows, problems = self.run_check({path: text, "tests/Fixture.h": ""})
                if expected is None:
                    self.assertEqual(problems, [])
                    self.assertTrue(arrows)
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(expected, problems[0])

    def test_arrows_count_includes_between_folders(self):
        arrows, _ = self.run_check({"top/Top.cpp": '#include "low/Low.h"\n#include "low/Low.h"\n#include "top/Top.h"\n'})
        self.assertEqual(dict(arrows), {("top", "low"): 2})


if __name__ == "__main__":
    unittest.main()
