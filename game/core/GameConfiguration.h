/*
 * Hands out the app's store ids and names as function-local static strings, each built on its
 * first call and returned by reference from then on.
 */
#pragma once
// The app's own identity: store ids and names. Constants only.
#include <string>

class GameConfiguration {
 public:
  static const std::string& IOSAppID() {
    static const std::string v = "1612345678";
    return v;
  }
  static const std::string& AndroidAppID() {
    static const std::string v = "com.fernhook.wimbly.book.painting.baby";
    return v;
  }
  // Gives the Android package id whatever the platform; IOSAppID has to be asked for by name.
  static const std::string& AppId() { return AndroidAppID(); }
  static const std::string& AppShortName() {
    static const std::string v = "wimbly";
    return v;
  }
  static const std::string& AppCompleteName() {
    static const std::string v = "Wimbly";
    return v;
  }
};
