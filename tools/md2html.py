#!/usr/bin/env python3
"""Turns the user guide (Markdown) into one HTML page for the Help menu.

Uses python3-markdown when it is installed; otherwise the text is shown as
it is, escaped, so the build never depends on it."""
import html
import sys


def main(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        import markdown
        body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"])
    except ImportError:
        body = "<pre>" + html.escape(text) + "</pre>"
    page = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
            "<title>KIV user guide</title></head><body>\n" + body + "\n</body></html>\n")
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
