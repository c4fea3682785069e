#!/usr/bin/env bash
# Seeds for the move text readers: the notation cases of the data folder (position, then the
# move as written), and moves of every notation from the start position.
data="$1"; out="$2"
start="rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
if [ -f "$data/rules/notation_cases.tsv" ]; then
  tail -n +2 "$data/rules/notation_cases.tsv" | awk -F'\t' -v out="$out" -v start="$start" \
    '{ fen = ($2 == "(start)") ? start : $2; printf "%s\n%s", fen, $5 > (out "/case-" NR); close(out "/case-" NR) }'
fi
for f in "$data"/puzzles/ccpd_endgame_positions.tsv; do
  [ -f "$f" ] || continue
  tail -n +2 "$f" | head -n 100 | awk -F'\t' -v out="$out" \
    '{ split($6, m, " "); printf "%s\n%s", $2, m[1] > (out "/endgame-" NR); close(out "/endgame-" NR) }'
done
n=0
for move in 炮二平五 马８进７ 前炮进一 後炮退2 Ｃ２＝５ C2=5 H8+7 +C+1 15=6 h2e2 H2-E2 俥一進一; do
  n=$((n + 1)); printf '%s\n%s' "$start" "$move" > "$out/move-$n"
done
