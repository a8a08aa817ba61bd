"""Writes a bill template workbook the way openpyxl does: "[开始]" in B2,
"[结束]" in F12, a merged 2 x 3 area, equal words and numbers side by side,
edges of several styles and an alignment; numbers stored as numbers.

usage: openpyxl_template.py OUT.xlsx
"""
import sys

import openpyxl
from openpyxl.styles import Alignment, Border, Side


def main(out):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet["B2"] = "[开始]"
    sheet["F12"] = "[结束]"
    sheet["B3"] = "[数据]"
    sheet.row_dimensions[2].height = 15
    sheet["C5"] = "合计"
    sheet.merge_cells("C5:E6")
    sheet["C8"] = "名称"
    sheet["D8"] = "名称"
    sheet["E8"] = 100
    sheet["F8"] = 100
    sheet["C10"].border = Border(left=Side(style="double"), top=Side(style="dashed"),
                                 right=Side(style="thick"), bottom=Side(style="medium"))
    sheet["C4"] = "居中"
    sheet["C4"].alignment = Alignment(horizontal="center", vertical="center")
    sheet["D4"] = "默认"
    book.save(out)


if __name__ == "__main__":
    main(sys.argv[1])
