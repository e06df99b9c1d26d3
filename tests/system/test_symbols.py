"""The functions the program imports and the code it holds: it runs no other
program, takes a time that lasts past 2038, and, built without exceptions,
holds none of the C++ run-time's exception machinery."""

import re

from flags import has_exceptions

# It runs no other program: none of the functions that would start one.
# (On Windows the pause is the command interpreter's, so `system` is.)
STARTERS = ["system", "popen", "execl", "execle", "execlp", "execv", "execve",
            "execvp", "execvpe", "fexecve", "posix_spawn", "posix_spawnp"]

# The exception machinery, as nm writes its names, mangled: a personality
# routine, the functions that throw and catch, the unwinder that throwing
# needs, and an emergency pool for exceptions (libstdc++'s, set aside on the
# heap at start-up, or libc++abi's fallback heap).
EXCEPTION_MACHINERY = [
    r"__gxx_personality_[a-z0-9]+",
    r"__cxa_(allocate_exception|throw|rethrow|begin_catch|end_catch)",
    r"_Unwind_(RaiseException|Resume)",
    r"[A-Za-z0-9_]*emergency_pool[A-Za-z0-9_]*",
    r"_GLOBAL__sub_I_eh_alloc[.a-z]*",
    r"[A-Za-z0-9_]*malloc_with_fallback[A-Za-z0-9_]*",
]


def imports_of(tool, build_facts):
    program = build_facts["program"]
    if build_facts["windows"]:
        # objdump lists each imported function as "<address> <hint> <name>".
        result = tool([build_facts["objdump"], "-p", program])
        pattern = r"\n\t[0-9a-f]+\t +[0-9]+  ([A-Za-z0-9_@]+)"
    else:
        # nm writes each import as "U name" or "U name@version".
        result = tool([build_facts["nm"], "--dynamic", "--undefined-only", program])
        pattern = r"U ([^@\n]+)"
    result.expect_status(0)
    imports = set(re.findall(pattern, result.stdout.decode()))
    # Every program imports something from its C library.
    assert imports, f"no imports read from {program}"
    return imports


def import_rules(build_facts):
    """The imports that the program must not have, and those it must."""
    if build_facts["windows"]:
        # msvcrt's `time` and `_time32` are 32-bit and return -1 from
        # January 2038 on.
        return {"time", "_time32"}, {"_time64"}
    forbidden, required = set(STARTERS), {"__libc_start_main"}
    if build_facts["pointer_size"] == "4":
        # A 32-bit time_t runs out in January 2038; glibc's 64-bit time() is
        # __time64.
        forbidden.add("time")
        required.add("__time64")
    return forbidden, required


def test_symbols(tool, build_facts):
    imports = imports_of(tool, build_facts)
    forbidden, required = import_rules(build_facts)
    failures = [f"imports {name}" for name in sorted(imports & forbidden)]
    failures += [f"does not import {name}" for name in sorted(required - imports)]

    if build_facts["sanitized"]:
        # The sanitizers' run-time unwinds the stack for its reports and
        # intercepts throwing, with functions of the same names.
        premise = "sanitized: the exception machinery is the sanitizers' own"
    elif has_exceptions(build_facts):
        premise = ("built with exceptions (the builder's -fexceptions): the "
                   "exception machinery may be there")
    else:
        premise = "built without exceptions: no exception machinery"
        result = tool([build_facts["nm"], build_facts["program"]])
        result.expect_status(0)
        symbols = result.stdout.decode()
        # A program whose symbols were stripped, or not read at all, would pass.
        assert re.search(r" T _?main\n", symbols), "no symbol table with main"
        # 32-bit Windows prefixes C names with an underscore.
        for pattern in EXCEPTION_MACHINERY:
            failures += [f"holds {match}" for match in
                         re.findall(rf" _?((?:{pattern})(?:@[^\n]*)?)\n", symbols)]
    print(f"symbols: {premise}; imports checked: {len(imports)}")
    assert not failures, "\n".join(failures) + f"\n--- imports ---\n{sorted(imports)}"
