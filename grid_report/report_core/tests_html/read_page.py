"""Reads a page the way an outside HTML reader does and prints what it found
as JSON: the title, the body's text and, for every table in the order the
tables open, its rows of cells (width, spans, font face and colour, text).
The bytes are decoded as strict GB2312, the character set the page declares."""
import json
import sys
from html.parser import HTMLParser


class PageReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.in_title = False
        self.in_body = False
        self.body_text = []
        self.tables = []
        self.stack = []  # indexes into self.tables
        self.cell = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "title":
            self.in_title = True
        elif tag == "body":
            self.in_body = True
        elif tag == "table":
            self.tables.append([])
            self.stack.append(len(self.tables) - 1)
        elif tag == "tr" and self.stack:
            self.tables[self.stack[-1]].append([])
        elif tag == "td" and self.stack and self.tables[self.stack[-1]]:
            self.cell = {"text": "", "width": a.get("width", ""), "colspan": a.get("colspan", ""),
                         "rowspan": a.get("rowspan", ""), "bgcolor": a.get("bgcolor", ""),
                         "align": a.get("align", ""), "valign": a.get("valign", "")}
            self.tables[self.stack[-1]][-1].append(self.cell)
        elif tag == "font" and self.cell is not None and "face_seen" not in self.cell:
            self.cell["face_seen"] = True
            self.cell["face"] = a.get("face", "")
            self.cell["color"] = a.get("color", "")

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        elif tag == "table" and self.stack:
            self.stack.pop()
            self.cell = None
        elif tag == "td":
            self.cell = None

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        if self.in_body:
            self.body_text.append(data)
        if self.cell is not None:
            self.cell["text"] += data


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("gb2312")  # strict: a byte GB2312 lacks fails here
    reader = PageReader()
    reader.feed(text)
    reader.close()
    for table in reader.tables:
        for row in table:
            for cell in row:
                cell.pop("face_seen", None)
    json.dump({"title": reader.title, "body_text": "".join(reader.body_text), "tables": reader.tables},
              sys.stdout, ensure_ascii=False)


main()
