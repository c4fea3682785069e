#!/usr/bin/env bash
# Seeds for the PGN reader: the data folder's records in every notation and encoding, one game
# per seed (Big5 records keep their bytes), plus small games with comments and variations.
data="$1"; out="$2"
for f in "$data"/games/*.pgn; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .pgn)
  # A game starts at a tag line that follows move text; 40 games per file are plenty.
  awk -v out="$out" -v name="$name" '
    /^\[/ { if (moves) { close(file); n++; moves = 0 } }
    !/^\[/ && NF { moves = 1 }
    { if (n >= 40) exit; file = out "/" name "-" n; print > file }' "$f"
done
printf '[Event "v"]\n{start}\n1. h2e2 (1. b2e2 {alt}) h9g7 ; note\n2. h0g2 (2. C8=5) *\n' > "$out/variation"
printf '[Format "WXF"]\n[FEN "4k4/9/9/9/9/9/9/9/4R4/4K4 w - - 0 1"]\n1. R5+7 *\n' > "$out/wxf-fen"
printf '1. 炮二平五 马８进７ 2. 马二进三 车９平８ 1-0\n' > "$out/chinese"
