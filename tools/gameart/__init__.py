"""Drawing code of the game's art; tools/gen_game_art.py runs it."""
