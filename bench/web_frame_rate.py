"""Frames a second and CPU of the wave demo's web page in headless chromium.

    ./scripts/build-web.sh && /usr/bin/python3 bench/web_frame_rate.py [build/web/page]

The page waves at SPEED 20 for 10 s; frames are those the page drew on its
canvas (one per animation frame at most); CPU is that of all chromium's
processes (the page's renderer, the GPU and browser processes), and the page's
own share: the renderer's main thread, where the WebAssembly and the page's
script run, and within it the canvas uploads (putImageData, timed by the page).
"""

import functools
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import test_web_page as w  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402

PAGE = sys.argv[1] if len(sys.argv) > 1 else "build/web/page"
SECONDS = 10.0
TICK = os.sysconf("SC_CLK_TCK")


def tree_cpu(root):
    """CPU seconds of `root` and every process under it."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        children.setdefault(int(fields[1]), []).append((int(pid), (int(fields[11]) + int(fields[12])) / TICK))
    total, todo = 0.0, [root]
    while todo:
        for pid, seconds in children.get(todo.pop(), []):
            total += seconds
            todo.append(pid)
    return total


def renderer_main_cpu(root):
    """CPU seconds of the main threads of the renderer processes under `root`."""
    total = 0.0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            with open("/proc/%s/task/%s/stat" % (pid, pid)) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        total += (int(fields[11]) + int(fields[12])) / TICK
    return total


handler = functools.partial(w.QuietHandler, directory=os.path.abspath(PAGE))
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
threading.Thread(target=server.serve_forever, daemon=True).start()
profile = tempfile.mkdtemp(prefix="wave-web-bench-")
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--window-size=1024,800", "--user-data-dir=" + profile):
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
service = Service("/usr/bin/chromedriver")
driver = webdriver.Chrome(service=service, options=options)
try:
    driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
    w.wait_for(lambda: "velocita." in driver.execute_script("return document.getElementById('console').textContent"))
    ActionChains(driver).send_keys("x").perform()
    time.sleep(1.0)
    chain = ActionChains(driver)
    for _ in range(20):
        chain.send_keys("+").pause(0.03)
    chain.perform()
    time.sleep(1.0)
    frames = driver.execute_script("return wavePage.framesDrawn")
    upload = driver.execute_script("return wavePage.uploadMs")
    cpu = tree_cpu(service.process.pid)
    page = renderer_main_cpu(service.process.pid)
    time.sleep(SECONDS)
    frames = driver.execute_script("return wavePage.framesDrawn") - frames
    upload = driver.execute_script("return wavePage.uploadMs") - upload
    cpu = tree_cpu(service.process.pid) - cpu
    page = renderer_main_cpu(service.process.pid) - page
    print("web page: %.1f frames/s drawn, CPU %.1f %% of one core (all chromium processes); "
          "the page's thread (WebAssembly and script) %.1f %%, of it canvas uploads %.2f ms a frame"
          % (frames / SECONDS, 100 * cpu / SECONDS, 100 * page / SECONDS, upload / max(frames, 1)))
finally:
    driver.quit()
    server.shutdown()
    shutil.rmtree(profile, True)
