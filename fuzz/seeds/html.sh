#!/usr/bin/env bash
# Seeds for the web view's HTML reader: the document screen sample the controls demo shows,
# and small pages with lists, quotes, links, headings, colours and broken markup.
out="$2"
sample=tools/controls_demo/SamplePolicy.h
[ -f "$sample" ] && sed -n '/R"HTML(/,/)HTML"/p' "$sample" | sed -e 's/^.*R"HTML(//' -e 's/)HTML".*$//' > "$out/policy"
printf '<body style="background:#fff"><h2 style="color:rgb(200,10,10)">标题</h2><ul><li>一<ul><li>二</li></ul></li></ul><ol start="3"><li>three</li></ol><blockquote><p>quote <a href="https://example.org/a">link</a></p></blockquote><hr><pre>a  b\n c</pre></body>' > "$out/blocks"
printf '<p style="font-size:200%%;color:rgba(1,2,3,0.5);text-align:right"><b><i><u>styled</u></i></b><br>next<font color="red" size="7">big</font></p>' > "$out/styles"
printf '<table><tr><td>unclosed<p>para<div>div</span>&amp;&lt;&#x4e2d;&nbsp;' > "$out/broken"
