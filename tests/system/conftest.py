"""Fixtures of the system tests: the built program, its packages and the tools
that judge them, run as a player, a packager or a builder would.

CTest runs each module through ponderoo_system_test() (system_tests.cmake),
which passes --build-facts, the JSON file of this build's facts; by hand:

    python3 -m pytest tests/system/test_game.py \\
        --build-facts=build/default/tests/system/build-facts-Debug.json

Options: --program=PATH plays another program than the build's (an installed
one: the emulator, if any, still runs it); --case=ID keeps the one test
test_ID, or the parametrized cases of that id; --missing-tool=NAME skips every test, saying that NAME
is not installed.

The run's exit status is pytest's, except that a run that skipped a test and
failed none ends with 77, which CTest reports as skipped.

Fixtures:

build_facts   the facts, a dict: "program", "emulator" (a list), "source_dir",
              "binary_dir", the install directories ("install_full_gamesdir",
              ...), "version", "compile_flags", "nm", "cpack", ... (the keys
              are set in system_tests.cmake with ponderoo_build_fact()).
program       the command that starts the program: the emulator, then it.
scratch       an empty directory of the test's own under the build tree.
run           run(command, stdin=b"", stdout=None, stderr=None, env=None,
              timeout=None, name="run", cwd=None, ignore_signals=()) runs a
              program under the time limit, in a session of its own, and
              returns a Result (status, negative for a signal as subprocess
              gives it; stdout, stderr as bytes). stdin
              may be bytes, a path, an open file or descriptor, or CLOSED;
              stdout and stderr a path, a file, a descriptor or CLOSED, and by
              default a file in scratch. Every file any program writes during
              the run is bounded (OUTPUT_BOUND); one that met the bound fails
              the test, saying so.
tool          tool(command, ...) is run() with LC_ALL=C.UTF-8 and LANGUAGE
              unset, for tools whose words are read; Result.text() decodes.
transcript    the golden transcript: .input and .output (bytes), with
              PAUSE_MARK where the program shows its pause.
game_texts    the game's texts as the tests expect them, and the consoles'
              own (pause_prompt, input_failed, output_failed): a dict.
whole_game    whole_game(command) plays the transcript's game with `command`
              (any program: the build's, an installed one, one under valgrind)
              and checks all of it, byte for byte where libfaketime can stop
              the clock at the transcript's second.
"""

import json
import os
import re
import resource
import shutil
import signal
import subprocess
from dataclasses import dataclass
from pathlib import Path

import pytest

# Every file a program writes during a run is bounded to this: a whole game
# writes about 10 KB, so a program that meets it would have written without
# end.
OUTPUT_BOUND = 4 * 1024 * 1024

PAUSE_MARK = b"[pause]\n"

# The second the transcript's game starts at (the tests' kTestSeed).
TRANSCRIPT_TIME = "2025-12-22 00:00:00"

# Wine's command interpreter, which the Windows program's pause runs, writes
# this and no line break after it.
WINE_PAUSE_PROMPT = b"Press any key to continue... "

SKIPPED_STATUS = 77

CLOSED = object()


def pytest_addoption(parser):
    group = parser.getgroup("ponderoo")
    group.addoption("--build-facts", help="the build's facts (JSON)")
    group.addoption("--program", help="the program to play instead of the build's")
    group.addoption("--case", help="the id of the one parametrized case to run")
    group.addoption("--missing-tool", help="skip every test: this tool is missing")


def pytest_configure(config):
    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    if hard != resource.RLIM_INFINITY and hard < OUTPUT_BOUND:
        raise pytest.UsageError(f"the file size limit {hard} is below the bound")
    resource.setrlimit(resource.RLIMIT_FSIZE, (OUTPUT_BOUND, hard))


def pytest_collection_modifyitems(config, items):
    case = config.getoption("--case")
    if case is not None:
        kept = [item for item in items
                if item.name == f"test_{case}"
                or (hasattr(item, "callspec") and item.callspec.id == case)]
        config.hook.pytest_deselected(
            items=[item for item in items if item not in kept])
        items[:] = kept
    missing = config.getoption("--missing-tool")
    if missing:
        for item in items:
            item.add_marker(pytest.mark.skip(reason=f"{missing} is not installed"))


def pytest_sessionfinish(session, exitstatus):
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if exitstatus == 0 and reporter is not None and reporter.stats.get("skipped"):
        session.exitstatus = SKIPPED_STATUS


# --- The build.

@pytest.fixture(scope="session")
def build_facts(pytestconfig):
    path = pytestconfig.getoption("--build-facts")
    if not path:
        raise pytest.UsageError(
            "--build-facts=<build>/tests/system/build-facts-<config>.json is needed")
    return json.loads(Path(path).read_text(encoding="utf-8"))


@pytest.fixture(scope="session")
def program(build_facts, pytestconfig):
    path = pytestconfig.getoption("--program") or build_facts["program"]
    return [*build_facts["emulator"], path]


@pytest.fixture
def scratch(build_facts, request):
    name = re.sub(r"[^A-Za-z0-9_.-]+", "_", request.node.name)
    module = Path(request.node.path).stem
    path = Path(build_facts["binary_dir"]) / "tests" / "system" / "scratch" / module / name
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


@pytest.fixture(scope="module")
def module_scratch(build_facts, request):
    """An empty directory that a module's tests share, of this run's own: CTest
    may run two cases of one module at once."""
    case = re.sub(r"[^A-Za-z0-9_.-]+", "_", request.config.getoption("--case") or "all")
    path = (Path(build_facts["binary_dir"]) / "tests" / "system" / "scratch"
            / Path(request.module.__file__).stem / f"shared-{case}")
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)
    return path


# --- Running programs.

@dataclass
class Result:
    command: list
    status: int
    stdout: bytes
    stderr: bytes

    @property
    def signal(self):
        """The signal that ended the program, or None."""
        return signal.Signals(-self.status) if self.status < 0 else None

    def text(self):
        return self.stdout.decode("utf-8", "replace") + self.stderr.decode(
            "utf-8", "replace")

    def expect_status(self, expected):
        """Fails the test, showing the run, unless it ended with `expected`."""
        if self.status != expected:
            pytest.fail(f"status {self.status}, expected {expected}: {self.describe()}",
                        pytrace=False)

    def describe(self):
        return (f"{' '.join(map(str, self.command))}: status {self.status}\n"
                f"--- standard output ---\n{self.stdout.decode('utf-8', 'replace')}\n"
                f"--- standard error ---\n{self.stderr.decode('utf-8', 'replace')}")


class Runner:
    def __init__(self, scratch, timeout):
        self.scratch = scratch
        self.timeout = timeout

    def _open_input(self, stdin, name, closed):
        if stdin is CLOSED:
            closed.append(0)
            return None, None
        if isinstance(stdin, (bytes, bytearray)):
            path = self.scratch / f"{name}.in"
            path.write_bytes(stdin)
            stdin = path
        if isinstance(stdin, (str, Path)):
            opened = open(stdin, "rb")
            return opened, opened
        return stdin, None

    def _open_output(self, target, name, suffix, closed):
        if target is CLOSED:
            closed.append(1 if suffix == "out" else 2)
            return None, None, None
        if target is None:
            target = self.scratch / f"{name}.{suffix}"
        if isinstance(target, (str, Path)):
            opened = open(target, "wb")
            return opened, opened, Path(target)
        return target, None, None

    def __call__(self, command, *, stdin=b"", stdout=None, stderr=None, env=None,
                 timeout=None, name="run", cwd=None, ignore_signals=()):
        command = [str(part) for part in command]
        timeout = timeout or self.timeout
        closed = []
        opened = []
        child_stdin, file = self._open_input(stdin, name, closed)
        opened.append(file)
        child_stdout, file, out_path = self._open_output(stdout, name, "out", closed)
        opened.append(file)
        child_stderr, file, err_path = self._open_output(stderr, name, "err", closed)
        opened.append(file)

        def prepare_child():
            for descriptor in closed:
                os.close(descriptor)
            for number in ignore_signals:
                signal.signal(number, signal.SIG_IGN)

        try:
            # A session of its own, so that a program that hangs is ended with
            # every process it started (an emulator's, a shell's).
            process = subprocess.Popen(
                command, stdin=child_stdin, stdout=child_stdout,
                stderr=child_stderr, env=env, cwd=cwd, start_new_session=True,
                preexec_fn=prepare_child if closed or ignore_signals else None)
            try:
                status = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                pytest.fail(f"{' '.join(command)} did not end within {timeout} s")
        finally:
            for file in opened:
                if file is not None:
                    file.close()
        outputs = [path.read_bytes() if path else b"" for path in (out_path, err_path)]
        result = Result(command, status, *outputs)
        bounded = [path for path in (out_path, err_path)
                   if path and path.stat().st_size >= OUTPUT_BOUND]
        if status == -signal.SIGXFSZ or bounded:
            pytest.fail(f"{' '.join(command)} wrote {OUTPUT_BOUND} bytes into a file "
                        "and was stopped there: it would have written without end")
        return result


def tool_environment(env=None):
    """The environment for a tool whose words are read: C.UTF-8, no LANGUAGE."""
    environment = dict(os.environ if env is None else env)
    environment["LC_ALL"] = "C.UTF-8"
    environment.pop("LANGUAGE", None)
    return environment


@pytest.fixture
def run(scratch, build_facts):
    return Runner(scratch, float(build_facts["program_timeout"]))


@pytest.fixture(scope="module")
def module_run(module_scratch, build_facts):
    """run() for module-scoped fixtures, its files in module_scratch."""
    return Runner(module_scratch, float(build_facts["program_timeout"]))


@pytest.fixture
def tool(run):
    def run_tool(command, *, env=None, **arguments):
        return run(command, env=tool_environment(env), **arguments)
    return run_tool


# --- What the game writes.

@dataclass
class Transcript:
    input: bytes
    output: bytes


@pytest.fixture(scope="session")
def transcript(build_facts):
    directory = Path(build_facts["source_dir"]) / "tests" / "transcript"
    return Transcript((directory / "whole_game.in").read_bytes(),
                      (directory / "whole_game.out").read_bytes())


@pytest.fixture(scope="session")
def game_texts(build_facts):
    path = (Path(build_facts["binary_dir"]) / "tests" / "system" / "scratch"
            / f"game_texts-{os.getpid()}.json")
    path.parent.mkdir(parents=True, exist_ok=True)
    command = [*build_facts["emulator"], build_facts["game_texts_program"], path]
    # An emulator's own complaints (Wine's, that it has no display) are
    # shown only if the program fails.
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT,
                          timeout=float(build_facts["program_timeout"]))
    assert done.returncode == 0, \
        f"{command} ended with status {done.returncode}:\n{done.stdout.decode()}"
    try:
        return json.loads(path.read_text(encoding="utf-8"))
    finally:
        path.unlink()


@pytest.fixture(scope="session")
def pause_as_shown(build_facts, game_texts):
    """What the program writes at a pause: the console's prompt, and the line
    break after the key; or, on Windows, the command interpreter's."""
    if build_facts["windows"]:
        return WINE_PAUSE_PROMPT
    return game_texts["pause_prompt"].encode() + b"\n"


def line_breaks_as_lf(output, windows):
    """The output with its line breaks as LF, once they are all of the
    platform's own: CR LF on Windows, LF elsewhere."""
    if windows:
        rest = output.replace(b"\r\n", b"")
        assert b"\r" not in rest and b"\n" not in rest, \
            "a line break not written as CR LF"
        return output.replace(b"\r\n", b"\n")
    assert b"\r" not in output, "a carriage return in the output"
    return output


@pytest.fixture
def whole_game(run, build_facts, transcript, game_texts, pause_as_shown):
    """Plays the transcript's game with a command and checks it whole: its
    status, every turn and pause, the closing rating and pause; and, where
    libfaketime can stop the program's clock at the transcript's second, the
    output byte for byte. Where it cannot, the checks that hold are made and
    the test is skipped, saying why."""
    def play(command, *, env=None):
        environment = dict(os.environ if env is None else env)
        faketime = build_facts.get("faketime_library")
        exact = bool(faketime) and not build_facts["windows"]
        if exact:
            environment.update(LD_PRELOAD=faketime, FAKETIME=TRANSCRIPT_TIME, TZ="UTC")
        result = run(command, stdin=transcript.input, env=environment,
                     name="whole_game")
        result.expect_status(0)
        output = line_breaks_as_lf(result.stdout, build_facts["windows"])
        expected = transcript.output.replace(PAUSE_MARK, pause_as_shown)
        assert output.startswith(game_texts["title_and_menu"].encode())
        for text, name in ((game_texts["banner_opening"].encode(), "turns"),
                           (pause_as_shown, "pauses"),
                           (game_texts["score_closing"].encode(), "answers scored")):
            assert output.count(text) == expected.count(text), \
                f"{name}: not as many as in the transcript\n{result.describe()}"
        assert output.endswith(pause_as_shown), "the run did not end with the closing pause"
        before_pause = output[:-len(pause_as_shown)].decode("utf-8")
        rating = re.escape(game_texts["final_score_opening"])
        assert re.search(rf"\n\n\n[^\n]*{rating}[0-9]+ [^\n]+$", before_pause), \
            "the closing pause does not follow the rating on its line"
        if build_facts["windows"]:
            # msvcrt's rand draws other questions than glibc's, whose the
            # transcript's are.
            print("whole game: the transcript's shape (the Windows C library "
                  "draws other questions)")
            return result
        if not exact:
            pytest.skip(f"{build_facts['faketime_unusable']}: the game's shape "
                        "was checked, not its bytes")
        assert output == expected, (
            "the game at the transcript's second is not the transcript, "
            "tests/transcript/whole_game.out, with its pauses' prompts\n"
            + result.describe())
        print("whole game: the transcript, byte for byte")
        return result
    return play
