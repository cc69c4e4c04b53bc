// Keeps the game and shell libraries non-empty before their first sources land.
