#!/usr/bin/env bash
# Seeds for the settings file reader: stores as the app writes them (sign-in, scroll positions,
# endgame progress, escaped and non-ASCII values), and the damaged files a crash or a full disk
# leaves.
out="$2"
printf '{"openid":"o-1","token":"t0k3n","uid":"7","uname":"\\u5f20\\u4e09","headimg":"http://127.0.0.1:8080/h.png","logout":"0","curLayerPos":"0"}\n' > "$out/signin"
printf '{"scaleX":"0.750000","folderScroll":"-120.500000","endgame_1":"1|2|5","q":"a\\"b\\\\c\\n"}\n' > "$out/values"
printf '{}\n' > "$out/empty"
printf '{"openid":"o-1","tok' > "$out/cut"
printf '' > "$out/zero"
