"""A whole scripted game of the built program under valgrind: no memory error
and no leak, and the game the transcript's."""


def test_whole_game(whole_game, build_facts):
    whole_game([build_facts["valgrind"], "--error-exitcode=1", "--leak-check=full",
                "--show-leak-kinds=all", "--errors-for-leak-kinds=all", "--quiet",
                build_facts["program"]])
