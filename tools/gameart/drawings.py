"""Imports every module that registers drawings."""
from . import trucks, scenery, hud, buttons, screens  # noqa: F401
