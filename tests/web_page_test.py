#!/usr/bin/env python3
"""Plays one whole game of the page in headless Chromium, as a player would.

Serves the built site on 127.0.0.1 and drives Chromium through the DevTools
protocol, over the pipe that --remote-debugging-pipe opens on descriptors 3
and 4. It types keys into the page and reads the terminal's text from the
page's DOM. Exits with 77, which ctest takes for a skip, where there is no
Chromium to run.
"""

import argparse
import base64
import fcntl
import functools
import gzip
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time

SKIP = 77
PATIENCE = 15  # seconds for anything the page is waited on for
QUIET = 0.3  # seconds of an unchanged screen that show the game waits
COLUMNS = 80  # the terminal's width on the page

PAUSE_PROMPT = "Press any key to continue . . . "
MENU_ERROR = "Error: Incorrect input, please re-enter your selection"
INSTRUCTIONS_START = "The objective of this game is to score as many points"
GAME_START = ("You will now have to answer a total of 20 questions. "
              "Lets see how well you do!")
WRONG = "How could you get that wrong?!"
RIGHT = "You are correct!"
# The lowest score of each rating, its opening and the first words after the
# score.
RATINGS = [
    (450, "Holy Crap Your Amazing!!! You scored a total of ",
     " points. What more can I say"),
    (350, "You scored a total of ", " points. Well i must congradulate"),
    (250, "You scored a total of ", " points. Not bad."),
    (150, "You scored a total of ", " It is sad that you probably tried"),
    (50, "You scored a total of ", " points. Umm.. I dont know"),
    (0, "Well what can I say, You scored a total of ",
     " points. Im very disappointed in you"),
]
# The page's own words when a game is over.
GAME_OVER_NOTE = "The game is over."
PLAY_AGAIN = "Play again"

# Reads the terminal's rows from the DOM (xterm.js's DOM renderer) and the
# state of the page's note.
READ_PAGE = """JSON.stringify({
  rows: Array.from(document.querySelectorAll('.xterm-rows > div'),
                   (row) => row.textContent),
  focused: document.activeElement ? document.activeElement.className : '',
  focusedText: document.activeElement ? document.activeElement.textContent : '',
  noteShown: !document.getElementById('over').hidden,
  note: document.getElementById('over').textContent,
})"""


class Failure(Exception):
    pass


class Site:
    """The site served on 127.0.0.1, on a port that was free."""

    def __init__(self, directory):
        handler = functools.partial(QuietHandler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                      handler)
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, format, *args):  # noqa: A002 (the base's name)
        pass


class Browser:
    """Chromium, headless, spoken to through the DevTools pipe."""

    def __init__(self, chromium, work_dir):
        profile = os.path.join(work_dir, "profile")
        flags = [
            "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--user-data-dir=" + profile,
            "--remote-debugging-pipe", "--window-size=1024,768",
        ]
        # Chromium's sandbox refuses to run as root; nobody else needs it off.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()

        def onto_descriptors_3_and_4():
            # Moved out of the way first, in case a pipe is on 3 or 4 already.
            commands = fcntl.fcntl(commands_read, fcntl.F_DUPFD, 10)
            replies = fcntl.fcntl(replies_write, fcntl.F_DUPFD, 10)
            os.dup2(commands, 3)
            os.dup2(replies, 4)

        self.log_path = os.path.join(work_dir, "chromium.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                [chromium] + flags + ["about:blank"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                close_fds=False, preexec_fn=onto_descriptors_3_and_4)
        os.close(commands_read)
        os.close(replies_write)
        self._received = b""
        self._last_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self._last_id += 1
        message = {"id": self._last_id, "method": method,
                   "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        while True:
            reply = self._receive()
            if reply.get("id") == self._last_id:
                if "error" in reply:
                    raise Failure("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def _receive(self):
        while b"\0" not in self._received:
            more = os.read(self._replies, 1 << 16)
            if not more:
                raise Failure("Chromium closed its DevTools pipe; see "
                              + self.log_path)
            self._received += more
        message, self._received = self._received.split(b"\0", 1)
        return json.loads(message)

    def close(self):
        try:
            self.send("Browser.close")
            self.process.wait(timeout=10)
        except (Failure, OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        os.close(self._commands)
        os.close(self._replies)


class Page:
    """One tab of the browser, showing the site."""

    def __init__(self, browser, url):
        self.browser = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})
        self.session = browser.send(
            "Target.attachToTarget",
            {"targetId": target["targetId"], "flatten": True})["sessionId"]
        for domain in ("Runtime", "Page", "Network", "Log"):
            self.send(domain + ".enable")
        self.send("Page.navigate", {"url": url})

    def send(self, method, params=None):
        return self.browser.send(method, params, self.session)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise Failure("evaluating in the page: %s"
                          % result["exceptionDetails"])
        return result["result"].get("value")

    def state(self):
        state = json.loads(self.evaluate(READ_PAGE))
        state["screen"] = screen_text(state["rows"])
        return state

    def wait_for(self, what, test):
        """The page's state once test(state) holds; fails after PATIENCE."""
        deadline = time.monotonic() + PATIENCE
        while True:
            state = self.state()
            if test(state):
                return state
            if time.monotonic() > deadline:
                raise Failure("waited in vain for %s; the screen shows:\n%s"
                              % (what, state["screen"]))
            time.sleep(0.05)

    def settled(self):
        """The state once the screen has stopped changing for QUIET."""
        last = self.state()
        deadline = time.monotonic() + PATIENCE
        while time.monotonic() < deadline:
            time.sleep(QUIET)
            now = self.state()
            if now["rows"] == last["rows"]:
                return now
            last = now
        raise Failure("the screen does not stop changing")

    def press(self, key):
        """Presses one key on the keyboard: a character, Enter or Backspace."""
        if key == "\r":
            down = {"type": "keyDown", "key": "Enter", "code": "Enter",
                    "windowsVirtualKeyCode": 13, "text": "\r"}
        elif key == "\b":
            down = {"type": "rawKeyDown", "key": "Backspace",
                    "code": "Backspace", "windowsVirtualKeyCode": 8}
        else:
            down = {"type": "keyDown", "key": key, "text": key}
        self.send("Input.dispatchKeyEvent", down)
        self.send("Input.dispatchKeyEvent", {"type": "keyUp",
                                             "key": down["key"]})

    def type(self, keys):
        for key in keys:
            self.press(key)

    def paste(self, text):
        """Pastes text into the terminal: all of it reaches the page at once,
        as keys typed faster than the game reads them would."""
        self.evaluate("""(() => {
          const data = new DataTransfer();
          data.setData('text/plain', %s);
          document.activeElement.dispatchEvent(new ClipboardEvent('paste',
              {clipboardData: data, bubbles: true, cancelable: true}));
        })()""" % json.dumps(text))

    def screenshot(self, path):
        png = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(png))


def screen_text(rows):
    """The terminal's rows as lines: a full row goes on in the next one."""
    return "".join(row if len(row) >= COLUMNS else row + "\n" for row in rows)


def last_feedback(screen):
    found = re.findall(r"(%s|%s)\n\nYou (?:now )?have (\d+) points!!! "
                       % (re.escape(RIGHT), re.escape(WRONG)), screen)
    if not found:
        raise Failure("no answer's feedback on the screen:\n" + screen)
    message, score = found[-1]
    return message == RIGHT, int(score)


def check(condition, what, state=None):
    if not condition:
        shown = "\nThe screen shows:\n" + state["screen"] if state else ""
        raise Failure(what + shown)


def banner(turn):
    return "*****************QUESTION #%d*****************" % turn


def waits_at_question(turn):
    return lambda s: (banner(turn) in s["screen"]
                      and s["screen"].rstrip().endswith("Which one is it?\n:"))


def play_whole_game(page, screenshot):
    state = page.wait_for("the title and the menu", lambda s: s["screen"]
                          .rstrip().endswith("Q - quit\n:"))
    check(page.evaluate("document.title") == "Ponderoo", "the page's title")
    check("*** PONDEROO ***" in state["rows"][0], "the game's title", state)
    check(len(state["rows"]) >= 24, "a terminal of 24 rows or more", state)
    check(state["focused"] == "xterm-helper-textarea",
          "the terminal has the keyboard focus", state)

    # A wrong key at the menu: the error text, once, and the menu reads again.
    page.type("x\r")
    state = page.wait_for("the menu's error", lambda s: MENU_ERROR in s["screen"])
    state = page.settled()
    check(state["screen"].count(MENU_ERROR) == 1, "one error text", state)
    check(state["screen"].rstrip().endswith(MENU_ERROR + "\n:"),
          "the menu waits again after its error", state)

    # Backspace takes the q back before Enter: no quitting. The i and a line
    # typed ahead of the pause arrive together; the pause drops that line.
    page.type("q\b")
    page.paste("i\nzz")
    state = page.wait_for("the instructions and their pause",
                          lambda s: PAUSE_PROMPT in s["screen"])
    state = page.settled()
    check(INSTRUCTIONS_START in state["screen"], "the instructions", state)
    check(":i\n" in state["screen"], "the menu line shows i alone", state)
    check(state["screen"].rstrip(" \n").endswith(PAUSE_PROMPT.rstrip()),
          "the first pause waits though keys were typed before it", state)

    # Each pause takes one key, which it does not echo, and ends its line.
    page.press("k")
    state = page.wait_for("the game's start and its pause",
                          lambda s: GAME_START in s["screen"])
    state = page.settled()
    check(state["screen"].count(PAUSE_PROMPT) == 2
          and state["screen"].rstrip(" \n").endswith(PAUSE_PROMPT.rstrip()),
          "the second pause waits", state)
    check(PAUSE_PROMPT + "\n" in state["screen"]
          and PAUSE_PROMPT + "k" not in state["screen"],
          "the first pause's key is not echoed and its line ends", state)
    page.press(" ")

    # Twenty answers: e-acute is one wrong answer, and two lines typed ahead
    # answer two questions.
    score = 0
    turn = 1
    page.wait_for("question 1", waits_at_question(1))
    while turn <= 20:
        if turn == 3:
            answered, typed = 1, "\u00e9\r"
            page.type(typed)
        elif turn == 5:
            answered, typed = 2, "a\nb\n"
            page.paste(typed)
        else:
            answered, typed = 1, "abcd"[turn % 4] + "\r"
            page.type(typed)
        turn += answered
        if turn <= 20:
            state = page.wait_for("question %d" % turn,
                                  waits_at_question(turn))
        else:
            state = page.wait_for("the rating", lambda s: s["screen"].rstrip(
                " \n").endswith(PAUSE_PROMPT.rstrip()))
        state = page.settled()
        check(banner(turn + 1) not in state["screen"],
              "no question answered that the player did not answer", state)
        right, now = last_feedback(state["screen"])
        if turn - answered == 3:
            check(": \u00e9\n" + WRONG in state["screen"],
                  "e-acute echoed, and one wrong answer", state)
        gained = now - score
        if answered == 1:
            check(gained == (25 if right else 0), "the score adds up", state)
        else:
            check(gained in ((25, 50) if right else (0, 25)),
                  "the score adds up over two answers", state)
        score = now

    # The rating for the score, with the closing pause on the same line.
    opening, closing = next((o, c) for low, o, c in RATINGS if score >= low)
    check(opening + str(score) + closing in state["screen"],
          "the rating for %d points" % score, state)
    rating_line = next(line for line in state["screen"].split("\n")
                       if opening + str(score) in line)
    check(rating_line.rstrip().endswith(PAUSE_PROMPT.rstrip()),
          "the closing pause follows the rating on its line", state)
    check(any(len(row) >= COLUMNS for row in state["rows"]),
          "a terminal of 80 columns or more", state)
    page.screenshot(screenshot)

    page.press("\r")
    state = page.wait_for("the page's note", lambda s: s["noteShown"])
    check(GAME_OVER_NOTE in state["note"] and PLAY_AGAIN in state["note"],
          "the page says the game is over and offers another", state)
    check(state["focusedText"] == PLAY_AGAIN, "the offer has the focus", state)
    check(page.settled()["screen"].rstrip(" \n").endswith(
        PAUSE_PROMPT.rstrip()), "the closing pause ends the game", state)
    return score


def play_again_and_quit(page):
    page.press("\r")  # on the offer to play again
    state = page.wait_for("a new game's menu", lambda s: s["screen"]
                          .rstrip().endswith("Q - quit\n:"))
    check(not state["noteShown"], "the note goes with a new game", state)
    check("*** PONDEROO ***" in state["rows"][0] and banner(1) not in
          state["screen"], "the new game starts on a clean terminal", state)
    check(state["focused"] == "xterm-helper-textarea",
          "the terminal has the focus again", state)
    page.type("Q\r")
    state = page.wait_for("the note after Q", lambda s: s["noteShown"])
    check(GAME_OVER_NOTE in state["note"], "the page's note after Q", state)


def check_page_events(browser, origin):
    """No script error, no failed load, nothing fetched from elsewhere."""
    problems = []
    for event in browser.events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            problems.append("script error: %s" % params["exceptionDetails"])
        elif method == "Runtime.consoleAPICalled" and params["type"] in (
                "error", "assert"):
            problems.append("console error: %s" % params["args"])
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            problems.append("browser error: %s" % params["entry"]["text"])
        elif method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if not url.startswith((origin + "/", "data:")):
                problems.append("fetched from elsewhere: " + url)
        elif method == "Network.responseReceived":
            if params["response"]["status"] >= 400:
                problems.append("%d for %s" % (params["response"]["status"],
                                               params["response"]["url"]))
    if problems:
        raise Failure("\n".join(problems))


def site_sizes(directory):
    """The site's size and its .wasm's, as stored and as gzip -9 sends them."""
    sizes = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as file:
            data = file.read()
        sizes[name] = (len(data), len(gzip.compress(data, compresslevel=9)))
    total = tuple(sum(size[i] for size in sizes.values()) for i in (0, 1))
    wasm = next(size for name, size in sizes.items() if name.endswith(".wasm"))
    return ("the site: %d bytes, %d with gzip -9; its .wasm: %d bytes, %d "
            "with gzip -9" % (total + wasm))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", required=True)
    parser.add_argument("--chromium", default="")
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()

    chromium = args.chromium or shutil.which("chromium")
    if not chromium or not os.access(chromium, os.X_OK):
        print("skipped: no Chromium to play the page in (set "
              "PONDEROO_CHROMIUM, or on Debian: apt-get install chromium)")
        return SKIP
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)

    site = Site(args.site)
    browser = Browser(chromium, args.work_dir)
    try:
        page = Page(browser, site.origin + "/")
        score = play_whole_game(page, args.screenshot)
        play_again_and_quit(page)
        check_page_events(browser, site.origin)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        browser.close()
        site.close()
    print("a whole game played in %s: %d points; screenshot of the rating in %s"
          % (chromium, score, args.screenshot))
    print(site_sizes(args.site))
    return 0


if __name__ == "__main__":
    sys.exit(main())
