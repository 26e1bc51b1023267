# The colors game's sounds, sourced by make_sounds.sh (uses its helpers):
# the spoken color names, the confetti burst and the game's music loop.

make_colorwords() {
  local -A voices=([es]=es [en]=en-us [fr]=fr-fr [pt]=pt-br [ar]=ar)
  # Suffix order: rojo azul amarillo verde naranja morado rosa.
  local -A text=(
    [es]="¡Rojo!|¡Azul!|¡Amarillo!|¡Verde!|¡Naranja!|¡Morado!|¡Rosa!"
    [en]="Red!|Blue!|Yellow!|Green!|Orange!|Purple!|Pink!"
    [fr]="Rouge !|Bleu !|Jaune !|Vert !|Orange !|Violet !|Rose !"
    [pt]="Vermelho!|Azul!|Amarelo!|Verde!|Laranja!|Roxo!|Rosa!"
    # With the vowel marks espeak-ng needs to read them whole.
    [ar]="أَحْمَر!|أَزْرَق!|أَصْفَر!|أَخْضَر!|بُرْتُقَالِيّ!|بَنَفْسَجِيّ!|وَرْدِيّ!"
  )
  local suffixes=(rojo azul amarillo verde naranja morado rosa) lang i words
  for lang in es en fr pt ar; do
    IFS='|' read -r -a words <<<"${text[$lang]}"
    for i in "${!suffixes[@]}"; do
      say "colorsGame/sounds/${suffixes[i]}_$lang" "${voices[$lang]}" "${words[i]}"
    done
  done
  for i in "${suffixes[@]}"; do
    cp "$STAGE/colorsGame/sounds/${i}_en.ogg" "$STAGE/colorsGame/sounds/$i.ogg"
  done
}

make_confetti() {
  # A soft party-popper puff, then paper flutter and a few twinkles.
  gen "$W/cf_puff.wav" synth 0.08 pinknoise sinc 250-2500 fade q 0.002 0.08 0.06
  osc "$W/cf_pop.wav" dur=0.1 f0=520 f1=180 glide=0.04 att=0.001 dec=120 rel=0.03
  gen "$W/cf_fl.wav" synth 0.9 whitenoise sinc 3000-8000 tremolo 23 90 fade h 0.05 0.9 0.5
  bell "$W/cf_b1.wav" 0.5 2349 30
  bell "$W/cf_b2.wav" 0.45 2794 34
  bell "$W/cf_b3.wav" 0.4 3520 38
  at "$W/cf_fl.wav" "$W/cf_fld.wav" 0.05
  at "$W/cf_b1.wav" "$W/cf_b1d.wav" 0.1
  at "$W/cf_b2.wav" "$W/cf_b2d.wav" 0.22
  at "$W/cf_b3.wav" "$W/cf_b3d.wav" 0.34
  mix "$W/cf_m.wav" "$W/cf_puff.wav" 0.8 "$W/cf_pop.wav" 0.7 "$W/cf_fld.wav" 0.12 \
    "$W/cf_b1d.wav" 0.3 "$W/cf_b2d.wav" 0.25 "$W/cf_b3d.wav" 0.2
  shape "$W/cf_m.wav" "$W/confetti.wav" 1.0 0.2 sinc -9000 pad 0 1 reverb 30 50 40 100 0 -6
  finish colorsGame/sounds/confetti "$W/confetti.wav"
}

make_colorsmusic() {
  # 4/4, 112 bpm, 8 bars, F major: a bouncy music box over plucked bass and pads.
  local tick=11813 # eighth note
  local bar=8 loop=$((8 * 8 * 11813)) tail=$((2 * SR))
  local total=$((loop + tail))
  local chords=(F Dm Bb C F Dm Bb C)
  local mel=(
    "F5:1 A5:1 C6:2 A5:1 F5:1 G5:2"
    "A5:1 F5:1 D5:2 E5:1 F5:1 D5:2"
    "D5:1 F5:1 Bb5:2 A5:1 G5:1 F5:2"
    "E5:1 G5:1 C6:2 Bb5:2 G5:2"
    "F5:1 A5:1 C6:2 D6:1 C6:1 A5:2"
    "F5:1 A5:1 D6:2 C6:1 A5:1 F5:2"
    "G5:1 Bb5:1 D6:2 C6:1 Bb5:1 G5:2"
    "E5:2 G5:2 F5:2 -:2"
  )
  local ev=() i pos item nt l
  for ((i = 0; i < 8; i++)); do
    pos=$((i * bar))
    for item in ${mel[i]}; do
      nt=${item%%:*}; l=${item#*:}
      [[ $nt == - ]] || ev+=("$pos:$l:$nt:$( ((pos % 2 == 0)) && echo 1 || echo 0.75)")
      pos=$((pos + l))
    done
  done
  voice "$W/cm_mel.wav" inst_musicbox 4 "$total" "$tick" "${ev[@]}"
  local bass=() pads=() r f tri b
  for ((i = 0; i < 8; i++)); do
    b=$((i * bar))
    case ${chords[i]} in
      F) r=F2; f=C3; tri=A3,C4,F4 ;;
      Dm) r=D3; f=A2; tri=A3,D4,F4 ;;
      Bb) r=Bb2; f=F2; tri=Bb3,D4,F4 ;;
      C) r=C3; f=G2; tri=G3,C4,E4 ;;
    esac
    bass+=("$b:2:$r" "$((b + 4)):2:$f")
    pads+=("$b:8:$tri")
  done
  voice "$W/cm_bass.wav" inst_harp 2 "$total" "$tick" "${bass[@]}"
  voice "$W/cm_pad.wav" inst_pad 2 "$total" "$tick" "${pads[@]}"
  fx "$W/cm_bass.wav" "$W/cm_bassf.wav" sinc -1500
  local v
  for v in mel bassf pad; do rmsto "$W/cm_$v.wav" "$W/cm_${v}_l.wav" -30; done
  mix "$W/cm_mix.wav" "$W/cm_mel_l.wav" 1 "$W/cm_bassf_l.wav" "$(db -3)" "$W/cm_pad_l.wav" "$(db -12)"
  song "$W/cm_mix.wav" "$W/colorsmusic.wav" "$loop"
  finish colorsGame/sounds/music "$W/colorsmusic.wav"
}
