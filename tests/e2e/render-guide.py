#!/usr/bin/env python3
"""Renders a guide page of the unpacked release in headless Chromium, as a browser shows it.

usage: render-guide.py PAGE.html SCREENSHOT.png

Fails when a picture does not load, a link to a place inside the zip leads nowhere (a missing
file, or an anchor no heading has), or the page is wider than a window 1024 pixels wide. Keeps a
screenshot of the whole page at SCREENSHOT.png for review.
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

WIDTH = 1024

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
        run = chromium(profile, f"--window-size={WIDTH},800", "--dump-dom",
                       "file://" + urllib.parse.quote(probe_page))
        found = re.search(r'<pre id="render-probe">(.*?)</pre>', run.stdout, re.S)
        if not found:
            sys.exit(f"{os.path.basename(page)}: Chromium gave no result "
                     f"(exit {run.returncode}): {run.stderr[-2000:]}")
        result = json.loads(html.unescape(found.group(1)))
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
        if result["width"] > WIDTH:
            problems.append(f"the page is {result['width']} pixels wide, wider than a "
                            f"{WIDTH}-pixel window")
        os.makedirs(os.path.dirname(screenshot), exist_ok=True)
        # The whole page, as far as a screenshot can reach.
        height = min(max(result["height"], 800), 16000)
        shot = chromium(profile, f"--window-size={WIDTH},{height}", "--screenshot=" + screenshot,
                        "file://" + urllib.parse.quote(page))
        if not os.path.isfile(screenshot):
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
          f"resolves, {result['width']} of {WIDTH} pixels wide; screenshot {screenshot}")


if __name__ == "__main__":
    main()
