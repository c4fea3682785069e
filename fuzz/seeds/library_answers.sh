#!/usr/bin/env bash
# Seeds for the library lists' answers: the three as the game server writes them, with parts
# missing, of other types or of unequal length, and stored positions.
out="$2"
n=0
ans() { n=$((n + 1)); printf '%s' "$1" > "$out/answer-$n"; }
ans '{"status":1,"list":[{"id":7,"name":"各地杯賽","fisrt":true,"dateStr":"2010年"},{"id":8,"name":"象甲聯賽","fisrt":false,"dateStr":""}]}'
ans '{"status":1,"list":[{"id":481,"name":"2010年北武當山杯","cbrsize":87},{"id":0,"name":"x"},{"name":"y"},3]}'
ans '{"status":1,"mtitle":"2010年北武當山杯","events":["2010年北武當山杯 第1輪","b"],"titles":["呂欽 先胜 胡榮華",null],"steps":[68,0],"lbls":[true,false]}'
ans '{"status":1,"events":["a","b","c"],"titles":["A"],"steps":[1,"2",3.5],"lbls":[true]}'
ans '{"status":0,"msg":"cblIndex invalid"}'
ans '-1234.500000'
ans '1000'
