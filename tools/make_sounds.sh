#!/usr/bin/env bash
# Regenerates every sound under assets/sounds/ from nothing.
#   Effects and music are synthesised with sox (tools/sounds/osc.awk draws the few
#   tones that bend and wobble in pitch), the motivation words are spoken by
#   espeak-ng and warmed up with sox, and everything is encoded by oggenc (Vorbis
#   q4, mono). Every file is normalised to -3 dBFS peak, or lower where a steady
#   tone would otherwise sound louder than the rest, and checked after encoding.
#   Music loops seamlessly: whole bars, ringing tails folded back onto the start.
#   Output is deterministic (sox -R seeds all noise; fixed Ogg serials), so a
#   second run rewrites byte-identical files. The build never runs this.
# Usage: tools/make_sounds.sh [NAME...]   (no names: everything; "words" is all speech)
# Set MAKE_SOUNDS_KEEP=1 to keep the intermediate WAVs for inspection.
# Needs: sox libsox-fmt-all espeak-ng vorbis-tools (Debian packages).
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
DEST=$ROOT/assets/sounds
OSC=$ROOT/tools/sounds/osc.awk
SR=44100

missing=()
for tool in sox soxi espeak-ng oggenc awk; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]} == 0)) && ! sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* vorbis'; then
  missing+=("sox-ogg-support")
fi
if ((${#missing[@]})); then
  echo "make_sounds: missing ${missing[*]}. Install with:" >&2
  echo "  apt-get install -y sox libsox-fmt-all espeak-ng vorbis-tools" >&2
  exit 1
fi

W=$(mktemp -d)
if [[ -n ${MAKE_SOUNDS_KEEP:-} ]]; then echo "make_sounds: keeping work files in $W"
else trap 'rm -rf "$W"' EXIT; fi
STAGE=$W/out
mkdir -p "$STAGE"

# ---------------------------------------------------------------- helpers
# Intermediates are 32-bit float WAV; sox still clips at full scale inside its
# chain, so the mixing helpers keep headroom and finish() sets the real level.
F=(-e floating-point -b 32)

calc() { awk "BEGIN { printf \"%.6f\", ($1) }"; }
icalc() { awk "BEGIN { printf \"%d\", ($1) }"; }

# gen OUT EFFECTS...: synthesise from nothing (mono, $SR).
gen() { local out=$1; shift; sox -R -r "$SR" -c 1 -n "${F[@]}" "$out" "$@"; }

# fx IN OUT EFFECTS...
fx() { local in=$1 out=$2; shift 2; sox -R "$in" "${F[@]}" "$out" "$@"; }

# mix OUT IN VOL [IN VOL ...]: sum at the given relative gains, as long as the
# longest input. sox clips at full scale even in float files, so the gains are
# scaled to add up to at most 0.7; finish() sets the real level.
mix() {
  local out=$1; shift
  local sum=0 a
  for ((a = 2; a <= $#; a += 2)); do sum=$(calc "$sum + ${!a}"); done
  local scale; scale=$(calc "$sum > 0.7 ? 0.7 / $sum : 1")
  if (($# == 2)); then fx "$1" "$out" vol "$(calc "$2 * $scale")"; return; fi
  local args=()
  while (($#)); do args+=(-v "$(calc "$2 * $scale")" "$1"); shift 2; done
  sox -R -m "${args[@]}" "${F[@]}" "$out"
}

# db DECIBELS: as a linear gain.
db() { calc "10 ^ (($1) / 20)"; }

# rmsto IN OUT DB: set the overall RMS level, so voices mix by ear in dB.
rmsto() {
  local rms; rms=$(sox "$1" -n stat 2>&1 | awk '/^RMS *amplitude/ { print $3 }')
  fx "$1" "$2" gain "$(calc "$3 - 20 * log($rms) / log(10)")"
}

# at IN OUT SECONDS: delay by leading silence.
at() { fx "$1" "$2" pad "$3"; }

# silence OUT SAMPLES
silence() { gen "$1" trim 0 "${2}s"; }

# osc OUT name=value...: a tone from osc.awk (see its header for the names).
osc() {
  local out=$1; shift
  local args=(-v "sr=$SR")
  for a in "$@"; do args+=(-v "$a"); done
  awk -f "$OSC" "${args[@]}" >"$out.dat"
  sox "$out.dat" "${F[@]}" "$out"
  rm -f "$out.dat"
}

# hz NOTE: "A4" -> 440, "C#5", "Bb3".
hz() {
  awk -v n="$1" 'BEGIN {
    s = index("C D EF G A B", substr(n, 1, 1)) - 1; i = 2; a = substr(n, 2, 1)
    if (a == "#") { s++; i = 3 } else if (a == "b") { s--; i = 3 }
    printf "%.4f", 440 * 2 ^ ((s + 12 * (substr(n, i) + 1) - 69) / 12) }'
}

# partials OUT SAMPLES ATTACK FADEOUT HZ:VOL:DB_PER_S...: summed sines, each with
# its own exponential decay (bells, music box, marimba, pads).
partials() {
  local out=$1 len=$2 att=$3 rel=$4; shift 4
  local syn=() env=() rem="" k=0 f v db p2
  local rate; rate=$(calc "$SR / $len")
  for p in "$@"; do
    IFS=: read -r f v db <<<"$p"
    v=$(calc "$v * 0.2") # headroom for chords; a fixed factor keeps note velocities
    k=$((k + 1))
    p2=$(calc "($db * $len / $SR / 2 > 100) ? 100 : ($db * $len / $SR / 2 < 0.05 ? 0.05 : $db * $len / $SR / 2)")
    syn+=(sine "$f")
    env+=(exp amod "$rate" 0 0 0 "$p2")
    rem+="${rem:+,}${k}v$v"
  done
  sox -R -r "$SR" -c "$k" -n "${F[@]}" "$out" synth "${len}s" "${syn[@]}" \
    synth "${len}s" "${env[@]}" remix "$rem" fade q "$att" "${len}s" "$rel"
}

# bell OUT SECONDS HZ DB_PER_S: a soft chime (fundamental plus a fast-fading inharmonic).
bell() {
  local n; n=$(icalc "$2 * $SR + 0.5")
  partials "$1" "$n" 0.002 0.02 "$3:3:$4" "$(calc "$3 * 2.76"):0.54:$(calc "$4 * 3")"
}

# fit IN OUT SAMPLES: pad with silence or cut to an exact length.
fit() {
  local have; have=$(soxi -s "$1")
  if ((have < $3)); then fx "$1" "$2" pad 0 "$(($3 - have))s"
  elif ((have > $3)); then fx "$1" "$2" trim 0 "${3}s"
  else cp "$1" "$2"; fi
}

# shape IN OUT SECONDS FADEOUT EFFECTS...: apply effects, then cut to an exact
# length with a final fade (FADEOUT 0: none).
shape() {
  local in=$1 out=$2 n fo=$4; n=$(icalc "$3 * $SR + 0.5"); shift 4
  fx "$in" "$W/shape1.wav" "$@"
  fit "$W/shape1.wav" "$W/shape2.wav" "$n"
  # A 2 ms fade-in too: filters ring a little ahead of a sharp start.
  if [[ $fo == 0 ]]; then fx "$W/shape2.wav" "$out" fade q 0.002
  else fx "$W/shape2.wav" "$out" fade q 0.002 "${n}s" "$fo"; fi
}

# serial RESOURCE: a fixed Ogg stream serial per file, so output is reproducible.
serial() { printf '%s' "$1" | cksum | awk '{ print $1 % 2147483647 }'; }

# loudness FILE: the loudest 100 ms in dB, measured roughly like the ear hears
# (low bass counts less, the 2-5 kHz presence region more).
loudness() {
  sox "$1" -t dat - highpass 60 treble 4 1700 2>/dev/null | awk -v sr="$(soxi -r "$1")" '
    /^;/ { next }
    { n = int(sr / 10); x = $2 * $2; s += x - (i >= n ? b[i % n] : 0); b[i % n] = x; i++
      if (s > m) m = s }
    END { printf "%.2f", (m > 0 ? 10 * log(m / n) / log(10) : -120) }'
}

# finish RESOURCE IN [RATE]: level and encode. Peaks go to -3 dBFS unless that
# would make the loudest 100 ms louder than LOUD_MAX; long steady tones then
# stay lower, so nothing jumps out next to the short effects.
LOUD_MAX=-10
finish() {
  local res=$1 in=$2 rate=${3:-$SR}
  local dst=$STAGE/$res.ogg peak loud g
  mkdir -p "$(dirname "$dst")"
  fx "$in" "$W/pre.wav" rate -v "$rate"
  peak=$(sox "$W/pre.wav" -n stat 2>&1 | awk '/^Maximum amplitude/ { a = $3 } /^Minimum amplitude/ { b = -$3 }
    END { m = a > b ? a : b; printf "%.3f", 20 * log(m) / log(10) }')
  loud=$(loudness "$W/pre.wav")
  g=$(calc "-3 - $peak < $LOUD_MAX - $loud ? -3 - $peak : $LOUD_MAX - $loud")
  sox -R "$W/pre.wav" -b 16 -e signed-integer "$W/final.wav" gain "$g"
  oggenc -Q -q 4 --serial "$(serial "$res")" -o "$dst" "$W/final.wav"
}

# loopfold IN OUT LOOP_SAMPLES: everything past the loop end (ringing notes, reverb)
# is added back onto the start, so the seam sounds exactly like a repeat.
loopfold() {
  fx "$1" "$W/fold_head.wav" trim 0 "${3}s"
  fx "$1" "$W/fold_tail.wav" trim "${3}s"
  mix "$2" "$W/fold_head.wav" 1 "$W/fold_tail.wav" 1
}

# ---------------------------------------------------------------- sequencer
# voice OUT INSTRUMENT LANES TOTAL TICK EVENT...
# EVENT is START:LENGTH:NOTES[:VEL] with START/LENGTH in ticks (TICK samples each)
# and NOTES like "C4" or "C4,E4,G4"; events must be in time order. Notes are
# dealt round-robin into LANES lanes and each lane is one concatenation, so a
# note may ring on until the next note of its lane starts. The last note of a
# lane rings to TOTAL. Output is exactly TOTAL samples.
voice() {
  local out=$1 inst=$2 lanes=$3 total=$4 tick=$5; shift 5
  local ev=("$@") n=$# tag l i s g e first st ln notes vel
  tag=$(basename "$out" .wav)
  local lanefiles=()
  for ((l = 0; l < lanes; l++)); do
    local files=()
    first=-1
    for ((i = l; i < n; i += lanes)); do
      IFS=: read -r st ln notes vel <<<"${ev[i]}"
      s=$((st * tick)); g=$((ln * tick))
      if ((i + lanes < n)); then e=$((${ev[i + lanes]%%:*} * tick)); else e=$total; fi
      ((first < 0)) && first=$s
      "$inst" "$W/${tag}_$i.wav" $((e - s)) "$g" "$notes" "${vel:-1}"
      files+=("$W/${tag}_$i.wav")
    done
    ((${#files[@]})) || continue
    if ((first > 0)); then
      silence "$W/${tag}_lead$l.wav" "$first"
      files=("$W/${tag}_lead$l.wav" "${files[@]}")
    fi
    if ((${#files[@]} == 1)); then cp "${files[0]}" "$W/${tag}_lane$l.wav"
    else sox "${files[@]}" "${F[@]}" "$W/${tag}_lane$l.wav"; fi
    lanefiles+=("$W/${tag}_lane$l.wav" 1)
  done
  mix "$out" "${lanefiles[@]}"
  local got; got=$(soxi -s "$out")
  ((got == total)) || { echo "make_sounds: $tag is $got samples, wanted $total" >&2; exit 1; }
}

# ringnote OUT SLOT MAXSECONDS ATTACK NOTES VEL TEMPLATE...: a ringing note (or
# chord) of partials, rung at most MAXSECONDS and cut to its slot. A template is
# MULTIPLEx:VOL:DB_PER_S, e.g. "2x:0.2:30" for the octave at 0.2 fading 30 dB/s.
ringnote() {
  local out=$1 slot=$2 maxs=$3 att=$4 notes=$5 vel=$6; shift 6
  local len maxn rel=0.02 parts=() note f t mul
  maxn=$(icalc "$maxs * $SR")
  len=$((slot < maxn ? slot : maxn))
  for note in ${notes//,/ }; do
    f=$(hz "$note")
    for t in "$@"; do
      IFS=: read -r mul rest <<<"${t/x/}"
      parts+=("$(calc "$f * ${mul:-1}"):$(calc "${rest%%:*} * $vel"):${rest#*:}")
    done
  done
  partials "$W/ring.wav" "$len" "$att" "$rel" "${parts[@]}"
  fit "$W/ring.wav" "$out" "$slot"
}

# gatenote OUT SLOT GATE ATTACK RELEASE NOTES VEL TEMPLATE...: like ringnote, but
# held for GATE samples and then released over RELEASE seconds.
gatenote() {
  local out=$1 slot=$2 gate=$3 att=$4 rel=$5 notes=$6 vel=$7; shift 7
  local reln len parts=() note f t mul
  reln=$(icalc "$rel * $SR")
  len=$((gate + reln)); ((len > slot)) && len=$slot
  for note in ${notes//,/ }; do
    f=$(hz "$note")
    for t in "$@"; do
      IFS=: read -r mul rest <<<"${t/x/}"
      parts+=("$(calc "$f * ${mul:-1}"):$(calc "${rest%%:*} * $vel"):${rest#*:}")
    done
  done
  partials "$W/gate.wav" "$len" "$att" "$(icalc "$len - $gate < 441 ? 441 : $len - $gate")s" "${parts[@]}"
  fit "$W/gate.wav" "$out" "$slot"
}

# pluckchord OUT SLOT MAXSECONDS NOTES VEL [SUSTAIN]: sox's plucked string, one
# per note; SUSTAIN (sox's 0-100, 40 rings about 10 dB/s) sets how long it rings.
pluckchord() {
  local out=$1 slot=$2 maxs=$3 notes=$4 vel=$5 sus=${6:-40}
  local maxn len syn=() rem="" k=0 note
  maxn=$(icalc "$maxs * $SR")
  len=$((slot < maxn ? slot : maxn))
  for note in ${notes//,/ }; do
    k=$((k + 1)); syn+=(pluck "$(hz "$note")" 0 0 "$sus")
  done
  for ((note = 1; note <= k; note++)); do rem+="${rem:+,}${note}v$(calc "$vel * 0.7 / $k")"; done
  sox -R -r "$SR" -c "$k" -n "${F[@]}" "$W/pluck.wav" synth "${len}s" "${syn[@]}" \
    remix "$rem" fade q 0.002 "${len}s" 0.03
  fit "$W/pluck.wav" "$out" "$slot"
}

# ---------------------------------------------------------------- effects
make_tick() {
  partials "$W/t1.wav" 2646 0.001 0.008 "1250:1:420" "2500:0.25:700" "620:0.5:380"
  fx "$W/t1.wav" "$W/tick.wav" sinc -5500
  finish sounds/tick "$W/tick.wav"
}

make_sparkle() {
  local notes=(1319 1568 1760 2093 2637) i=0 args=()
  for f in "${notes[@]}"; do
    local start; start=$(calc "$i * 0.075")
    bell "$W/sp_b$i.wav" "$(calc "0.6 - $start")" "$f" 32
    at "$W/sp_b$i.wav" "$W/sp_p$i.wav" "$start"
    args+=("$W/sp_p$i.wav" "$(calc "1 - $i * 0.1")")
    i=$((i + 1))
  done
  mix "$W/sp_mix.wav" "${args[@]}"
  shape "$W/sp_mix.wav" "$W/sparkle.wav" 0.6 0.08 sinc -8000 pad 0 1 reverb 35 60 40 100 0 -4
  finish sounds/sparkle "$W/sparkle.wav"
}

make_popsparkle() {
  osc "$W/ps_pop.wav" dur=0.09 f0=900 f1=240 glide=0.035 att=0.001 dec=260 rel=0.02 h2=0.15
  gen "$W/ps_n.wav" synth 0.015 pinknoise sinc 300-3000 fade q 0.001 0.015 0.012
  bell "$W/ps_b1.wav" 0.32 2093 45
  bell "$W/ps_b2.wav" 0.26 2637 50
  at "$W/ps_b1.wav" "$W/ps_b1d.wav" 0.07
  at "$W/ps_b2.wav" "$W/ps_b2d.wav" 0.14
  mix "$W/ps_mix.wav" "$W/ps_pop.wav" 1 "$W/ps_n.wav" 0.25 "$W/ps_b1d.wav" 0.4 "$W/ps_b2d.wav" 0.3
  shape "$W/ps_mix.wav" "$W/popsparkle.wav" 0.4 0.06 sinc -7000 pad 0 1 reverb 25 60 30 100 0 -6
  finish sounds/popsparkle "$W/popsparkle.wav"
}

make_yeah() {
  # "ta-da-da-daaa!" on a soft brassy tone over a C major chord, with twinkles.
  local horn=(h2=0.45 h3=0.25 h4=0.12)
  osc "$W/y1.wav" dur=0.14 f0=392 att=0.015 rel=0.03 "${horn[@]}"
  osc "$W/y2.wav" dur=0.14 f0=523.25 att=0.015 rel=0.03 "${horn[@]}"
  osc "$W/y3.wav" dur=0.14 f0=659.26 att=0.015 rel=0.03 "${horn[@]}"
  osc "$W/y4.wav" dur=1.08 f0=783.99 att=0.02 rel=0.35 dec=3 vibf=5.5 vibd=0.006 vibdec=-1.5 "${horn[@]}"
  osc "$W/yc1.wav" dur=1.08 f0=261.63 att=0.06 rel=0.4 dec=4 h2=0.2
  osc "$W/yc2.wav" dur=1.08 f0=329.63 att=0.06 rel=0.4 dec=4 h2=0.2
  osc "$W/yc3.wav" dur=1.08 f0=392 att=0.06 rel=0.4 dec=4 h2=0.2
  mix "$W/ychord.wav" "$W/yc1.wav" 1 "$W/yc2.wav" 1 "$W/yc3.wav" 1
  bell "$W/ytw1.wav" 0.5 2093 22
  bell "$W/ytw2.wav" 0.5 2637 24
  bell "$W/ytw3.wav" 0.45 3136 26
  at "$W/y2.wav" "$W/y2d.wav" 0.14
  at "$W/y3.wav" "$W/y3d.wav" 0.28
  at "$W/y4.wav" "$W/y4d.wav" 0.42
  at "$W/ychord.wav" "$W/ychordd.wav" 0.42
  at "$W/ytw1.wav" "$W/ytw1d.wav" 0.5
  at "$W/ytw2.wav" "$W/ytw2d.wav" 0.68
  at "$W/ytw3.wav" "$W/ytw3d.wav" 0.86
  mix "$W/ymix.wav" "$W/y1.wav" 0.8 "$W/y2d.wav" 0.85 "$W/y3d.wav" 0.9 "$W/y4d.wav" 1 \
    "$W/ychordd.wav" 0.35 "$W/ytw1d.wav" 0.22 "$W/ytw2d.wav" 0.2 "$W/ytw3d.wav" 0.18
  shape "$W/ymix.wav" "$W/yeah.wav" 1.5 0.12 sinc -4500 pad 0 1 reverb 45 50 60 100 10 -4
  finish sounds/yeah "$W/yeah.wav"
}

make_toca() {
  osc "$W/toca0.wav" dur=0.2 f0=420 f1=720 glide=0.07 att=0.008 rel=0.07 dec=40 h2=0.12
  fx "$W/toca0.wav" "$W/toca.wav" sinc -3500
  finish sounds/toca "$W/toca.wav"
}

make_pop() {
  gen "$W/pop_n.wav" synth 0.2 whitenoise synth 0.2 exp amod 5 0 0 0 30 sinc 150-2600 fade q 0.001 0.2 0.05
  osc "$W/pop_t.wav" dur=0.12 f0=190 f1=70 glide=0.05 att=0.001 dec=180 rel=0.03
  mix "$W/pop_m.wav" "$W/pop_n.wav" 1 "$W/pop_t.wav" 0.7
  shape "$W/pop_m.wav" "$W/pop.wav" 0.2 0.05 pad 0 1 reverb 20 60 20 100 0 -8
  finish sounds/pop "$W/pop.wav"
}

make_corkpop() {
  gen "$W/cork_n.wav" synth 0.01 pinknoise sinc 200-2500 fade q 0.001 0.01 0.008
  osc "$W/cork_t.wav" dur=0.3 f0=230 f1=820 glide=0.06 att=0.004 rel=0.08 dec=42 h2=0.1
  mix "$W/cork_m.wav" "$W/cork_t.wav" 1 "$W/cork_n.wav" 0.3
  fx "$W/cork_m.wav" "$W/corkpop.wav" sinc -4000
  finish sounds/corkpop "$W/corkpop.wav"
}

make_arrastra() {
  # Three noise bands that peak one after the other: a soft rising swish.
  gen "$W/ar_1.wav" synth 0.35 pinknoise sinc 350-1000 fade h 0.12 0.26 0.14
  gen "$W/ar_2.wav" synth 0.35 pinknoise sinc 900-2200 fade h 0.18 0.31 0.13
  gen "$W/ar_3.wav" synth 0.35 pinknoise sinc 2000-4200 fade h 0.24 0.35 0.11
  mix "$W/ar_m.wav" "$W/ar_1.wav" 1 "$W/ar_2.wav" 0.8 "$W/ar_3.wav" 0.45
  shape "$W/ar_m.wav" "$W/arrastra.wav" 0.35 0.03 fade q 0.01 pad 0 1
  finish sounds/arrastra "$W/arrastra.wav"
}

make_plop() {
  osc "$W/plop0.wav" dur=0.25 f0=300 f1=950 glide=0.05 att=0.002 rel=0.05 dec=85
  shape "$W/plop0.wav" "$W/plop.wav" 0.25 0.04 pad 0 1 reverb 25 50 20 100 0 -8
  finish sounds/plop "$W/plop.wav"
}

make_nono() {
  osc "$W/no1.wav" dur=0.24 f0=587.33 att=0.015 rel=0.06 dec=8 h2=0.2 h3=0.08
  osc "$W/no2.wav" dur=0.34 f0=493.88 f1=470 att=0.02 rel=0.16 dec=6 h2=0.2 h3=0.08 vibf=6 vibd=0.008
  at "$W/no2.wav" "$W/no2d.wav" 0.26
  mix "$W/no_m.wav" "$W/no1.wav" 1 "$W/no2d.wav" 1
  shape "$W/no_m.wav" "$W/nono.wav" 0.6 0 sinc -3000 pad 0 1
  finish sounds/nono "$W/nono.wav"
}

make_fireworks() {
  local args=()
  osc "$W/fw_wh.wav" dur=0.7 f0=900 f1=2100 glide=0.7 att=0.12 rel=0.18 vibf=9 vibd=0.01
  gen "$W/fw_boom.wav" synth 0.6 brownnoise synth 0.6 exp amod 1.6667 0 0 0 15 sinc -700 fade q 0.005 0.6 0.2
  at "$W/fw_boom.wav" "$W/fw_boomd.wav" 0.7
  args+=("$W/fw_wh.wav" 0.3 "$W/fw_boomd.wav" 0.8)
  # Crackles at fixed times, softer as they go.
  local times=(0.78 0.83 0.87 0.94 0.99 1.06 1.1 1.18 1.24 1.31 1.37 1.46 1.55 1.66 1.78)
  local i=0 t
  gen "$W/fw_cr.wav" synth 0.006 whitenoise sinc 1500-4500 fade q 0.0005 0.006 0.005
  for t in "${times[@]}"; do
    at "$W/fw_cr.wav" "$W/fw_cr$i.wav" "$t"
    args+=("$W/fw_cr$i.wav" "$(calc "0.5 - $i * 0.025")")
    i=$((i + 1))
  done
  bell "$W/fw_t1.wav" 0.6 2349 18
  bell "$W/fw_t2.wav" 0.6 2794 18
  bell "$W/fw_t3.wav" 0.5 3136 20
  at "$W/fw_t1.wav" "$W/fw_t1d.wav" 0.85
  at "$W/fw_t2.wav" "$W/fw_t2d.wav" 1.12
  at "$W/fw_t3.wav" "$W/fw_t3d.wav" 1.4
  args+=("$W/fw_t1d.wav" 0.15 "$W/fw_t2d.wav" 0.13 "$W/fw_t3d.wav" 0.11)
  mix "$W/fw_m.wav" "${args[@]}"
  shape "$W/fw_m.wav" "$W/fireworks.wav" 2 0.3 pad 0 1 reverb 55 50 80 100 20 -3
  finish sounds/fireworks "$W/fireworks.wav"
}

make_toing() {
  osc "$W/toing0.wav" dur=0.6 f0=180 f1=360 glide=0.08 vibf=11 vibd=0.12 vibdec=5 h2=0.3 h3=0.15 att=0.003 dec=18 rel=0.1
  fx "$W/toing0.wav" "$W/toing.wav" sinc -3000
  finish sounds/toing "$W/toing.wav"
}

make_slip() {
  osc "$W/slip0.wav" dur=0.8 f0=1700 f1=450 glide=0.75 vibf=6 vibd=0.01 att=0.03 rel=0.14 h2=0.05
  gen "$W/slip_n.wav" synth 0.8 pinknoise sinc 1500-5000 fade h 0.05 0.8 0.2
  mix "$W/slip_m.wav" "$W/slip0.wav" 1 "$W/slip_n.wav" 0.04
  fx "$W/slip_m.wav" "$W/slip.wav" sinc -5000
  finish sounds/slip "$W/slip.wav"
}

make_rubberduck() {
  # Pitch rises and falls once (a half-cycle "wobble") on a reedy tone.
  osc "$W/duck0.wav" dur=0.32 f0=1050 vibf=1.5625 vibd=0.28 att=0.015 rel=0.07 dec=6 h2=0.5 h3=0.3 h4=0.15
  fx "$W/duck0.wav" "$W/rubberduck.wav" tremolo 38 35 sinc -4000
  finish sounds/rubberduck "$W/rubberduck.wav"
}

# ---------------------------------------------------------------- music
# Instruments for voice(): OUT SLOT GATE NOTES VEL.
inst_musicbox() { ringnote "$1" "$2" 2.5 0.002 "$4" "$5" "1x:1:14" "2x:0.2:26" "3x:0.06:40"; }
inst_harp() { pluckchord "$1" "$2" 1.6 "$4" "$5" 20; }
inst_pad() { gatenote "$1" "$2" "$3" 0.35 0.6 "$4" "$5" "1x:1:3" "2x:0.12:5"; }
inst_marimba() { ringnote "$1" "$2" 1.0 0.002 "$4" "$5" "1x:1:30" "4x:0.25:70" "10x:0.04:120"; }
inst_bass() { gatenote "$1" "$2" "$3" 0.006 0.06 "$4" "$5" "1x:1:10" "2x:0.35:14" "3x:0.1:18"; }
inst_stab() { gatenote "$1" "$2" "$3" 0.004 0.05 "$4" "$5" "1x:1:20" "2x:0.25:30"; }
inst_kick() {
  [[ -f $W/kick.wav ]] || gen "$W/kick.wav" synth 0.16 sine 140/48 synth 0.16 exp amod 6.25 0 0 0 12 fade q 0.002 0.16 0.05
  fit "$W/kick.wav" "$1" "$2"
}
inst_shaker() {
  [[ -f $W/shaker.wav ]] || gen "$W/shaker.wav" synth 0.05 whitenoise sinc 5000-9000 fade q 0.008 0.05 0.035
  fit "$W/shaker.wav" "$1" "$2"
}

# song OUT LOOP_SAMPLES: master the summed voices (already LOOP+TAIL long).
song() {
  local in=$1 out=$2 loop=$3
  fx "$in" "$W/song_rev.wav" reverb 40 50 70 100 10 -5
  loopfold "$W/song_rev.wav" "$out" "$loop"
}

make_menumusic() {
  # 3/4 lullaby, 100 bpm, 12 bars (21.6 s), C major pentatonic melody.
  local tick=13230 # eighth note
  local bar=6 loop=$((12 * 6 * 13230)) tail=$((2 * SR))
  local total=$((loop + tail))
  local chords=(C Am F G C Am F G F C G C)
  # melody: bar:offset-in-eighths:length:note
  local mel=(
    0:0:4:E5 0:4:2:G5
    1:0:3:A5 1:3:1:G5 1:4:2:E5
    2:0:2:A5 2:2:2:C6 2:4:2:A5
    3:0:6:G5
    4:0:4:E5 4:4:2:G5
    5:0:2:A5 5:2:2:G5 5:4:2:E5
    6:0:2:D5 6:2:2:E5 6:4:2:G5
    7:0:6:D5
    8:0:4:A5 8:4:2:C6
    9:0:4:G5 9:4:2:E5
    10:0:2:D5 10:2:2:E5 10:4:2:D5
    11:0:6:C5
  )
  local ev=() m b o l nt
  for m in "${mel[@]}"; do
    IFS=: read -r b o l nt <<<"$m"
    ev+=("$((b * bar + o)):$l:$nt")
  done
  voice "$W/mm_mel.wav" inst_musicbox 4 "$total" "$tick" "${ev[@]}"

  local arp=() pads=() i c
  for ((i = 0; i < 12; i++)); do
    case ${chords[i]} in
      C) nt=(C3 G3 C4 E4 C4 G3); pads+=("$((i * bar)):6:C4,E4,G4") ;;
      Am) nt=(A2 E3 A3 C4 A3 E3); pads+=("$((i * bar)):6:A3,C4,E4") ;;
      F) nt=(F2 C3 F3 A3 F3 C3); pads+=("$((i * bar)):6:A3,C4,F4") ;;
      G) nt=(G2 D3 G3 B3 G3 D3); pads+=("$((i * bar)):6:G3,B3,D4") ;;
    esac
    for ((c = 0; c < 6; c++)); do
      arp+=("$((i * bar + c)):1:${nt[c]}:$( ((c == 0)) && echo 1 || echo 0.7)")
    done
  done
  voice "$W/mm_arp.wav" inst_harp 6 "$total" "$tick" "${arp[@]}"
  voice "$W/mm_pad.wav" inst_pad 2 "$total" "$tick" "${pads[@]}"
  fx "$W/mm_arp.wav" "$W/mm_arpf.wav" sinc -2200
  rmsto "$W/mm_mel.wav" "$W/mm_mel_l.wav" -30
  rmsto "$W/mm_arpf.wav" "$W/mm_arp_l.wav" -30
  rmsto "$W/mm_pad.wav" "$W/mm_pad_l.wav" -30
  mix "$W/mm_mix.wav" "$W/mm_mel_l.wav" 1 "$W/mm_arp_l.wav" "$(db -5)" "$W/mm_pad_l.wav" "$(db -11)"
  song "$W/mm_mix.wav" "$W/menumusic.wav" "$loop"
  finish sounds/menumusic "$W/menumusic.wav"
}

make_gamemusic() {
  # 4/4, 126 bpm, 12 bars (22.86 s), G major pentatonic, marimba over oom-pah.
  local tick=10500 # eighth note
  local bar=8 loop=$((12 * 8 * 10500)) tail=$((2 * SR))
  local total=$((loop + tail))
  local chords=(G C G D G C D G Em C D D)
  local mel=(
    "G4:1 B4:1 D5:1 B4:1 G5:2 D5:2"
    "E5:1 D5:1 E5:1 G5:1 E5:2 D5:2"
    "B4:1 D5:1 G5:1 D5:1 B4:2 A4:2"
    "A4:1 B4:1 D5:1 E5:1 D5:4"
    "G4:1 B4:1 D5:1 B4:1 G5:2 D5:2"
    "E5:1 G5:1 E5:1 D5:1 E5:2 G5:2"
    "A5:1 G5:1 E5:1 D5:1 A4:2 B4:2"
    "G5:2 D5:1 B4:1 G4:2 -:2"
    "E5:1 G5:1 B5:1 G5:1 E5:2 D5:2"
    "G5:1 E5:1 D5:1 E5:1 G5:4"
    "A5:2 G5:1 E5:1 D5:2 E5:1 D5:1"
    "A4:2 B4:2 D5:2 -:2"
  )
  local ev=() i pos item nt l
  for ((i = 0; i < 12; i++)); do
    pos=$((i * bar))
    for item in ${mel[i]}; do
      nt=${item%%:*}; l=${item#*:}
      [[ $nt == - ]] || ev+=("$pos:$l:$nt:$( ((pos % 2 == 0)) && echo 1 || echo 0.8)")
      pos=$((pos + l))
    done
  done
  voice "$W/gm_mel.wav" inst_marimba 4 "$total" "$tick" "${ev[@]}"

  local bass=() stab=() kick=() shaker=() r f tri b
  for ((i = 0; i < 12; i++)); do
    b=$((i * bar))
    case ${chords[i]} in
      G) r=G2; f=D3; tri=G3,B3,D4 ;;
      C) r=C3; f=G2; tri=G3,C4,E4 ;;
      D) r=D3; f=A2; tri=F#3,A3,D4 ;;
      Em) r=E2; f=B2; tri=G3,B3,E4 ;;
    esac
    bass+=("$b:1:$r" "$((b + 4)):1:$f")
    stab+=("$((b + 2)):1:$tri" "$((b + 6)):1:$tri")
    kick+=("$b:1:C1" "$((b + 4)):1:C1")
    for ((l = 1; l < 8; l += 2)); do shaker+=("$((b + l)):1:C1"); done
  done
  voice "$W/gm_bass.wav" inst_bass 1 "$total" "$tick" "${bass[@]}"
  voice "$W/gm_stab.wav" inst_stab 1 "$total" "$tick" "${stab[@]}"
  voice "$W/gm_kick.wav" inst_kick 1 "$total" "$tick" "${kick[@]}"
  voice "$W/gm_shk.wav" inst_shaker 1 "$total" "$tick" "${shaker[@]}"
  fx "$W/gm_bass.wav" "$W/gm_bassf.wav" sinc -1200
  fx "$W/gm_stab.wav" "$W/gm_stabf.wav" sinc -3000
  local v
  for v in mel bassf stabf kick shk; do rmsto "$W/gm_$v.wav" "$W/gm_${v}_l.wav" -30; done
  mix "$W/gm_mix.wav" "$W/gm_mel_l.wav" 1 "$W/gm_bassf_l.wav" "$(db -4)" "$W/gm_stabf_l.wav" "$(db -10)" \
    "$W/gm_kick_l.wav" "$(db -9)" "$W/gm_shk_l.wav" "$(db -17)"
  song "$W/gm_mix.wav" "$W/gamemusic.wav" "$loop"
  finish sounds/gamemusic "$W/gamemusic.wav"
}

make_intro() {
  # A harp run up a C major chord into a ringing bell chord with twinkles (2.5 s).
  local run=(C4 E4 G4 C5 E5 G5 C6) i=0 args=() n
  for n in "${run[@]}"; do
    pluckchord "$W/in_r$i.wav" $((2 * SR)) 2 "$n" 1 30
    at "$W/in_r$i.wav" "$W/in_r${i}d.wav" "$(calc "$i * 0.075")"
    args+=("$W/in_r${i}d.wav" 0.5)
    i=$((i + 1))
  done
  for n in C5 E5 G5 C6; do
    bell "$W/in_b$n.wav" 1.95 "$(hz "$n")" 9
    at "$W/in_b$n.wav" "$W/in_b${n}d.wav" 0.55
    args+=("$W/in_b${n}d.wav" 0.3)
  done
  osc "$W/in_bass.wav" dur=1.95 f0=130.81 att=0.01 dec=7 rel=0.5 h2=0.2
  at "$W/in_bass.wav" "$W/in_bassd.wav" 0.55
  args+=("$W/in_bassd.wav" 0.4)
  i=0
  for n in E7 G7 C7 E7; do
    bell "$W/in_t$i.wav" 0.5 "$(hz "$n")" 26
    at "$W/in_t$i.wav" "$W/in_t${i}d.wav" "$(calc "0.75 + $i * 0.17")"
    args+=("$W/in_t${i}d.wav" 0.08)
    i=$((i + 1))
  done
  mix "$W/in_m.wav" "${args[@]}"
  shape "$W/in_m.wav" "$W/intro.wav" 2.5 0.4 sinc -7000 pad 0 1 reverb 45 50 70 100 10 -4
  finish sounds/intro "$W/intro.wav"
}

# ---------------------------------------------------------------- words
# A friendly female variant, a little slower and higher, then softened: cut the
# 3-5 kHz edge, a hint of warmth and a small room. The allpass chain smears the
# synthetic voice's sharp pulses (inaudible) so it can sit as loud as the effects.
say() {
  local res=$1 voice=$2 text=$3
  espeak-ng -v "$voice+f4" -s 140 -p 62 -w "$W/say_raw.wav" "$text"
  sox -R "$W/say_raw.wav" "${F[@]}" "$W/say_t.wav" \
    silence 1 0.01 -45d reverse silence 1 0.01 -45d reverse
  # Short fades where the silence was cut, so the words start and stop without a click.
  sox -R "$W/say_t.wav" "${F[@]}" "$W/say.wav" fade q 0.006 -0 0.02 \
    pitch 120 highpass 110 equalizer 250 1q 2 equalizer 3800 1.3q -6 equalizer 6500 1.5q -4 sinc -8000 \
    allpass 150 1q allpass 350 1q allpass 600 1q allpass 1000 1q allpass 1600 1q allpass 2500 1q allpass 4000 1q \
    compand 0.002,0.12 -70,-70,-40,-28,-20,-13,0,-7 0 -70 0.01 \
    pad 0.04 0.25 reverb 22 60 35 100 5 -6
  fx "$W/say.wav" "$W/say_f.wav" fade q 0.005 -0 0.05
  finish "$res" "$W/say_f.wav" 22050
}

make_words() {
  local -A voices=([es]=es [en]=en-us [fr]=fr-fr [pt]=pt-br [ar]=ar)
  local -A text=(
    [excellent_es]="¡Excelente!" [goodjob_es]="¡Muy bien!" [nice_es]="¡Genial!" [wow_es]="¡Guau!"
    [excellent_en]="Excellent!" [goodjob_en]="Good job!" [nice_en]="Nice!" [wow_en]="Wow!"
    [excellent_fr]="Excellent !" [goodjob_fr]="Bravo !" [nice_fr]="Super !" [wow_fr]="Waouh !"
    [excellent_pt]="Excelente!" [goodjob_pt]="Muito bem!" [nice_pt]="Legal!" [wow_pt]="Uau!"
    # Arabic spelt with the vowel marks espeak-ng needs to read "ahsant".
    [excellent_ar]="ممتاز!" [goodjob_ar]="أَحْسَنْت!" [nice_ar]="رائع!" [wow_ar]="واو!"
  )
  local lang word
  for lang in es en fr pt ar; do
    for word in excellent goodjob nice wow; do
      say "sounds/motivation/${word}_$lang" "${voices[$lang]}" "${text[${word}_$lang]}"
    done
  done
  for word in excellent goodjob nice wow; do
    cp "$STAGE/sounds/motivation/${word}_en.ogg" "$STAGE/sounds/motivation/$word.ogg"
  done
}

# The puzzle pieces' words, from the boards' catalog (tools/puzzle/catalog.py), in the same
# voice: assets/puzzle/<board>/sounds/<piece>_<lang>.ogg, and the English one without suffix.
make_puzzlewords() {
  local -A voices=([es]=es [en]=en-us [fr]=fr-fr [pt]=pt-br [ar]=ar)
  local board piece lang text
  while IFS=$'\t' read -r board piece lang text; do
    say "puzzle/$board/sounds/${piece}_$lang" "${voices[$lang]}" "$text"
    if [[ $lang == en ]]; then cp "$STAGE/puzzle/$board/sounds/${piece}_en.ogg" "$STAGE/puzzle/$board/sounds/$piece.ogg"; fi
  done < <(cd "$ROOT/tools" && python3 -c '
from puzzle.catalog import BOARDS, LANGS
for board, _, pieces in BOARDS:
    for p in pieces:
        for i, lang in enumerate(LANGS):
            print(board, p[0].lower(), lang, p[2 + i], sep="\t")')
}

# shellcheck source=sounds/colors.sh
source "$ROOT/tools/sounds/colors.sh"

# ---------------------------------------------------------------- run
all=(tick sparkle popsparkle yeah toca pop corkpop arrastra plop nono fireworks
  toing slip rubberduck menumusic gamemusic intro words puzzlewords colorwords confetti colorsmusic)
for s in "${@:-${all[@]}}"; do
  if ! declare -F "make_$s" >/dev/null; then
    echo "make_sounds: no sound called '$s' (have: ${all[*]})" >&2
    exit 1
  fi
  "make_$s"
done

# Check every file decodes, has its length, is not clipped; report the levels.
declare -A want=([tick]=0.06 [sparkle]=0.6 [popsparkle]=0.4 [yeah]=1.5 [toca]=0.2 [pop]=0.2
  [corkpop]=0.3 [arrastra]=0.35 [plop]=0.25 [nono]=0.6 [fireworks]=2 [toing]=0.6 [slip]=0.8
  [rubberduck]=0.32 [menumusic]=21.6 [gamemusic]=22.857143 [intro]=2.5
  [confetti]=1 [music]=17.143583)
bad=0
printf '%-32s %7s %8s %8s %8s %7s\n' file seconds peak_dB rms_dB loud_dB bytes
while IFS= read -r f; do
  rel=${f#"$STAGE"/}
  stats=$(sox "$f" -n stat 2>&1) || { echo "make_sounds: $rel does not decode" >&2; bad=1; continue; }
  len=$(awk '/^Length/ { print $3 }' <<<"$stats")
  peak=$(awk '/^Maximum amplitude/ { a = $3 } /^Minimum amplitude/ { b = -$3 } END { m = a > b ? a : b; printf "%.1f", 20 * log(m) / log(10) }' <<<"$stats")
  rms=$(awk '/^RMS *amplitude/ { printf "%.1f", 20 * log($3) / log(10) }' <<<"$stats")
  printf '%-32s %7.3f %8s %8s %8s %7d\n' "$rel" "$len" "$peak" "$rms" "$(loudness "$f")" "$(stat -c %s "$f")"
  if awk -v p="$peak" 'BEGIN { exit !(p > -1.0 || p < -15) }'; then
    echo "make_sounds: $rel peak $peak dBFS is off" >&2
    bad=1
  fi
  name=$(basename "$rel" .ogg)
  if [[ $rel == */motivation/* || $rel == puzzle/* || ($rel == colorsGame/sounds/* && -z ${want[$name]:-}) ]]; then
    lo=0.3 hi=2.5
  else lo=$(calc "${want[$name]} - 0.001") hi=$(calc "${want[$name]} + 0.001"); fi
  if awk -v l="$len" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(l < lo || l > hi) }'; then
    echo "make_sounds: $rel is $len s long, wanted $lo-$hi" >&2
    bad=1
  fi
done < <(find "$STAGE" -name '*.ogg' | sort)
((bad == 0)) || exit 1

mkdir -p "$DEST"
if [[ -d $STAGE/sounds ]]; then cp -r "$STAGE"/sounds/. "$DEST"/; fi
if [[ -d $STAGE/puzzle ]]; then cp -r "$STAGE"/puzzle/. "$ROOT/assets/puzzle"/; fi
if [[ -d $STAGE/colorsGame ]]; then cp -r "$STAGE"/colorsGame/. "$ROOT/assets/colorsGame"/; fi
echo "make_sounds: wrote $(find "$STAGE" -name '*.ogg' | wc -l) files, $(du -sh "$DEST" | cut -f1) in assets/sounds"
