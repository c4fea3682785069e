#!/usr/bin/env bash
# Seeds for the game server's request handling: a request of every endpoint as the app sends
# it (path, Authorization header, form body; @T is the current token, @U its user id).
out="$2"
n=0
req() { n=$((n + 1)); printf '%s\n%s\n%s' "$1" "$2" "$3" > "$out/request-$n"; }
req /api/getOldToken @T 'openid=o-fuzz'
req /api/getWXToken '' 'openid=o-fuzz&uname=%E5%BC%A0&headimg=http%3A%2F%2Fh&access_token=ok-o-fuzz'
req /api/getUserInfo @T '&uid=@U'
req /api/getFolderList @T 'uid=@U&cblType=1&pgno=0&pgsz=20'
req /api/getCblList @T 'uid=@U&cblType=1&folder=1&pgno=0&pgsz=20'
req /api/getCbrList @T 'uid=@U&cblIndex=1'
req /api/getCbrInfo @T 'uid=@U&cblIndex=1&cbrIndex=0'
req /api/operMyLabel @T 'uid=@U&cblIndex=1&cbrIndex=1'
req /api/getMyEndGameList @T 'uid=@U&pid=1'
req /api/getEndGameInfo @T 'uid=@U&endId=1'
req /api/setMyEndGame @T 'uid=@U&endId=2'
req /api/getCbrInfo 'not-a-token' 'uid=1&cblIndex=1&cbrIndex=0'
req /api/nothing '' ''
