// Input to pixel on screen: with the pointer button held on the drawing page, moves the
// pointer (XTest) to a fresh spot and times until the X server's screen shows the stroke
// there. Random pauses between trials, so neither loop locks onto the other.
// Usage: probe X0 Y0 X1 Y1 [trials]   (the page area in screen pixels)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

unsigned long PixelAt(Display* d, Window root, int x, int y) {
  XImage* image = XGetImage(d, root, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: probe X0 Y0 X1 Y1 [trials]\n");
    return 2;
  }
  int x0 = std::atoi(argv[1]), y0 = std::atoi(argv[2]), x1 = std::atoi(argv[3]), y1 = std::atoi(argv[4]);
  int trials = argc > 5 ? std::atoi(argv[5]) : 40;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 77;
  }
  Window root = DefaultRootWindow(d);
  std::mt19937 rng(5);
  using Clock = std::chrono::steady_clock;
  std::vector<double> ms;
  // Spots on a grid, row by row, each far enough from the last stroke's pixels.
  const int step = 40;
  int x = x0, y = y0;
  XTestFakeMotionEvent(d, -1, x, y, 0);
  XTestFakeButtonEvent(d, 1, True, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < trials; ++i) {
    x += step;
    if (x > x1) x = x0, y += step;
    if (y > y1) break;
    unsigned long before = PixelAt(d, root, x, y);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(5000, 25000)(rng)));
    auto start = Clock::now();
    XTestFakeMotionEvent(d, -1, x, y, 0);
    XFlush(d);
    double took = -1;
    while (Clock::now() - start < std::chrono::milliseconds(200)) {
      if (PixelAt(d, root, x, y) != before) {
        took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
    }
    if (took >= 0) ms.push_back(took);
  }
  XTestFakeButtonEvent(d, 1, False, 0);
  XFlush(d);
  XCloseDisplay(d);
  if (ms.empty()) {
    std::printf("no stroke seen on screen\n");
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  std::printf("input to pixel: median %.1f ms, p90 %.1f ms (%zu trials)\n", ms[ms.size() / 2], ms[ms.size() * 9 / 10],
              ms.size());
  return 0;
}
