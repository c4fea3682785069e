#!/usr/bin/env bash
# Seeds for the form body reader: bodies the app sends to each endpoint, escapes of every kind.
out="$2"
n=0
for body in 'openid=o-1' '&uid=7&cblType=1&pgno=0&pgsz=20' 'uid=7&cblIndex=3&cbrIndex=0' \
  'openid=o%2D1&uname=%E5%BC%A0%E4%B8%89&headimg=http%3A%2F%2Fh&access_token=AT-1' \
  'uid=7&endId=12&pid=1' 'a=1&a=2&&b=x%26y+z' 'pgno=-9223372036854775808' 'pgno=9223372036854775808' \
  'bad=%zz%4' '-0012'; do
  n=$((n + 1)); printf '%s' "$body" > "$out/body-$n"
done
