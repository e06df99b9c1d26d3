"""The built program with its standard input from a file: what it writes and
the status it ends with, for a quit, the end of the input at the menu and in
the middle of a game, and a whole game (the golden transcript's)."""

from conftest import PAUSE_MARK, line_breaks_as_lf


def play(run, program, build_facts, keys):
    result = run(program, stdin=keys)
    return result, line_breaks_as_lf(result.stdout, build_facts["windows"])


def test_quit(run, program, build_facts, game_texts):
    result, output = play(run, program, build_facts, b"q\n")
    result.expect_status(0)
    assert output == game_texts["title_and_menu"].encode(), \
        "Q wrote more than the title and menu"


def test_end_of_input_at_menu(run, program, build_facts, game_texts):
    result, output = play(run, program, build_facts, b"")
    result.expect_status(0)
    assert output == game_texts["title_and_menu"].encode() + b"\n", \
        "the end of the input at the menu wrote more than one line break"


def test_end_of_input_mid_game(run, program, build_facts, game_texts, transcript,
                               pause_as_shown):
    result, output = play(run, program, build_facts, b"x\np\na\nb\n")
    result.expect_status(1)
    # The game's start is the transcript's, between its first two pauses.
    game_start = transcript.output.split(PAUSE_MARK)[1]
    opening = (game_texts["title_and_menu"] + game_texts["menu_error"]).encode() \
        + game_start + pause_as_shown
    assert output.startswith(opening), \
        "the bad choice was not answered once with the error before the game's start"
    assert output.count(game_texts["banner_opening"].encode()) == 3
    assert output.count(pause_as_shown) == 1
    assert output.endswith(game_texts["answer_prompt"].encode() + b"\n"), \
        "the run did not end at the third answer prompt with one line break"


def test_whole_game(whole_game, program):
    whole_game(program)
