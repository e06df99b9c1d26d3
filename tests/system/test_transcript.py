"""The golden transcript (tests/transcript), made again by its maker, is still
the one checked in: a change to what the game writes shows there, and is
made there by the transcript target."""

import pytest


@pytest.mark.parametrize("name", ["whole_game.in", "whole_game.out"])
def test_transcript_is_what_the_game_makes(name, run, build_facts, scratch):
    made = run([*build_facts["emulator"], build_facts["transcript_maker"],
                scratch / "whole_game.in", scratch / "whole_game.out"],
               name="maker")
    made.expect_status(0)
    checked_in = f"{build_facts['source_dir']}/tests/transcript/{name}"
    with open(checked_in, "rb") as file:
        assert (scratch / name).read_bytes() == file.read(), (
            f"{checked_in} is not what the game makes now ({scratch / name}). If "
            "the game's change is meant, make the transcript again with the "
            "build's transcript target.")
