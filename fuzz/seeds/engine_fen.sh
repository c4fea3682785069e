#!/usr/bin/env bash
# Seeds for the engine's position text reader: real positions with the moves played from them
# (repetition cases, endgame and midgame continuations, opening lines of master games).
data="$1"; out="$2"
start="rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
if [ -f "$data/rules/repetition_rulings.tsv" ]; then
  tail -n +2 "$data/rules/repetition_rulings.tsv" | awk -F'\t' -v out="$out" \
    '{ printf "%s moves %s", $3, $4 > (out "/rep-" NR); close(out "/rep-" NR) }'
fi
for f in "$data"/puzzles/ccpd_endgame_positions.tsv "$data"/puzzles/ccpd_midgame_positions.tsv; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .tsv)
  tail -n +2 "$f" | head -n 150 | awk -F'\t' -v out="$out" -v name="$name" \
    '{ n = split($6, m, " "); line = ""; for (i = 1; i <= n && i <= 12; i++) line = line " " m[i];
       printf "%s moves%s", $2, line > (out "/" name "-" NR); close(out "/" name "-" NR) }'
done
if [ -f "$data/games/ccpd_master_iccs.txt" ]; then
  head -n 100 "$data/games/ccpd_master_iccs.txt" | awk -v out="$out" -v start="$start" \
    '{ line = ""; for (i = 2; i <= NF && i <= 41; i++) line = line " " $i;
       printf "%s moves%s", start, line > (out "/game-" NR); close(out "/game-" NR) }'
fi
printf '%s' "$start" > "$out/start"
