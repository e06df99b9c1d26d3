"""The Windows program runs on a bare Windows: a console program for the
build's processor, whose import table names only DLLs that every Windows
has, which Windows may load at a random address and never runs its data."""

import pytest

pefile = pytest.importorskip("pefile", reason="pefile (python3-pefile) is not installed")

# What a bare Windows brings along. The MinGW run-times (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll) must be linked in, never imported.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}

# Each build's processor and optional header's magic.
IMAGES = {
    "4": (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
          pefile.OPTIONAL_HEADER_MAGIC_PE),
    "8": (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"],
          pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS),
}


def check_bare_windows_console_program(path, pointer_size):
    """The failures of the program at `path` as a bare Windows's console
    program for the processor of that pointer size."""
    image = pefile.PE(str(path))
    machine, magic = IMAGES[pointer_size]
    failures = []
    if image.FILE_HEADER.Machine != machine:
        failures.append(f"machine {image.FILE_HEADER.Machine:#x}, not {machine:#x}")
    if image.OPTIONAL_HEADER.Magic != magic:
        failures.append(f"optional header magic {image.OPTIONAL_HEADER.Magic:#x}")
    if image.OPTIONAL_HEADER.Subsystem != \
            pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]:
        failures.append("not a console program")
    # DYNAMIC_BASE: loaded anywhere, so that address space layout
    # randomisation moves it; NX_COMPAT: run with data execution prevention.
    for flag in ("IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE",
                 "IMAGE_DLLCHARACTERISTICS_NX_COMPAT"):
        if not image.OPTIONAL_HEADER.DllCharacteristics & pefile.DLL_CHARACTERISTICS[flag]:
            failures.append(f"DllCharacteristics lacks {flag}")
    imported = {entry.dll.decode().lower()
                for entry in getattr(image, "DIRECTORY_ENTRY_IMPORT", [])}
    failures += [f"imports {dll}, which Windows does not ship"
                 for dll in sorted(imported - SYSTEM_DLLS)]
    # A program that runs at all reaches Windows through KERNEL32.
    if "kernel32.dll" not in imported:
        failures.append("no import of KERNEL32.dll found")
    return failures, imported


def test_imports(build_facts):
    failures, imported = check_bare_windows_console_program(
        build_facts["program"], build_facts["pointer_size"])
    assert not failures, "\n".join(failures)
    print(f"imports only: {sorted(imported)}")
