/* Drives the app's window like a fast hand, through the X server's test extension, and reads
 * back what the window shows. Built and run by input_bench.sh; one measurement per run:
 *
 *   input_probe spokes RATE CX CY R SHOT.ppm   24 spokes out from (CX, CY) and back, the button
 *                                              held, RATE motion events a second; prints
 *                                              "spokes N/24" counted in the window's pixels
 *   input_probe stray RATE CX CY SHOT.ppm      10 strokes, each released and at once followed by
 *                                              a move on; prints "stray N/10" for the trials
 *                                              that painted past the release
 *   input_probe latency CX CY N                N short moves with the button held, at random
 *                                              pauses; prints the median and p90 in ms from the
 *                                              move sent to its pixel on screen
 *
 * Points are window pixels; the window is the top-level one named "Wimbly". */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static Display *dpy;
static Window root;
static int ox, oy; /* the window's origin on the screen */

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* Sleeps most of the way, then spins: event rates up to 1 kHz need sub-millisecond pacing. */
static void Until(double when) {
  for (;;) {
    double left = when - Now();
    if (left <= 0) return;
    if (left > 0.002) {
      struct timespec s = {0, (long)((left - 0.001) * 1e9)};
      nanosleep(&s, NULL);
    }
  }
}

static Window FindNamed(Window w, const char *name) {
  char *title = NULL;
  if (XFetchName(dpy, w, &title) && title) {
    int same = strcmp(title, name) == 0;
    XFree(title);
    if (same) return w;
  }
  Window r, parent, *kids = NULL;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &r, &parent, &kids, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = FindNamed(kids[i], name);
    if (kids) XFree(kids);
  }
  return found;
}

static void Move(double x, double y) {
  XTestFakeMotionEvent(dpy, -1, ox + (int)lround(x), oy + (int)lround(y), CurrentTime);
  XFlush(dpy);
}

static void Button(int down) {
  XTestFakeButtonEvent(dpy, 1, down, CurrentTime);
  XFlush(dpy);
}

/* Sends the points at `rate` a second, the first at once; returns when the last is sent. */
static void Path(const double *xy, int n, double rate) {
  double t = Now();
  for (int i = 0; i < n; ++i) {
    Until(t + i / rate);
    Move(xy[2 * i], xy[2 * i + 1]);
  }
}

typedef struct {
  XImage *img;
  int x, y, w, h;
} Shot;

static Shot Grab(int x, int y, int w, int h) {
  XSync(dpy, False);
  Shot s = {XGetImage(dpy, root, ox + x, oy + y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap), x, y, w, h};
  return s;
}

static int Painted(const Shot *s, int x, int y) {
  x -= s->x, y -= s->y;
  if (!s->img || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  unsigned long p = XGetPixel(s->img, x, y);
  int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return r < 200 || g < 200 || b < 200; /* the paper is white */
}

/* Any painted pixel within `reach` across the direction (dx, dy) at (x, y). */
static int PaintedNear(const Shot *s, double x, double y, double dx, double dy, int reach) {
  for (int k = -reach; k <= reach; ++k)
    if (Painted(s, (int)lround(x - dy * k), (int)lround(y + dx * k))) return 1;
  return 0;
}

static void Save(const Shot *s, const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f || !s->img) {
    if (f) fclose(f);
    return;
  }
  fprintf(f, "P6\n%d %d\n255\n", s->w, s->h);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      unsigned long p = XGetPixel(s->img, x, y);
      unsigned char rgb[3] = {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p};
      fwrite(rgb, 1, 3, f);
    }
  fclose(f);
}

static void Settle(double seconds) { Until(Now() + seconds); }

/* CPU seconds (user + system) a process has used so far; 0 when it cannot be read. */
static double CpuSeconds(long pid) {
  char path[64], buf[1024];
  snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE *f = fopen(path, "r");
  if (!f) return 0;
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  char *p = strrchr(buf, ')'); /* the name may hold spaces */
  unsigned long ut = 0, st = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &ut, &st) != 2) return 0;
  return (double)(ut + st) / (double)sysconf(_SC_CLK_TCK);
}

/* The processes named in INPUT_PROBE_PIDS ("app xserver"), read around the drawing alone. */
static long pids[2];
static double cpuStart[2];
static void CpuBegin(void) {
  const char *env = getenv("INPUT_PROBE_PIDS");
  if (env) sscanf(env, "%ld %ld", &pids[0], &pids[1]);
  for (int i = 0; i < 2; ++i) cpuStart[i] = pids[i] ? CpuSeconds(pids[i]) : 0;
}
static void CpuEnd(int events) {
  if (!pids[0]) return;
  double app = CpuSeconds(pids[0]) - cpuStart[0], x = pids[1] ? CpuSeconds(pids[1]) - cpuStart[1] : 0;
  printf("; cpu per 1000 events %.0f ms app + %.0f ms X", app * 1e6 / events, x * 1e6 / events);
}

static int Spokes(double rate, double cx, double cy, double r, const char *shot) {
  enum { kSpokes = 24, kSteps = 6 };
  static double xy[2 * (kSpokes * 2 * kSteps + 1)];
  int n = 0;
  xy[n++] = cx, xy[n++] = cy;
  for (int k = 0; k < kSpokes; ++k) {
    double a = 2 * M_PI * k / kSpokes;
    for (int i = 1; i <= kSteps; ++i) xy[n++] = cx + cos(a) * r * i / kSteps, xy[n++] = cy - sin(a) * r * i / kSteps;
    for (int i = kSteps - 1; i >= 0; --i)
      xy[n++] = cx + cos(a) * r * i / kSteps, xy[n++] = cy - sin(a) * r * i / kSteps;
  }
  Move(cx, cy);
  Settle(0.2);
  Button(1);
  Settle(0.1);
  CpuBegin();
  double start = Now();
  Path(xy + 2, n / 2 - 1, rate);
  Settle(0.05); /* the last events drawn */
  double took = Now() - start;
  Button(0);
  Settle(0.5);
  Shot s = Grab((int)(cx - r - 20), (int)(cy - r - 20), (int)(2 * r + 40), (int)(2 * r + 40));
  int drawn = 0;
  for (int k = 0; k < kSpokes; ++k) {
    double a = 2 * M_PI * k / kSpokes, dx = cos(a), dy = -sin(a);
    int hits = 0;
    for (int i = 0; i < 10; ++i) {
      double d = r * (0.45 + 0.05 * i);
      hits += PaintedNear(&s, cx + dx * d, cy + dy * d, dx, dy, 3);
    }
    drawn += hits >= 9;
  }
  if (shot) Save(&s, shot);
  printf("spokes %d/%d rate %.0f events %d in %.3f s", drawn, kSpokes, rate, n / 2 - 1, took);
  CpuEnd(n / 2 - 1);
  printf("\n");
  return 0;
}

static int Stray(double rate, double cx, double cy, const char *shot) {
  enum { kTrials = 10, kSteps = 8 };
  int strays = 0;
  double x0 = cx - 250, x1 = cx - 30, x2 = cx + 250;
  for (int t = 0; t < kTrials; ++t) {
    double y = cy - 270 + 60 * t;
    double xy[2 * (2 * kSteps + 1)];
    int n = 0;
    for (int i = 1; i <= kSteps; ++i) xy[n++] = x0 + (x1 - x0) * i / kSteps, xy[n++] = y;
    Move(x0, y);
    Settle(0.15);
    Button(1);
    Settle(0.05);
    Path(xy, n / 2, rate);
    Button(0); /* released at x1, and the hand goes on at once */
    n = 0;
    for (int i = 1; i <= kSteps; ++i) xy[n++] = x1 + (x2 - x1) * i / kSteps, xy[n++] = y;
    Path(xy, n / 2, rate);
    Settle(0.3);
  }
  Settle(1.5); /* the end-of-stroke sparkle has faded */
  Shot s = Grab((int)(x0 - 20), (int)(cy - 300), (int)(x2 - x0 + 40), 600);
  for (int t = 0; t < kTrials; ++t) {
    double y = cy - 270 + 60 * t;
    /* A segment past the release: 10 pixels in a row painted along the line. */
    int run = 0, past = 0;
    for (double x = x1 + 25; x <= x2; x += 2) {
      run = PaintedNear(&s, x, y, 1, 0, 2) ? run + 1 : 0;
      past |= run >= 5;
    }
    strays += past;
  }
  if (shot) Save(&s, shot);
  printf("stray %d/%d rate %.0f\n", strays, kTrials, rate);
  return 0;
}

static int Cmp(const void *a, const void *b) {
  double d = *(const double *)a - *(const double *)b;
  return (d > 0) - (d < 0);
}

static int Latency(double cx, double cy, int n) {
  double *ms = calloc((size_t)n, sizeof *ms);
  int got = 0;
  srand(12);
  /* A serpentine of short moves over unpainted paper, the button held throughout. */
  double x = cx - 300, y = cy - 250;
  Move(x, y);
  Settle(0.2);
  Button(1);
  Settle(0.2);
  for (int i = 0; i < n; ++i) {
    Settle(0.02 + (rand() % 60) / 1000.0); /* random pauses: no locking onto the frame loop */
    x += 40;                               /* clear of the last dab */
    if (x > cx + 300) x = cx - 300, y += 45;
    double sent = Now();
    Move(x, y);
    for (;;) {
      Shot s = Grab((int)x - 1, (int)y - 1, 3, 3);
      int hit = Painted(&s, (int)x, (int)y);
      if (s.img) XDestroyImage(s.img);
      double waited = Now() - sent;
      if (hit) {
        ms[got++] = waited * 1000;
        break;
      }
      if (waited > 0.5) break; /* never showed: left out, counted below */
    }
  }
  Button(0);
  qsort(ms, (size_t)got, sizeof *ms, Cmp);
  if (got)
    printf("latency median %.1f ms p90 %.1f ms (%d of %d moves seen)\n", ms[got / 2], ms[got * 9 / 10], got, n);
  else
    printf("latency: no move showed on screen\n");
  free(ms);
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: input_probe spokes|stray|latency ...\n");
    return 2;
  }
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "input_probe: no X display\n");
    return 1;
  }
  int ev, er, maj, min;
  if (!XTestQueryExtension(dpy, &ev, &er, &maj, &min)) {
    fprintf(stderr, "input_probe: the X server has no XTEST\n");
    return 1;
  }
  root = DefaultRootWindow(dpy);
  Window w = FindNamed(root, "Wimbly");
  if (!w) {
    fprintf(stderr, "input_probe: no window named Wimbly\n");
    return 1;
  }
  Window child;
  XTranslateCoordinates(dpy, w, root, 0, 0, &ox, &oy, &child);
  const char *mode = argv[1];
  if (!strcmp(mode, "spokes") && argc >= 6)
    return Spokes(atof(argv[2]), atof(argv[3]), atof(argv[4]), atof(argv[5]), argc > 6 ? argv[6] : NULL);
  if (!strcmp(mode, "stray") && argc >= 5)
    return Stray(atof(argv[2]), atof(argv[3]), atof(argv[4]), argc > 5 ? argv[5] : NULL);
  if (!strcmp(mode, "latency") && argc >= 5) return Latency(atof(argv[2]), atof(argv[3]), atoi(argv[4]));
  fprintf(stderr, "input_probe: bad arguments\n");
  return 2;
}
