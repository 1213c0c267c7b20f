"""The worked example of the user guide's Python section runs as it stands."""
import os
import re

from kivtest import InScratch, SOURCE, main


class Guide(InScratch):
    def test_worked_example(self):
        with open(os.path.join(SOURCE, "docs", "USER_GUIDE.md"), encoding="utf-8") as f:
            guide = f.read()
        section = guide[guide.index("## From Python"):]
        blocks = re.findall(r"```python\n(.*?)```", section, re.S)
        self.assertTrue(blocks)
        os.symlink(os.path.join(SOURCE, "demo"), "demo")
        for code in blocks:
            exec(compile(code, "USER_GUIDE.md", "exec"), {})
        try:
            import matplotlib  # noqa: F401
            self.assertGreater(os.path.getsize("fit.png"), 0)
        except ImportError:
            pass


if __name__ == "__main__":
    main()
