"""Imports every module that registers drawings."""
from . import trucks, scenery, hud  # noqa: F401
