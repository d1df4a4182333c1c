#!/usr/bin/env python3
"""Renders a guide page of the unpacked release in headless Chromium, as a browser shows it.

usage: render-guide.py PAGE.html SCREENSHOT.png

Fails when a picture does not load, a link to a place inside the zip leads nowhere (a missing
file, or an anchor no heading has), or, in a window 1280 and one 800 pixels wide, the page is
wider than the window, a box's content runs past its right edge without scrolling (a code block
cut off), or a table header breaks a word across lines. Keeps a screenshot of the whole page at
each width (SCREENSHOT.png at 1280, SCREENSHOT.800.png) for review.
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

WIDTHS = (1280, 800)

# Runs once the page and its pictures have loaded; leaves its findings in the page.
PROBE = """<script>
window.addEventListener("load", () => {
  const found = {pictures: [], anchors: [], files: [], width: 0, window: window.innerWidth};
  for (const img of document.images)
    if (!img.complete || img.naturalWidth === 0) found.pictures.push(img.getAttribute("src"));
  for (const a of document.querySelectorAll("a[href]")) {
    const href = a.getAttribute("href");
    if (href.startsWith("#")) {
      if (!document.getElementById(decodeURIComponent(href.slice(1)))) found.anchors.push(href);
    } else if (!/^[a-z]+:/i.test(href)) {
      found.files.push(a.href);
    }
  }
  found.width = Math.max(document.documentElement.scrollWidth, document.body.scrollWidth);
  // A box whose content is wider than the box and that does not scroll shows it cut off, or
  // spilling over its right edge.
  found.cut = [];
  for (const box of document.querySelectorAll("main *")) {
    const style = getComputedStyle(box);
    if (style.display.startsWith("inline") || box.clientWidth === 0) continue;
    if (box.scrollWidth > box.clientWidth + 1 && !["auto", "scroll"].includes(style.overflowX))
      found.cut.push(`<${box.localName}> ${box.scrollWidth} px of content in ${box.clientWidth} px: ` +
                     box.textContent.trim().slice(0, 60));
  }
  // A header cell's line break between two letters or digits splits a word.
  found.split = [];
  const wordy = /[A-Za-z0-9]/;
  for (const th of document.querySelectorAll("th")) {
    const walker = document.createTreeWalker(th, NodeFilter.SHOW_TEXT);
    let before = null;
    for (let node = walker.nextNode(); node; node = walker.nextNode())
      for (let i = 0; i < node.length; ++i) {
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = range.getClientRects()[0];
        if (!rect) { before = null; continue; }
        const here = {char: node.data[i], top: rect.top};
        if (before && wordy.test(before.char) && wordy.test(here.char) &&
            here.top > before.top + rect.height / 2)
          found.split.push(th.textContent.trim());
        before = here;
      }
  }
  found.height = document.documentElement.scrollHeight;
  const out = document.createElement("pre");
  out.id = "render-probe";
  out.textContent = JSON.stringify(found);
  document.body.appendChild(out);
});
</script>
"""


def chromium(profile, *arguments):
    command = [
        shutil.which("chromium") or "chromium",
        "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + profile, "--hide-scrollbars", "--virtual-time-budget=10000",
        *arguments,
    ]
    return subprocess.run(command, capture_output=True, text=True, timeout=120)


def main():
    page, screenshot = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    problems = []
    with open(page, encoding="utf-8") as f:
        text = f.read()
    # The probe runs in a copy beside the page, so that every relative link resolves as the
    # page's own would.
    probe_page = page + ".probe.html"
    with open(probe_page, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>", 1))
    profile = tempfile.mkdtemp(prefix="render-guide-")
    try:
        for width in WIDTHS:
            run = chromium(profile, f"--window-size={width},800", "--dump-dom",
                           "file://" + urllib.parse.quote(probe_page))
            found = re.search(r'<pre id="render-probe">(.*?)</pre>', run.stdout, re.S)
            if not found:
                sys.exit(f"{os.path.basename(page)}: Chromium gave no result "
                         f"(exit {run.returncode}): {run.stderr[-2000:]}")
            result = json.loads(html.unescape(found.group(1)))
            if width == WIDTHS[0]:
                problems += [f"the picture {src} does not load" for src in result["pictures"]]
                problems += [f"the link {href} leads to no heading" for href in result["anchors"]]
                for url in result["files"]:
                    parsed = urllib.parse.urlparse(url)
                    target = urllib.parse.unquote(parsed.path)
                    if not os.path.isfile(target):
                        problems.append(f"the link to {os.path.relpath(target, os.path.dirname(page))} "
                                        "leads to no file in the zip")
                    elif parsed.fragment and target.endswith(".html"):
                        with open(target, encoding="utf-8") as f:
                            anchor = urllib.parse.unquote(parsed.fragment)
                            if f'id="{html.escape(anchor)}"' not in f.read():
                                problems.append(f"the link {url} leads to no heading")
            if result["width"] > width:
                problems.append(f"the page is {result['width']} pixels wide, wider than a "
                                f"{width}-pixel window")
            problems += [f"at {width} px, {cut}" for cut in result["cut"]]
            problems += [f"at {width} px, the table header \"{th}\" breaks inside a word"
                         for th in sorted(set(result["split"]))]
            # The whole page, as far as a screenshot can reach.
            shot_file = screenshot if width == WIDTHS[0] else re.sub(r"(\.png)?$", f".{width}.png",
                                                                     screenshot, count=1)
            os.makedirs(os.path.dirname(shot_file), exist_ok=True)
            height = min(max(result["height"], 800), 16000)
            shot = chromium(profile, f"--window-size={width},{height}", "--screenshot=" + shot_file,
                            "file://" + urllib.parse.quote(page))
            if not os.path.isfile(shot_file):
                problems.append(f"no screenshot (exit {shot.returncode}): {shot.stderr[-500:]}")
        images = len(re.findall(r"<img ", text))
    finally:
        os.remove(probe_page)
        shutil.rmtree(profile, ignore_errors=True)
    for problem in problems:
        print(f"{os.path.basename(page)}: {problem}")
    if problems:
        sys.exit(1)
    print(f"{os.path.basename(page)}: {images} pictures loaded, every link inside the zip "
          f"resolves, nothing cut off at {' or '.join(map(str, WIDTHS))} pixels, no header "
          f"breaks a word; screenshots beside {screenshot}")


if __name__ == "__main__":
    main()
