#!/usr/bin/env bash
# Seeds for the record JSON reader: real games converted by the record tool (its folder is the
# third argument), and a few small records with variations, comments and a set-up board.
data="$1"; out="$2"; tools="$3"
if [ -x "$tools/tavlon-record" ]; then
  for f in "$data"/games/wxf15_chinese_simplified.pgn "$data"/games/ccpd_sample20_chinese_big5.pgn; do
    [ -f "$f" ] || continue
    dir=$(mktemp -d)
    "$tools/tavlon-record" from-pgn "$f" -o "$dir" >/dev/null 2>&1 || true
    for j in "$dir"/*.json; do [ -f "$j" ] && mv "$j" "$out/$(basename "$f" .pgn)-$(basename "$j")"; done
    rm -rf "$dir"
  done
fi
node() { # tree_id depth move brother_id child_num movestr [brother] [child]
  printf '{"tree_id":%s,"depth":%s,"move":%s,"after":0,"brother_id":%s,"child_num":%s,"movestr":"%s"%s%s}' \
    "$1" "$2" "$3" "$4" "$5" "$6" "${7:+,\"brother\":$7}" "${8:+,\"child_first\":$8}"
}
# 1. h2e2 (1. b2e2) h9g7: RecordMove is destination index * 256 + origin index.
h9g7=$(node 3 2 $(( (2*9+6)*256 + 0*9+7 )) 0 0 "马８进７")
b2e2=$(node 4 1 $(( (7*9+4)*256 + 7*9+1 )) 1 0 "炮八平五")
h2e2=$(node 2 1 $(( (7*9+4)*256 + 7*9+7 )) 0 1 "炮二平五" "$b2e2" "$h9g7")
root='{"tree_id":1,"depth":0,"move":0,"after":0,"brother_id":0,"child_num":1,"movestr":"","comment":"开局","child_first":'"$h2e2"'}'
printf '{"title":"t","event":"e","ecco":"A00","redString":"r","blackString":"b","result":3,"roundn":1,"rounda":1,"turn":1,"move_num":2,"root":%s}' \
  "$root" > "$out/variation"
grid='[[0,0,0,10,12,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],[0,0,0,0,1,0,0,0,0],[0,0,0,0,5,0,0,0,0]]'
printf '{"title":"endgame","turn":1,"move_num":0,"map":%s,"root":{"tree_id":1,"depth":0,"move":0}}' "$grid" > "$out/map"
printf '{}' > "$out/empty"
