#!/usr/bin/env python3
"""Writes a demo-server content file for the page benchmark (bench/page-flick).

The start page (node 1) is a main page of 30 tiles. Its first tile opens the big process page
(node 2: COLUMNS columns of BULLETS bullet lines each, every bullet with an owner, every sixth
with a link, HTML in the labels as the servers send it); the second a small process page (node 3:
4 columns of 5 bullets); the third a main page of one tile (node 4). The other tiles are small
process pages. Account: DEMO / demo / demo.

    make-page-content.py OUT.xml [COLUMNS] [BULLETS]
"""
import os
import sys
from xml.sax.saxutils import escape

out = sys.argv[1]
columns = int(sys.argv[2]) if len(sys.argv) > 2 else 200
bullets = int(sys.argv[3]) if len(sys.argv) > 3 else 50

# The stored form of the password "demo" (skarnel-demo-server --hash-password).
DEMO_HASH = ("pbkdf2-sha256$20000$a27a26df8a0e0a1eb93e436ec9f3895d$"
             "5c68a8e249d4d543f9751a481b4f5d1f995b6471ecc469ceaddca72d648c076c")

WORDS = ("check the order against the framework agreement and record deviations in the quality "
         "log before the goods leave the warehouse inform the customer about the delivery date "
         "update the production plan verify drawings with application engineering").split()

next_id = [1000]


def new_id():
    next_id[0] += 1
    return next_id[0]


def sentence(seed, count):
    return " ".join(WORDS[(seed * 7 + i * 3) % len(WORDS)] for i in range(count))


def cdata(text):
    return "<![CDATA[" + text + "]]>"


def bullet(parts, column, index):
    bid = new_id()
    label = escape(sentence(column * 31 + index, 3 + (index % 4))).capitalize()
    if index % 2 == 0:
        label = "<p>" + label + "</p>"
    if index % 9 == 0:
        label += "<p>" + escape(sentence(index, 4)) + "</p>"
    parts.append('<bullet id="%d" style="9" owner="1"><label>%s</label>' % (bid, cdata(label)))
    if index % 10 == 1:
        parts.append('<info>%s</info>' % escape(sentence(index + 3, 8)))
    if index % 12 == 3:
        parts.append('<link id="%d" type="file" status="ok">Checklist.txt</link>' % 8001)
    elif index % 12 == 9:
        parts.append('<link id="%d" type="http" href="https://erp.example.com/order?step=%d&amp;line=%d">'
                     'ERP order %d</link>' % (new_id(), column, index, index))
    parts.append('</bullet>')


def process_page(parts, node_id, label, column_count, bullet_count):
    parts.append('<node id="%d" type="process" style="2" owner="1"><label>%s</label>'
                 '<info>Benchmark process page.</info>' % (node_id, cdata("<p>" + escape(label) + "</p>")))
    for c in range(column_count):
        cid = new_id()
        # Every seventh headline takes two lines or more on a narrow column.
        title = "Step %d: %s" % (c + 1, sentence(c, 7 if c % 7 == 3 else 2))
        parts.append('<node id="%d" type="column" style="7" owner="1"><label>%s</label>' % (cid, cdata(escape(title))))
        parts.append('<info>%s</info>' % escape("Step %d. " % (c + 1) + sentence(c + 11, 12)))
        if c % 3 == 0:
            parts.append('<link id="8001" type="file" status="ok">Checklist.txt</link>')
        for b in range(bullet_count):
            bullet(parts, c, b)
        parts.append('</node>')
    parts.append('</node>')


parts = ['<?xml version="1.0" encoding="UTF-8"?>\n<skarnel-content name="Page benchmark">',
         '<languages><language id="1" name="English" uiLanguage="en"/></languages>',
         '<settings name="default" registerVisits="true" statistics="true" showFavorites="true" hidepath="false" '
         'sitemapenabled="true" defaultLanguage="1" navmenu="true" servermail="false"/>',
         '<styles>'
         '<style id="1" lineColor="#4A5A6A" bgColor="#FFFFFF" depth="false" dropShadow="false" shape="rectangle"/>'
         '<style id="2" lineColor="#0B2545" bgColor="#13315C" depth="true" dropShadow="true" shape="roundedrectangle"/>'
         '<style id="3" lineColor="#13315C" bgColor="#DCEBF7" depth="false" dropShadow="false" shape="roundedrectangle"/>'
         '<style id="4" lineColor="#0E3B43" bgColor="#1B6F7A" depth="true" dropShadow="true" shape="rectangle"/>'
         '<style id="6" lineColor="#8A3B00" bgColor="#E07A1F" depth="true" dropShadow="true" shape="roundedrectangle"/>'
         '<style id="7" lineColor="#13315C" bgColor="#E8F1F8" depth="false" dropShadow="false" shape="chevron"/>'
         '<style id="9" lineColor="#000000" bgColor="#FFFFFF" depth="false" dropShadow="false" shape="none"/>'
         '</styles>',
         '<departments><department id="1" name="Bench" domain="DEMO" lang="en"/></departments>',
         '<groups><group id="10" name="Everyone" department="1"/></groups>',
         '<users><user id="1" username="demo" domain="DEMO" password="%s" firstName="Demo" lastName="User" '
         'initials="DU" email="demo.user@bench.example" groups="10" department="1" accessNode="1" startNode="1" '
         'language="en"/></users>' % DEMO_HASH,
         '<files><file id="8001" label="Checklist.txt" src="files/checklist.txt" contentType="text/plain"/></files>',
         '<node id="1" type="mainpage" style="1" owner="1"><label>%s</label><info>Benchmark map.</info>'
         % cdata("<p>Page benchmark</p>")]
tile_styles = (2, 3, 4, 6)
process_page(parts, 2, "Big process", columns, bullets)
process_page(parts, 3, "Small process", 4, 5)
parts.append('<node id="4" type="mainpage" style="3" owner="1"><label>One tile</label>')
process_page(parts, 5, "Only tile", 3, 3)
parts.append('</node>')
for t in range(27):
    process_page(parts, 100 + t, "Area %d %s" % (t + 4, sentence(t, 1 + t % 3)), 3, 3)
# Tile styles vary, so that flat and gradient tiles both show.
text = "".join(parts) + "</node></skarnel-content>\n"
for t in range(27):
    text = text.replace('<node id="%d" type="process" style="2"' % (100 + t),
                        '<node id="%d" type="process" style="%d"' % (100 + t, tile_styles[t % 4]), 1)
with open(out, "w", encoding="utf-8") as f:
    f.write(text)
files = os.path.join(os.path.dirname(os.path.abspath(out)), "files")
os.makedirs(files, exist_ok=True)
with open(os.path.join(files, "checklist.txt"), "w", encoding="utf-8") as f:
    f.write("Benchmark checklist.\n")
