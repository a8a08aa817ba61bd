"""Writes a workbook the way openpyxl does, with what another program puts in
a bill template: inline strings, one shared string of rich text runs with a
phonetic guide, numbers, a Boolean, a date and a date-time, formulas (which
openpyxl stores without a result, "<v></v>"), a text shaped like the format's
escapes (which openpyxl stores unescaped), merges, dashed, double, thick and
hair edges, and cells whose alignment is left unset.

usage: openpyxl_write.py OUT.xlsx
"""
import datetime
import re
import shutil
import sys
import zipfile

import openpyxl
from openpyxl.styles import Alignment, Border, Font, Side


def main(out):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet["B2"] = "[开始]"
    sheet["C2"] = "共享文本"
    sheet["D2"] = "INLINE"
    sheet["B3"] = 1234.5
    sheet["C3"] = 42
    sheet["D3"] = True
    sheet["E3"] = datetime.date(2024, 3, 15)
    sheet["F3"] = datetime.datetime(2024, 3, 15, 8, 30, 5)
    sheet["G3"] = "=1+1"
    sheet["H3"] = '=B2&"x"'
    sheet["I3"] = "=1/0"
    sheet["J3"] = "=1>0"
    sheet["E4"] = "_x0041_"
    sheet["B4"] = "合并"
    sheet.merge_cells("B4:C5")
    sheet["B6"].border = Border(left=Side(style="dashed"), right=Side(style="double"),
                                top=Side(style="thick"), bottom=Side(style="hair"))
    sheet["C6"] = "居中"
    sheet["C6"].alignment = Alignment(horizontal="center")
    sheet["D6"].font = Font(name="宋体", size=12, bold=True, underline="single")
    sheet["F8"] = "[结束]"
    sheet.row_dimensions[2].height = 21.75
    sheet.column_dimensions["C"].width = 20.7109375
    book.save(out)

    # This openpyxl writes every text as an inline string; one cell is
    # rewritten as a shared string, as spreadsheet programs store texts.
    temp = out + ".tmp"
    shared = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
              'count="1" uniqueCount="1"><si><r><t>共享</t></r><r><rPr><b/></rPr><t>文本</t></r>'
              '<rPh sb="0" eb="2"><t>きょうゆう</t></rPh><phoneticPr fontId="0" type="noConversion"/></si></sst>')
    with zipfile.ZipFile(out) as src, zipfile.ZipFile(temp, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item.filename).decode("utf-8")
            if item.filename == "xl/worksheets/sheet1.xml":
                data, count = re.subn(r'<c r="C2" t="inlineStr">.*?</c>', '<c r="C2" t="s"><v>0</v></c>', data)
                assert count == 1, data
            elif item.filename == "xl/_rels/workbook.xml.rels":
                data = data.replace("</Relationships>",
                                    '<Relationship Id="rIdSst" Target="sharedStrings.xml" Type="http://schemas.'
                                    'openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/></Relationships>')
            elif item.filename == "[Content_Types].xml":
                data = data.replace("</Types>",
                                    '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxml'
                                    'formats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
            dst.writestr(item, data.encode("utf-8"))
        dst.writestr("xl/sharedStrings.xml", shared.encode("utf-8"))
    shutil.move(temp, out)


if __name__ == "__main__":
    main(sys.argv[1])
