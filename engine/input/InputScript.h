#pragma once
// A scripted session: taps, drags, key presses, screenshots and dumps at given times, fed to
// Input as if a child and a keyboard were there (tests, the app's --script flag). Owned by
// the app runner; points at nothing but the callbacks it was handed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"

namespace engine {

// One command a line, "#" starts a comment, times in seconds since the run began:
//   1.0 tap 300 400            press and release 0.05 s later (window pixels, origin top-left)
//   1.0 tap @PlayButton        the centre of the named active object on screen
//   2.0 down 100 100 [finger]  also move, up; with a finger id it is a touch, else the mouse
//   2.5 drag 100 100 900 500 0.8 [finger]     or: drag @From @To 0.8 [finger]
//       [at 480]                   moves 480 times a second (several a frame), not once a frame
//   2.8 key Escape             an SDL key name
//   3.0 screenshot out.png | dump objects.json | quit
class InputScript {
 public:
  struct Callbacks {
    // The screen point for "@Name"; nullopt when no active object of that name is on screen.
    std::function<std::optional<Vec2>(const std::string& name)> locate;
    std::function<void(const std::string& path)> screenshot;
    std::function<void(const std::string& path)> dump;
    std::function<void()> quit;
  };

  InputScript() = default;
  explicit InputScript(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}
  void SetCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

  // False when the file cannot be read. Bad lines are errors (logged with their line
  // number) and skipped; the rest still runs.
  bool LoadFile(const std::string& path);
  void LoadText(const std::string& text);

  // Runs everything due by `now` (seconds since the run began) and moves drags along.
  // Call once a frame, before Input::BeginFrame.
  void Update(double now);
  // Every command has run and no press is still held.
  bool Finished() const;

  // "script line N: ..." for every bad line and every target that was not found.
  const std::vector<std::string>& Errors() const { return errors_; }
  int ErrorCount() const { return static_cast<int>(errors_.size()); }
  size_t CommandCount() const { return commands_.size(); }

 private:
  enum class Kind { Tap, Down, Move, Up, Drag, Key, Screenshot, Dump, Quit };
  struct Point {
    std::string name;  // "@Name" without the @; empty for a fixed point
    Vec2 at;
  };
  struct Command {
    int line = 0;
    double time = 0;
    Kind kind = Kind::Tap;
    Point from, to;
    double duration = 0;
    double rate = 0;  // drag moves a second; 0: one a frame
    int finger = -1;  // -1: the mouse
    int key = 0;
    std::string text;  // a file for screenshot and dump
  };
  // A press in progress: a tap waiting for its release, or a drag on its way.
  struct Gesture {
    int line = 0;
    bool drag = false;
    double start = 0, end = 0;
    Vec2 from, to;
    int finger = -1;
    double rate = 0;
    int moves = 0;  // sent so far, at `rate`
  };

  void ParseLine(const std::string& line, int number);
  void Error(int line, const std::string& message);
  bool Resolve(const Command& c, const Point& p, Vec2& out);
  void Run(const Command& c, double now);
  // Events carry the script's time, so runs repeat exactly.
  static void Press(int finger, Vec2 p, double time);
  static void MoveTo(int finger, Vec2 p, double time);
  static void Release(int finger, Vec2 p, double time);
  static void Walk(Gesture& g, double now);

  Callbacks callbacks_;
  std::vector<Command> commands_;  // in time order
  size_t next_ = 0;
  std::vector<Gesture> gestures_;
  std::vector<std::string> errors_;
};

}  // namespace engine
