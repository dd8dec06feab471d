#!/usr/bin/env python3
"""The message-table generator writes exactly the resource layout the loader expects."""
import os, sys, unittest
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import gen_message_table as g


class GeneratorTest(unittest.TestCase):
    def test_layout(self):
        data = g.build("1\tA$;B\n20\tx\t\nXEOL\n")
        self.assertEqual(data[:2], b"\xff\xfe")
        text = data[2:].decode("utf-16-le")
        self.assertEqual(text, "1\tA$;B\r\n20\tx\t\r\nXEOL\r\n")
        self.assertNotIn("\0", text)

    def test_shipped_source(self):
        src = os.path.join(os.path.dirname(__file__), "..", "..", "res", "messages", "en-222.txt")
        text = g.build(open(src, encoding="utf-8").read())[2:].decode("utf-16-le")
        lines = text.split("\r\n")
        self.assertEqual(lines[-2:], ["XEOL", ""])
        numbers = [int(l.split("\t")[0]) for l in lines[:-2]]
        self.assertEqual(numbers, list(range(1, 65)))

    def test_rejects(self):
        for bad in ["1 no tab\nXEOL\n", "100\tx\nXEOL\n", "1\tx\n", "1\tx\nXEOL\n2\ty\n"]:
            with self.assertRaises(ValueError):
                g.build(bad)


if __name__ == "__main__":
    unittest.main()
