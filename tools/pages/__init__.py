"""Drawing code for tools/make_pages.py: geometry, shared parts and one module per category."""
