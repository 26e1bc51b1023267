# Tone with a pitch glide and a decaying wobble, written as sox ".dat" text on stdout.
# sox's own synth cannot bend pitch smoothly with vibrato, which the boing, the
# slide whistle and the squeak need; everything else is plain sox.
# Usage: awk -f osc.awk -v dur=0.5 -v f0=300 -v f1=600 [-v name=value ...]
#   sr      sample rate (44100)        dur     seconds
#   f0, f1  start and end frequency    glide   seconds of the f0->f1 glide (dur); exponential
#   vibf    wobble rate in Hz (0)      vibd    wobble depth as a fraction of the pitch
#   vibdec  wobble decay per second (0; negative grows)
#   h2..h4  levels of harmonics 2-4 (0)
#   att     attack seconds (0.003)     rel     release seconds at the end (0.01)
#   dec     level decay in dB per second (0)
BEGIN {
  if (sr == "") sr = 44100
  if (f1 == "") f1 = f0
  if (glide == "" || glide <= 0) glide = dur
  if (att == "") att = 0.003
  if (rel == "") rel = 0.01
  n = int(dur * sr + 0.5)
  twopi = 6.283185307179586
  ratio = log(f1 / f0)
  printf "; Sample Rate %d\n; Channels 1\n", sr
  level = 0.5 / (1 + h2 + h3 + h4)
  ph = 0
  for (i = 0; i < n; i++) {
    t = i / sr
    u = (t < glide) ? t / glide : 1
    f = f0 * exp(ratio * u)
    if (vibf > 0) f *= 1 + vibd * exp(-vibdec * t) * sin(twopi * vibf * t)
    ph += twopi * f / sr
    if (ph > twopi) ph -= twopi
    v = sin(ph) + h2 * sin(2 * ph) + h3 * sin(3 * ph) + h4 * sin(4 * ph)
    env = exp(-dec * t * 0.11512925465)
    if (t < att) env *= t / att
    if (t > dur - rel) env *= (dur - t) / rel
    printf "0 %.6f\n", level * v * env
  }
}
