"""Dumps what openpyxl sees in a workbook's first worksheet as JSON: every
cell of the used range with its value, font, alignment and edges, the merged
ranges, the comments, and the stored row heights and column widths.

usage: openpyxl_dump.py WORKBOOK OUT.json
"""
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def edge(side):
    return side.style if side is not None and side.style else "none"


def main(path, out):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    cells = {}
    for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, min_col=1, max_col=sheet.max_column):
        for cell in row:
            if type(cell).__name__ == "MergedCell":
                continue
            font = cell.font
            cells[cell.coordinate] = {
                "value": "" if cell.value is None else str(cell.value),
                "type": type(cell.value).__name__,
                "font": [font.name, float(font.sz or 0), bool(font.b), bool(font.i), font.u or "none"],
                "align": [cell.alignment.horizontal or "general", cell.alignment.vertical or "bottom"],
                "edges": [edge(cell.border.left), edge(cell.border.top), edge(cell.border.right), edge(cell.border.bottom)],
                "comment": cell.comment.text if cell.comment else "",
            }
    rows = {str(r): d.height for r, d in sheet.row_dimensions.items() if d.height is not None}
    cols = {}
    for letter, d in sheet.column_dimensions.items():
        # openpyxl keeps a run of equal columns under its first letter.
        for index in range(d.min or 0, (d.max or 0) + 1):
            if index > 0 and d.customWidth:
                cols[get_column_letter(index)] = d.width
    json.dump({"cells": cells, "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
               "rows": rows, "cols": cols}, open(out, "w", encoding="utf-8"), ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
