#!/usr/bin/env bash
# Seeds for the position text reader: FEN text of real positions, read in place from the data.
data="$1"; out="$2"
n=0
for f in "$data"/rules/status_positions.tsv "$data"/rules/perft.tsv "$data"/puzzles/shiqingyaqu531.tsv; do
  [ -f "$f" ] || continue
  tail -n +2 "$f" | awk -F'\t' '{ for (i = 1; i <= NF; i++) if ($i ~ /\//) { print $i; break } }' |
    head -n 200 | while IFS= read -r fen; do n=$((n + 1)); printf '%s' "$fen" > "$out/$(basename "$f" .tsv)-$n"; done
done
printf 'h2e2' > "$out/move"
