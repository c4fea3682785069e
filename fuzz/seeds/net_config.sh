#!/usr/bin/env bash
# Seeds for the network settings file: every key, comments, blanks, and values a hand-edited
# file gets wrong.
out="$2"
printf '# game server\nserver_url = http://127.0.0.1:8080\nwx_host = https://127.0.0.1:8443\nwx_appid = wx0123456789abcdef\nwx_secret = 0123456789abcdef0123456789abcdef\nshare_url = http://127.0.0.1:8080/\nca_file = /tmp/cert.pem\nhost_activity = org/tavlon/HostActivity\nnative_bridge = org/tavlon/NativeBridge\n' > "$out/full"
printf 'appid=wx0123456789abcdef\r\nsecret=0123456789ABCDEF0123456789abcdef\r\n' > "$out/crlf"
printf 'server_url = http://127.0.0.1:99999/api\nwx_host = http://wechat\n' > "$out/bad-urls"
printf 'server_url\n' > "$out/no-equals"
