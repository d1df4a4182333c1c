#!/usr/bin/python3
"""Turns a user guide in Markdown into the page the release ships.

usage: guide-html.py GUIDE.md LANGUAGE PAGE.html

One page with its styles inside; its pictures stay beside it (images/...), as the zip lays them
out. The headings get the anchors the guides' own table of contents links to (GitHub's: lower
case, punctuation dropped, blanks as hyphens), links to another guide's .md go to its .html. The
same Markdown gives the same bytes.
"""
import html
import re
import sys

import markdown
from markdown.extensions.toc import slugify_unicode

# Japanese text on Windows: its own Japanese UI fonts first; lines of about 40 full-width
# characters; code in a Japanese monospaced font, so that "\" and "⇥" look as in Notepad. A long
# code line wraps inside its box; a header breaks only between words; a table wider than the
# page scrolls in its own box.
STYLE = """
html { background: #fff; color: #222; }
body { margin: 0; padding: 1.5em 1em 4em;
  font-family: %(fonts)s;
  font-size: 16px; line-height: 1.8; }
main { max-width: %(measure)s; margin: 0 auto; }
h1 { font-size: 1.7em; line-height: 1.4; border-bottom: 3px solid #e8a33d; padding-bottom: .3em; }
h2 { font-size: 1.35em; line-height: 1.4; margin-top: 2.2em; border-bottom: 1px solid #ddd;
  padding-bottom: .2em; }
h3 { font-size: 1.1em; margin-top: 1.8em; }
a { color: #0b5cad; }
code, pre { font-family: "BIZ UDGothic", "MS Gothic", Consolas, "Noto Sans Mono CJK JP",
  monospace; font-size: .92em; }
code { background: #f4f1ea; padding: .1em .3em; border-radius: 3px; overflow-wrap: anywhere; }
pre { background: #f4f1ea; padding: .8em 1em; overflow-x: auto; line-height: 1.5;
  border-radius: 4px; white-space: pre-wrap; overflow-wrap: anywhere; }
pre code { background: none; padding: 0; overflow-wrap: anywhere; }
.table { overflow-x: auto; margin: 1em 0; }
table { border-collapse: collapse; width: 100%%; }
th, td { border: 1px solid #ccc; padding: .35em .6em; vertical-align: top; text-align: left; }
th { background: #f7f3ea; overflow-wrap: normal; }
td { overflow-wrap: break-word; }
img { max-width: 100%%; height: auto; vertical-align: middle; }
p > img:only-child { display: block; margin: 1em 0; border: 1px solid #ccc; }
li > img { height: 1.5em; width: auto; }
em { font-style: normal; color: #555; }
li { margin: .2em 0; }
"""

FONTS = {
    "ja": '"Yu Gothic UI", "Yu Gothic", YuGothic, Meiryo, "BIZ UDPGothic", "MS PGothic", '
    '"Noto Sans CJK JP", sans-serif',
    "en": '"Segoe UI", "Yu Gothic UI", Meiryo, "Noto Sans", "Noto Sans CJK JP", sans-serif',
}
MEASURE = {"ja": "42em", "en": "46em"}
JAPANESE = "\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef"
JOINED = re.compile(f"(?<=[{JAPANESE}])\n *(?=[{JAPANESE}])")


def github_slug(text, separator):
    # GitHub's anchors keep repeated hyphens ("a - b" gives "a---b"); slugify_unicode would fold
    # them into one.
    text = re.sub(r"[^\w\s-]", "", html.unescape(text)).strip().lower()
    return re.sub(r"\s", separator, text)


def main():
    source, language, target = sys.argv[1], sys.argv[2], sys.argv[3]
    if language not in FONTS:
        sys.exit(f"guide-html: no style for the language {language}")
    with open(source, encoding="utf-8") as f:
        text = f.read()
    # Markers for the release's own tools are no part of the page.
    text = re.sub(r"^<!-- [a-z-]+ -->\n", "", text, flags=re.M)
    converter = markdown.Markdown(
        extensions=["tables", "fenced_code", "toc"],
        extension_configs={"toc": {"slugify": github_slug}},
        output_format="html",
    )
    body = converter.convert(text)
    body = re.sub(r'href="((?!https?:)[^"#]*)\.md(#[^"]*)?"', r'href="\1.html\2"', body)
    body = body.replace("<table>", '<div class="table"><table>').replace("</table>", "</table></div>")
    # A line break between two Japanese characters is no space, as a browser would show it.
    parts = re.split(r"(<pre>.*?</pre>)", body, flags=re.S)
    body = "".join(part if part.startswith("<pre>") else JOINED.sub("", part) for part in parts)
    title = re.search(r"<h1[^>]*>(.*?)</h1>", body)
    page = (
        "<!DOCTYPE html>\n"
        f'<html lang="{language}">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        f"<title>{title.group(1) if title else 'Marigold'}</title>\n"
        f"<style>{STYLE % {'fonts': FONTS[language], 'measure': MEASURE[language]}}</style>\n"
        "</head>\n<body>\n<main>\n"
        f"{body}\n</main>\n</body>\n</html>\n"
    )
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
