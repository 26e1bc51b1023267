#pragma once
// The main menu's hand-over flag, kept below the games so that a game leaving for the main menu
// can set it without including the menus. MainMenuBase inherits it and reads it as its own.

struct MainMenuHandOver {
  // Set before loading a main menu that should open behind a rising curtain; the menu's
  // start clears it.
  static inline bool StartWithLoadingImage = false;
};
