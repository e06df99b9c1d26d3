"""The Windows installer, made by cpack from this build, and run under Wine as
a user runs it: built twice to the same bytes, with the program's version and
icon; installed silently, for the user alone, with what the install rules put
in the package, a Start menu shortcut and an entry in the list of installed
programs; the installed program played; and uninstalled silently by the
command that the list runs, leaving nothing of the game in the user's files,
the temporary folder or the registry, HKEY_LOCAL_MACHINE's included.

It installs into the Wine prefix of the environment (WINEPREFIX), the one the
suite's other Windows tests run in, and stops before it if Ponderoo is
installed there already. The tests share one install, in file order."""

import os
import re
import resource
import shutil
import struct
import subprocess
import time
from pathlib import Path
from types import SimpleNamespace

import pefile
import pytest

from conftest import line_breaks_as_lf, tool_environment

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ponderoo"
WOW64_SOFTWARE = r"HKLM\Software\Wow6432Node"
VERSION_KEYS = ("ProductName", "ProductVersion", "FileVersion", "CompanyName",
                "LegalCopyright")
# A Wine prefix's HKEY_LOCAL_MACHINE exports to about 6 MiB in each view.
REGISTRY_EXPORT_BOUND = 64 * 1024 * 1024
# NSIS's own temporary names: the uninstaller's copy (~nsu.tmp\Un.exe, or
# Au_.exe in older releases) and the plug-ins' folder (nsXXXX.tmp).
NSIS_TEMPORARY = re.compile(r"(~nsu|^ns[0-9A-Z]+\.tmp$|^[A-Z]u_\.exe$)", re.IGNORECASE)


@pytest.fixture(scope="module")
def installers(module_run, module_scratch, build_facts):
    """The installer made twice by cpack, each with cpack's staging of the
    install tree that it packed."""
    made = []
    for build in ("first", "second"):
        result = module_run([build_facts["cpack"], "-G", "NSIS", "-C", build_facts["config"],
                             "--config", Path(build_facts["binary_dir"]) / "CPackConfig.cmake",
                             "-B", module_scratch / build],
                            env=tool_environment(), name=f"cpack-{build}")
        installer = module_scratch / build / build_facts["installer_name"]
        assert result.status == 0 and installer.exists(), result.describe()
        staged = next((module_scratch / build / "_CPack_Packages").glob("*/NSIS/*/"))
        made.append(SimpleNamespace(path=installer, staged=staged))
    return made


def test_two_builds_are_the_same_bytes(installers):
    first, second = (installer.path.read_bytes() for installer in installers)
    assert first == second, "two builds of the installer differ"
    print(f"{installers[0].path.name}: two builds, the same {len(first)} bytes")


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", None) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({key.decode(): value.decode()
                                for key, value in table.entries.items()})
    return strings


def icon_images(pe):
    """The data of each RT_ICON resource: one image of an icon each."""
    images = []
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_ICON"]:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                images.append(pe.get_data(data.OffsetToData, data.Size))
    return images


def ico_images(path):
    """The images of an .ico file, as its directory lists them."""
    ico = path.read_bytes()
    _, kind, count = struct.unpack_from("<HHH", ico, 0)
    assert kind == 1, f"{path} is not an icon file"
    images = []
    for index in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * index + 8)
        images.append(ico[offset:offset + size])
    return images


def test_an_nsis_installer_with_the_programs_version_and_icon(installers, build_facts):
    installer = pefile.PE(str(installers[0].path))
    assert b"\xef\xbe\xad\xdeNullsoftInst" in installer.get_overlay(), \
        "the file carries no NSIS installer"
    program = version_strings(pefile.PE(build_facts["program"]))
    ours = version_strings(installer)
    for key in VERSION_KEYS:
        assert program.get(key), f"the program has no {key}"
        assert ours.get(key) == program[key], f"the installer's {key}"
    assert program["ProductVersion"] == build_facts["version"]
    images = icon_images(installer)
    for index, image in enumerate(ico_images(Path(build_facts["icon"]))):
        assert image in images, f"the installer lacks image {index} of the program's icon"


# --- Under Wine.

class Wine:
    def __init__(self, runner, emulator):
        self.runner = runner
        self.emulator = emulator

    def __call__(self, *arguments, check=True, name="wine"):
        result = self.runner([*self.emulator, *arguments], env=tool_environment(),
                             name=name)
        if check:
            assert result.status == 0, result.describe()
        return result

    def output(self, *arguments):
        return self(*arguments).stdout.decode("utf-8").replace("\r", "").strip()

    def variable(self, name):
        return self.output("cmd.exe", "/c", f"echo %{name}%")

    def unix_path(self, windows_path):
        return Path(self.output("winepath.exe", "-u", windows_path))

    def registry_values(self, key):
        """The key's values, name to (type, value), or None without the key."""
        result = self(r"reg.exe", "query", key, check=False, name="reg-query")
        if result.status != 0:
            return None
        values = {}
        for line in result.stdout.decode("utf-8").replace("\r", "").splitlines():
            match = re.match(r"^    (.+?)    (REG_\w+)    (.*)$", line)
            if match:
                values[match[1]] = (match[2], match[3])
        return values

    def registry(self, root, path):
        """The keys below root, exported: each key's name with its block of
        values. A prefix's HKEY_LOCAL_MACHINE exports to several MiB, past the
        bound of the suite's runs, so the export has a bound of its own."""
        def export_bound():
            _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
            resource.setrlimit(resource.RLIMIT_FSIZE, (REGISTRY_EXPORT_BOUND, hard))
        command = [*self.emulator, "reg.exe", "export", root, str(path), "/y"]
        status = subprocess.run(command, env=tool_environment(), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=export_bound, timeout=self.runner.timeout,
                                check=False).returncode
        assert status == 0, f"{' '.join(command)} ended with status {status}"
        assert path.stat().st_size < REGISTRY_EXPORT_BOUND, f"{path} met its bound"
        blocks = {}
        key = None
        for line in path.read_bytes().decode("utf-16").splitlines():
            if line.startswith("["):
                key = line
                blocks[key] = []
            elif key and line:
                blocks[key].append(line)
        return blocks


def game_processes(windows_names):
    """The command lines of this Wine prefix's processes that name the game's
    folders or its uninstaller: Wine shows a program's Windows command line
    in /proc, and each of its processes has the prefix in its environment."""
    prefix = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine")).encode()
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            line = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(
                "utf-8", "replace")
            environment = (entry / "environ").read_bytes().split(b"\0")
        except OSError:
            continue
        if (b"WINEPREFIX=" + prefix in environment
                and any(name.lower() in line.lower() for name in windows_names)):
            found.append(line)
    return found


def snapshot(wine, folders, module_scratch, name):
    files = {path.relative_to(folders.unix_profile).as_posix()
             for path in folders.unix_profile.rglob("*")}
    # The 32-bit programs' view of HKEY_LOCAL_MACHINE\Software is a key of
    # its own, which an export of the whole hive leaves out.
    machine = wine.registry("HKLM", module_scratch / f"{name}-hklm.reg")
    if wine.registry_values(WOW64_SOFTWARE) is not None:
        machine.update(wine.registry(WOW64_SOFTWARE, module_scratch / f"{name}-hklm-wow64.reg"))
    return SimpleNamespace(
        files=files,
        user=wine.registry("HKCU", module_scratch / f"{name}-hkcu.reg"),
        machine=machine)


@pytest.fixture(scope="module")
def wine(module_run, build_facts):
    return Wine(module_run, build_facts["emulator"])


@pytest.fixture(scope="module")
def installed(installers, wine, module_scratch):
    local_app_data = wine.variable("LOCALAPPDATA")
    install_dir = local_app_data + r"\Programs\Ponderoo"
    folders = SimpleNamespace(
        install_dir=install_dir,
        program=install_dir + r"\ponderoo.exe",
        shortcut=wine.variable("APPDATA")
        + r"\Microsoft\Windows\Start Menu\Programs\Ponderoo.lnk",
        temp=wine.variable("TEMP"))
    folders.unix_install_dir = wine.unix_path(install_dir)
    folders.unix_shortcut = wine.unix_path(folders.shortcut)
    folders.unix_profile = wine.unix_path(wine.variable("USERPROFILE"))
    folders.unix_temp = wine.unix_path(folders.temp)
    if wine.registry_values(UNINSTALL_KEY) is not None or folders.unix_install_dir.exists():
        pytest.fail(f"Ponderoo is installed in this Wine prefix already ({install_dir}); "
                    "the test installs only where it is not")
    folders.before = snapshot(wine, folders, module_scratch, "before")
    wine(installers[0].path, "/S", name="install")
    return folders


@pytest.fixture(scope="module")
def install_tree(module_run, module_scratch, build_facts):
    """What a plain cmake --install of the build holds."""
    staging = module_scratch / "install-tree"
    result = module_run([build_facts["cmake"], "--install", build_facts["binary_dir"],
                         "--config", build_facts["config"], "--prefix", staging],
                        env=tool_environment(), name="install-tree")
    assert result.status == 0, result.describe()
    return staging


def files_below(root):
    return {path.relative_to(root).as_posix() for path in root.rglob("*") if path.is_file()}


def test_installs_the_install_tree_and_its_uninstaller(installed, installers, install_tree):
    installed_files = files_below(installed.unix_install_dir)
    assert installed_files == files_below(install_tree) | {"Uninstall.exe"}
    staged = installers[0].staged
    for name in sorted(files_below(staged)):
        assert (installed.unix_install_dir / name).read_bytes() == \
            (staged / name).read_bytes(), f"{name} is not the packed file"


def read_shortcut(path):
    """A Shell Link's target, working folder and icon ("path,index")."""
    link = path.read_bytes()
    header_size, = struct.unpack_from("<I", link, 0)
    flags, = struct.unpack_from("<I", link, 20)
    icon_index, = struct.unpack_from("<i", link, 56)
    has_id_list, has_link_info, unicode = flags & 0x01, flags & 0x02, flags & 0x80
    assert header_size == 76 and has_link_info and unicode, \
        f"{path} is no Unicode Shell Link with a target path"
    offset = 76
    if has_id_list:
        id_list_size, = struct.unpack_from("<H", link, offset)
        offset += 2 + id_list_size
    link_info_size, = struct.unpack_from("<I", link, offset)
    base_path_offset, = struct.unpack_from("<I", link, offset + 16)
    start = offset + base_path_offset
    target = link[start:link.index(b"\0", start)].decode("latin-1")
    offset += link_info_size
    strings = {}
    for name, bit in (("name", 0x04), ("relative_path", 0x08), ("working_dir", 0x10),
                      ("arguments", 0x20), ("icon", 0x40)):
        if flags & bit:
            count, = struct.unpack_from("<H", link, offset)
            offset += 2
            # Wine counts the string's NUL too.
            strings[name] = link[offset:offset + 2 * count].decode("utf-16-le").rstrip("\0")
            offset += 2 * count
    return target, strings.get("working_dir", ""), f"{strings.get('icon', '')},{icon_index}"


def test_the_start_menu_shortcut_starts_the_program(installed):
    assert installed.unix_shortcut.exists(), f"no shortcut {installed.shortcut}"
    target, working_dir, icon = read_shortcut(installed.unix_shortcut)
    assert (target, working_dir, icon) == \
        (installed.program, installed.install_dir, installed.program + ",0")


def test_the_list_of_installed_programs_has_its_entry(installed, wine, build_facts):
    entry = wine.registry_values(UNINSTALL_KEY)
    assert entry is not None, f"no {UNINSTALL_KEY}"
    uninstaller = f'"{installed.install_dir}\\Uninstall.exe"'
    assert entry.pop("EstimatedSize", (None,))[0] == "REG_DWORD", "no EstimatedSize"
    assert {name: value for name, (_, value) in entry.items()} == {
        "DisplayName": "Ponderoo",
        "DisplayVersion": build_facts["version"],
        "Publisher": "The Ponderoo developers",
        "DisplayIcon": installed.program + ",0",
        "InstallLocation": installed.install_dir,
        # Run in place (_?=), the uninstaller makes no copy of itself in the
        # temporary folder.
        "UninstallString": f"{uninstaller} _?={installed.install_dir}",
        "QuietUninstallString": f"{uninstaller} /S _?={installed.install_dir}",
        "NoModify": "0x1",
        "NoRepair": "0x1",
    }


def test_the_listed_size_is_the_installed_files(installed, wine):
    size_kib = int(wine.registry_values(UNINSTALL_KEY)["EstimatedSize"][1], 16)
    files_bytes = sum(path.stat().st_size for path in installed.unix_install_dir.rglob("*")
                      if path.is_file())
    files_kib = -(-files_bytes // 1024)
    assert abs(size_kib - files_kib) <= 4, \
        f"EstimatedSize is {size_kib} KiB, the files take {files_kib} KiB"


def test_the_installed_program_plays(installed, module_run, build_facts, game_texts):
    result = module_run([*build_facts["emulator"], installed.unix_install_dir / "ponderoo.exe"],
                        stdin=b"q\n", name="installed-quit")
    assert result.status == 0, result.describe()
    assert line_breaks_as_lf(result.stdout, True) == game_texts["title_and_menu"].encode()


def quiet_uninstall_command(wine):
    """The list's silent uninstall command, as arguments: the program, its
    switches, and _?=, which takes the rest of the line, spaces and all."""
    command = wine.registry_values(UNINSTALL_KEY)["QuietUninstallString"][1]
    match = re.fullmatch(r'"([^"]+)"((?: +[^ _][^ ]*)*)(?: +(_\?=.*))?', command)
    assert match, f"QuietUninstallString {command!r} is no command line"
    return [match[1], *match[2].split(), *([match[3]] if match[3] else [])]


@pytest.fixture(scope="module")
def uninstalled(installed, wine, module_scratch):
    """Uninstalled by the list's silent command; then, once the uninstaller
    and whatever it started have exited, what is left."""
    wine(*quiet_uninstall_command(wine), name="uninstall")
    names = [installed.install_dir, "Uninstall.exe", "~nsu"]
    deadline = time.monotonic() + 90
    while game_processes(names) and time.monotonic() < deadline:
        time.sleep(0.2)
    running = game_processes(names)
    assert not running, "the uninstall still runs after 90 s:\n" + "\n".join(running)
    return snapshot(wine, installed, module_scratch, "after")


def test_the_uninstall_leaves_no_file(installed, uninstalled):
    before, after = installed.before.files, uninstalled.files
    temp = installed.unix_temp.relative_to(installed.unix_profile).as_posix() + "/"
    # The temporary folder is shared with the suite's other programs, which
    # may run meanwhile: there, only NSIS's own names and the game's count.
    left = {path for path in after - before
            if not path.startswith(temp)
            or NSIS_TEMPORARY.search(path[len(temp):]) or "ponderoo" in path.lower()}
    assert not left, f"the uninstall left {sorted(left)}"
    assert not before - after - {path for path in before if path.startswith(temp)}, \
        f"the uninstall took {sorted(before - after)}"
    print(f"after the uninstall: nothing of the game in {installed.unix_profile}, "
          f"{installed.temp} included")


def changed_keys(before, after):
    return {key: lines for key, lines in after.items() if before.get(key) != lines}


def test_the_uninstall_leaves_the_registry_as_it_was(installed, uninstalled):
    # Wine's own settings, which it writes as programs run, are not ours.
    ours = {key: lines for key, lines in changed_keys(installed.before.user, uninstalled.user).items()
            if not key.lower().startswith(r"[hkey_current_user\software\wine")}
    gone = set(installed.before.user) - set(uninstalled.user)
    assert not ours and not gone, \
        f"the uninstall changed HKEY_CURRENT_USER: {sorted(ours) + sorted(gone)}"
    # HKEY_LOCAL_MACHINE: Wine keeps its devices' and services' state there,
    # which changes as programs run; nothing of the game may be added, and no
    # file to delete at the next start of Windows, which only an
    # administrator could have written.
    machine = changed_keys(installed.before.machine, uninstalled.machine)
    marks = ("ponderoo", "pendingfilerename", "~nsu",
             installed.install_dir.lower().replace("\\", "\\\\"))
    ours = {key: [line for line in lines if line not in installed.before.machine.get(key, [])]
            for key, lines in machine.items()
            if any(mark in (key + "\n".join(lines)).lower() for mark in marks)}
    assert not ours, f"the uninstall wrote into HKEY_LOCAL_MACHINE: {ours}"
    print(f"after the uninstall: nothing of the game in the registry "
          f"({len(machine)} of Wine's own keys in HKEY_LOCAL_MACHINE changed meanwhile)")
