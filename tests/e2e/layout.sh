# Where the home screen's buttons are on a stage, for the end-to-end scripts (sourced).
# The row of five 260-unit cells, 280 apart (1380 units wide), is fitted into the stage
# width and 35 % of its height and centred on the stage. A probe point lies on each
# button's card, left of its icon (cell units 30, 130).

# home_probe INDEX WIDTH HEIGHT → "x y" in stage pixels.
home_probe() {
  awk -v i="$1" -v w="$2" -v h="$3" 'BEGIN {
    s = w / 1380; if (260 * s > 0.35 * h) s = 0.35 * h / 260
    x0 = (w - 1380 * s) / 2; y0 = (h - 260 * s) / 2
    printf "%d %d\n", x0 + (280 * i + 30) * s, y0 + 130 * s
  }'
}

# The strongest channel of an RRGGBB colour: R, G or B.
dominant() {
  r=$(printf '%d' "0x$(echo "$1" | cut -c1-2)")
  g=$(printf '%d' "0x$(echo "$1" | cut -c3-4)")
  b=$(printf '%d' "0x$(echo "$1" | cut -c5-6)")
  if [ "$r" -ge "$g" ] && [ "$r" -ge "$b" ]; then echo R
  elif [ "$g" -ge "$b" ]; then echo G
  else echo B; fi
}

# The cards' colours in row order: violet, orange, green, blue, pink.
HOME_DOMINANT="B R G B R"
BAR_COLOR=CCCCCC
STAGE_COLOR=FFFFFF

# The first start shows the privacy notice over everything, with the stage dimmed; its OK
# button is centred below the text. privacy_ok WIDTH HEIGHT → "x y" of OK in stage pixels
# (measured from the notice's layout, which scales with the stage height).
privacy_ok() {
  awk -v w="$1" -v h="$2" 'BEGIN { s = h / 800; printf "%d %d\n", w / 2 + 13 * s, 598 * s }'
}
# The bar's colour under the notice's backdrop.
DIMMED_BAR_COLOR=333333
