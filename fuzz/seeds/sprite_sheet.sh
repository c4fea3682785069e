#!/usr/bin/env bash
# Seeds for the sprite sheet reader: sheets of every frame format (0 to 3) as sheet tools write
# them, with trimmed, rotated and aliased frames.
out="$2"
sheet() { # format frames
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0"><dict><key>frames</key><dict>%s</dict><key>metadata</key><dict><key>format</key><integer>%s</integer><key>textureFileName</key><string>Chess-1.png</string><key>size</key><string>{256,128}</string></dict></dict></plist>\n' "$2" "$1"
}
sheet 0 '<key>a.png</key><dict><key>x</key><real>0</real><key>y</key><real>2</real><key>width</key><real>8</real><key>height</key><real>4</real><key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real><key>originalWidth</key><integer>10</integer><key>originalHeight</key><integer>6</integer></dict>' > "$out/format0"
sheet 1 '<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,4}}</string><key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,4}</string></dict>' > "$out/format1"
sheet 2 '<key>r.png</key><dict><key>frame</key><string>{{2,3},{8,4}}</string><key>offset</key><string>{1.5,-2}</string><key>rotated</key><true/><key>sourceColorRect</key><string>{{1,0},{8,4}}</string><key>sourceSize</key><string>{10,4}</string></dict><key>b.png</key><dict><key>frame</key><string>{{20,0},{16,16}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{16,16}</string></dict>' > "$out/format2"
sheet 3 '<key>c.png</key><dict><key>aliases</key><array><string>d.png</string></array><key>spriteOffset</key><string>{0,0}</string><key>spriteSize</key><string>{8,4}</string><key>spriteSourceSize</key><string>{8,4}</string><key>textureRect</key><string>{{4,4},{8,4}}</string><key>textureRotated</key><true/></dict>' > "$out/format3"
