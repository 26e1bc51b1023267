"""Drawing code for tools/make_ui_art.py."""
