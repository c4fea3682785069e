#!/usr/bin/env bash
# Seeds for the app's answer reader: answers of the game server's endpoints and of the WeChat
# sign-in, as the servers write them, and answers a broken server sends.
out="$2"
n=0
ans() { n=$((n + 1)); printf '%s' "$1" > "$out/answer-$n"; }
ans '{"status":1,"user":{"id":7,"openid":"o-1","token":"t0k3n","uname":"\u5f20\u4e09","headimg":"http://127.0.0.1:8080/h.png"}}'
ans '{"status":-1,"msg":"sign in again"}'
ans '{"status":1,"list":[{"id":1,"name":"全国赛","isnew":1,"datestr":"2013年"},{"id":2,"name":"杯赛"}],"total":2}'
ans '{"status":1,"data":"{\"title\":\"t\",\"root\":{\"tree_id\":1}}"}'
ans '{"access_token":"AT-1","expires_in":7200,"refresh_token":"RT","openid":"o-1","scope":"snsapi_userinfo"}'
ans '{"openid":"o-1","nickname":"张三","headimgurl":"https://127.0.0.1:8443/dev/headimg/1.png"}'
ans '{"errcode":40029,"errmsg":"invalid code"}'
ans '{"status":1.0,"user":{"id":1e10,"token":null}}'
ans '[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]'
ans '<html>502 Bad Gateway</html>'
