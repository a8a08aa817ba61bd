"""Changes one caption of a template workbook the way a user's spreadsheet
program would: openpyxl opens the workbook, sets the cell's value and saves
it under a new name, keeping everything else as openpyxl reads it.

usage: openpyxl_caption.py IN.xlsx OUT.xlsx CELL TEXT
"""
import sys

import openpyxl


def main(source, out, cell, text):
    book = openpyxl.load_workbook(source)
    book.worksheets[0][cell] = text
    book.save(out)


if __name__ == "__main__":
    main(*sys.argv[1:5])
