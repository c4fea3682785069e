#!/usr/bin/env bash
# Seeds for the picture decoder: small PNG and JPEG pictures of the generated assets (the
# small set, beside the programs' folder), each also cut short.
out="$2"
assets="$3/../assets-small"
n=0
for file in "$assets/res/chess.png" "$assets/res/boardNum2.png" "$assets/background/bgLogin.jpg" \
            "$assets/background/bkGame.jpg"; do
  [ -f "$file" ] || continue
  n=$((n + 1))
  cp "$file" "$out/picture$n"
  head -c 600 "$file" > "$out/cut$n"
done
