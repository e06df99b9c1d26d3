"""A whole scripted game of the built program under valgrind: no memory error
and no leak, and the game the transcript's."""

from flags import has_exceptions


def test_whole_game(whole_game, build_facts):
    if has_exceptions(build_facts):
        # libstdc++'s emergency pool stays reachable to the end; what it
        # holds is heap_blocks' to judge. Every block lost is still an error.
        premise = "built with exceptions: blocks still reachable allowed"
        leak_kinds = "definite,indirect,possible"
    else:
        premise = "built without exceptions: any block left at exit is an error"
        leak_kinds = "all"
    print(f"valgrind: {premise}")
    whole_game([build_facts["valgrind"], "--error-exitcode=1", "--leak-check=full",
                "--show-leak-kinds=all", f"--errors-for-leak-kinds={leak_kinds}",
                "--quiet", build_facts["program"]])
