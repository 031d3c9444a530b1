#!/bin/sh
# Redraws the bundled sample logo.pcx: drawn by ImageMagick, written as a
# 1-bit PCX by netpbm's ppmtopcx (Debian packages imagemagick and netpbm).
set -eu
cd "$(dirname "$0")"
/usr/bin/convert -size 600x240 xc:white -fill black \
  -draw "roundrectangle 10,10 590,230 30,30" -fill white -draw "roundrectangle 24,24 576,216 20,20" \
  -fill black -draw "circle 110,120 110,50" -fill white -draw "circle 110,120 110,80" \
  -fill black -font Helvetica-Bold -pointsize 72 -draw "text 200,140 'ACME'" \
  -pointsize 28 -font Helvetica -draw "text 204,190 'Printing Works'" \
  -monochrome pbm:- | ppmtopcx > logo.pcx
