/*
 * Turns script text into timed commands and plays them into Input as finger, mouse and key events.
 * LoadText parses each line into a Command, or records an error, and keeps those not yet run
 * sorted by time; Update takes the due ones from next_ on and hands them to Run. A tap or drag
 * also leaves a Gesture behind, which later Updates move along and release. Input only queues
 * these events until its BeginFrame, so an Update that runs after it shows one frame late.
 */
#include "engine/input/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/base/Numbers.h"
#include "engine/base/Platform.h"
#include "engine/input/Input.h"

namespace engine {

namespace {

constexpr double kTapHold = 0.05;  // seconds between a tap's press and its release
constexpr int kMaxFinger = 1000;
// Bounds what Walk queues at once: at this rate a frame of 1/60 s holds about 167 moves.
constexpr double kMaxRate = 10000;  // drag moves a second
// Frame times add up in binary fractions: 15 frames of 1/60 s must count as 0.25 s.
constexpr double kSlack = 1e-9;

// Finite values only: a NaN would pass checks like c.time < 0 and break the ordering the sort in
// LoadText depends on.
bool ParseNumber(const std::string& token, double& out) {
  return engine::ParseDouble(token, out) && std::isfinite(out);
}

bool ParseFinger(const std::string& token, int& out) {
  const char* end = token.data() + token.size();
  auto [ptr, ec] = std::from_chars(token.data(), end, out);
  // from_chars stops at the first character it can't use, so ptr == end is what refuses "3x".
  return ec == std::errc() && ptr == end && out >= 0 && out <= kMaxFinger;
}

std::string Join(const std::vector<std::string>& tokens, size_t from) {
  std::string out;
  for (size_t i = from; i < tokens.size(); ++i) out += (out.empty() ? "" : " ") + tokens[i];
  return out;
}

}  // namespace

// A failed read also goes into errors_, so ErrorCount shows it; true says nothing about bad lines
// in the text.
bool InputScript::LoadFile(const std::string& path) {
  auto text = Platform::ReadFile(path);
  if (!text) {
    Log::Error("Cannot read the input script " + path);
    errors_.push_back("script " + path + ": cannot be read");
    return false;
  }
  LoadText(*text);
  return true;
}

// May be called again mid-run. Only commands from next_ on are sorted, so those already run stay
// put, and a new one whose time has passed runs as soon as Update next looks.
void InputScript::LoadText(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) ParseLine(line, number);
  // Equal times keep their order in the file.
  std::stable_sort(commands_.begin() + long(next_), commands_.end(),
                   [](const Command& a, const Command& b) { return a.time < b.time; });
}

void InputScript::Error(int line, const std::string& message) {
  std::string text = "script line " + std::to_string(line) + ": " + message;
  Log::Error(text);
  errors_.push_back(std::move(text));
}

void InputScript::ParseLine(const std::string& raw, int number) {
  std::string line = raw.substr(0, raw.find('#'));
  std::vector<std::string> tokens;
  std::istringstream words(line);
  for (std::string w; words >> w;) tokens.push_back(w);
  if (tokens.empty()) return;

  Command c;
  c.line = number;
  if (!ParseNumber(tokens[0], c.time) || c.time < 0)
    return Error(number, "'" + tokens[0] + "' is not a time in seconds");
  if (tokens.size() < 2) return Error(number, "a command is missing after the time");
  const std::string& name = tokens[1];
  // The next unread token. The three lambdas below share and advance it, so the order they are
  // called in is the order of the arguments.
  size_t i = 2;

  auto point = [&](Point& p) -> bool {
    if (i < tokens.size() && tokens[i].size() > 1 && tokens[i][0] == '@') {
      p.name = tokens[i++].substr(1);
      return true;
    }
    double x, y;
    if (i + 1 < tokens.size() && ParseNumber(tokens[i], x) && ParseNumber(tokens[i + 1], y)) {
      p.at = {float(x), float(y)};
      i += 2;
      return true;
    }
    Error(number, name + " needs a point: X Y or @Name");
    return false;
  };
  auto finger = [&]() -> bool {
    if (i < tokens.size()) {
      if (!ParseFinger(tokens[i], c.finger)) {
        Error(number, "'" + tokens[i] + "' is not a finger id (0.." + std::to_string(kMaxFinger) + ")");
        return false;
      }
      ++i;
    }
    return true;
  };
  auto done = [&]() -> bool {
    if (i < tokens.size()) {
      Error(number, "unexpected '" + tokens[i] + "' after " + name);
      return false;
    }
    return true;
  };

  if (name == "tap" || name == "down" || name == "move" || name == "up") {
    c.kind = name == "tap" ? Kind::Tap : name == "down" ? Kind::Down : name == "move" ? Kind::Move : Kind::Up;
    if (!point(c.from) || !finger() || !done()) return;
  } else if (name == "drag") {
    c.kind = Kind::Drag;
    if (!point(c.from) || !point(c.to)) return;
    if (i >= tokens.size() || !ParseNumber(tokens[i], c.duration) || c.duration < 0)
      return Error(number, "drag needs a duration in seconds after its two points");
    ++i;
    // "at" has to be ruled out first, or finger() would report it as a bad finger id.
    if (i < tokens.size() && tokens[i] != "at" && !finger()) return;
    if (i < tokens.size() && tokens[i] == "at") {
      if (i + 1 >= tokens.size() || !ParseNumber(tokens[i + 1], c.rate) || c.rate <= 0 || c.rate > kMaxRate)
        return Error(number, "drag ... at needs moves a second (up to " + std::to_string(int(kMaxRate)) + ")");
      i += 2;
    }
    if (!done()) return;
  } else if (name == "key") {
    c.kind = Kind::Key;
    std::string keyName = Join(tokens, 2);  // names like "Left Shift" have spaces
    if (keyName.empty()) return Error(number, "key needs a key name");
    c.key = SDL_GetKeyFromName(keyName.c_str());
    if (c.key == SDLK_UNKNOWN) return Error(number, "unknown key name '" + keyName + "'");
  } else if (name == "screenshot" || name == "dump") {
    c.kind = name == "screenshot" ? Kind::Screenshot : Kind::Dump;
    c.text = Join(tokens, 2);
    if (c.text.empty()) return Error(number, name + " needs a file name");
  } else if (name == "quit") {
    c.kind = Kind::Quit;
    if (!done()) return;
  } else {
    return Error(number, "unknown command '" + name + "'");
  }
  // Reached only by a line without errors, so a bad one leaves no half-filled command.
  commands_.push_back(std::move(c));
}

// Names are looked up when the command runs, not when it is loaded, so the object need only exist
// by then. A drag resolves both ends at its start and does not follow an object that moves later.
bool InputScript::Resolve(const Command& c, const Point& p, Vec2& out) {
  if (p.name.empty()) {
    out = p.at;
    return true;
  }
  std::optional<Vec2> found = callbacks_.locate ? callbacks_.locate(p.name) : std::nullopt;
  if (!found) {
    Error(c.line, "no active object named '" + p.name + "' on screen");
    return false;
  }
  out = *found;
  return true;
}

void InputScript::Press(int finger, Vec2 p, double time) {
  if (finger >= 0) {
    Input::FingerDown(finger, p, time);
  } else {
    // The mouse arrives before it presses: MouseSamples gets a Moved sample at p ahead of the
    // Began one.
    Input::MouseMove(p, time);
    Input::MouseDown(p, 0, time);
  }
}

void InputScript::MoveTo(int finger, Vec2 p, double time) {
  if (finger >= 0)
    Input::FingerMove(finger, p, time);
  else
    Input::MouseMove(p, time);
}

void InputScript::Release(int finger, Vec2 p, double time) {
  if (finger >= 0)
    Input::FingerUp(finger, p, false, time);
  else
    Input::MouseUp(p, 0, time);
}

// A drag's moves due by `now`, short of its end: one a frame, or every 1/rate seconds.
void InputScript::Walk(Gesture& g, double now) {
  // Straight line by share of time: from x 100 to 900 over 0.8 s, 0.2 s in gives 300. A
  // zero-length drag never gets here, as Update skips Walk without a rate and the loop below sends
  // nothing.
  auto at = [&](double t) { return g.from + (g.to - g.from) * Clamp01(float((t - g.start) / (g.end - g.start))); };
  if (g.rate <= 0) {
    MoveTo(g.finger, at(now), now);
    return;
  }
  // Stops short of the end because Update sends that move itself. At 480 a second for 0.8 s, the
  // 384th move would fall on the end, so 383 are sent here.
  double until = std::min(now + kSlack, g.end - kSlack);
  // Each time is computed from the start and the count, not added up, so rounding doesn't build up
  // across frames.
  for (double t = g.start + (g.moves + 1) / g.rate; t < until; t = g.start + (g.moves + 1) / g.rate) {
    MoveTo(g.finger, at(t), t);
    ++g.moves;
  }
}

void InputScript::Run(const Command& c, double now) {
  Vec2 a, b;
  switch (c.kind) {
    case Kind::Tap:
      if (!Resolve(c, c.from, a)) return;
      Press(c.finger, a, now);
      gestures_.push_back({c.line, false, now, now + kTapHold, a, a, c.finger});
      return;
    case Kind::Drag:
      if (!Resolve(c, c.from, a) || !Resolve(c, c.to, b)) return;
      Press(c.finger, a, now);
      // Even with zero duration the release waits for the next Update, since gestures are advanced
      // before new commands run.
      gestures_.push_back({c.line, true, now, now + c.duration, a, b, c.finger, c.rate});
      return;
    case Kind::Down:
      if (Resolve(c, c.from, a)) Press(c.finger, a, now);
      return;
    case Kind::Move:
      if (Resolve(c, c.from, a)) MoveTo(c.finger, a, now);
      return;
    case Kind::Up:
      if (Resolve(c, c.from, a)) Release(c.finger, a, now);
      return;
    case Kind::Key:
      Input::KeyDown(c.key);
      return;
    case Kind::Screenshot:
      // A missing callback is only a warning and doesn't count in errors_.
      if (callbacks_.screenshot)
        callbacks_.screenshot(c.text);
      else
        Log::Warning("script line " + std::to_string(c.line) + ": screenshots are not available here");
      return;
    case Kind::Dump:
      if (callbacks_.dump)
        callbacks_.dump(c.text);
      else
        Log::Warning("script line " + std::to_string(c.line) + ": dumps are not available here");
      return;
    case Kind::Quit:
      // Nothing here stops the loop in Update: later commands that are also due still run.
      if (callbacks_.quit) callbacks_.quit();
      return;
  }
}

void InputScript::Update(double now) {
  // Presses already under way move on first; what starts now only presses this frame.
  for (size_t k = 0; k < gestures_.size();) {
    Gesture& g = gestures_[k];
    if (now >= g.end - kSlack) {
      if (g.drag) {
        // Sends the moves a long frame skipped. Without a rate, Walk would only repeat the end
        // point, stamped now.
        if (g.rate > 0) Walk(g, now);
        MoveTo(g.finger, g.to, g.end);
      }
      // Stamped with the planned end, not now: a tap pressed at 1.0 releases at 1.05 even if this
      // frame is at 1.06.
      Release(g.finger, g.to, g.end);
      gestures_.erase(gestures_.begin() + long(k));
      continue;
    }
    if (g.drag) Walk(g, now);
    ++k;
  }
  while (next_ < commands_.size() && commands_[next_].time <= now + kSlack) {
    // Copied because loading can reallocate commands_, and next_ moves on first so that a sort
    // leaves this command in place.
    Command c = commands_[next_++];  // a callback may load more lines
    Run(c, now);
  }
}

// Only taps and drags are tracked as held; a "down" without its "up" doesn't keep the script
// unfinished.
bool InputScript::Finished() const { return next_ >= commands_.size() && gestures_.empty(); }

}  // namespace engine
