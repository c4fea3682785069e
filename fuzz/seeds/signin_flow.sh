#!/usr/bin/env bash
# Seeds for the sign-in flow: nicknames and head picture addresses as users bring them.
out="$2"
n=0
for pair in '张三\nhttp://127.0.0.1:8443/dev/headimg/1.png' 'Li Si\n' 'a"b\\c\nhttps://h/?a=1&b=%20' \
  '🀄 player\nhttps://thirdwx.qlogo.cn/mmopen/abc/132' "O'Brien; DROP TABLE users\n"; do
  n=$((n + 1)); printf "$pair" > "$out/user-$n"
done
