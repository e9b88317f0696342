#!/usr/bin/env python3
"""Writes demo-server content with one large process page, for the end-to-end benchmark.

Usage: make-content.py COLUMNS BULLETS PASSWORD_HASH > content.xml
The account is DEMO / bench (the password whose hash is given); its start page is node 1.
"""
import sys
from xml.sax.saxutils import escape, quoteattr

columns, bullets, password = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
out = sys.stdout
out.write('<?xml version="1.0" encoding="UTF-8"?>\n<skarnel-content name="Benchmark Ltd">\n')
out.write('  <styles>\n')
out.write('    <style id="1" lineColor="#404040" bgColor="#FFFFFF" depth="false" dropShadow="false" shape="rectangle"/>\n')
out.write('    <style id="2" lineColor="#1F3A5F" bgColor="#DDEEFF" depth="true" dropShadow="true" shape="chevron"/>\n')
out.write('    <style id="3" lineColor="#000000" bgColor="#FFF0CC" depth="false" dropShadow="false" shape="rectangle"/>\n')
out.write('  </styles>\n  <groups><group id="10" name="Everyone"/></groups>\n')
out.write('  <users>\n    <user id="101" username="bench" domain="DEMO" password=%s firstName="Anna" '
          'lastName="Berg" email="anna.berg@example.com" groups="10" startNode="1" editor="true"/>\n  </users>\n'
          % quoteattr(password))
out.write('  <node id="1" type="process" style="1" owner="101">\n')
out.write('    <label><![CDATA[<p>Sales</p><p>Europe</p>]]></label>\n    <info>Selling to customers in the EU.</info>\n')
ident = 1000
for c in range(columns):
    ident += 1
    out.write('    <node id="%d" type="column" style="2" owner="101">\n' % ident)
    out.write('      <label>%s</label>\n' % escape('Step %d &amp; review' % c))
    out.write('      <info><![CDATA[<p>What happens in step %d.</p>]]></info>\n' % c)
    ident += 1
    out.write('      <link id="%d" type="http" href="https://wiki.example.com/step/%d">Step %d in the wiki</link>\n'
              % (ident, c, c))
    for b in range(bullets):
        ident += 1
        out.write('      <bullet id="%d" style="3" owner="101"><label>Check item %d of the list</label>'
                  '<info>Tick it before sending.</info>' % (ident, b))
        out.write('<link id="%d" type="http" href="https://crm.example.com/item?step=%d&amp;n=%d">Item %d</link>'
                  '</bullet>\n' % (ident + 1, c, b, b))
        ident += 1
    out.write('    </node>\n')
out.write('  </node>\n</skarnel-content>\n')
