"""The main window as the window tests meet it: the program, its title, and
where each control is in the client area, as ui/main_window.dfm places it at
96 dots per inch. The one place for these figures."""

import os

EXE = os.environ.get("VANTOREL_EXE", "vantorel")
TITLE = "Vantorel for PIC"
SCREENSHOTS = os.environ.get("SCREENSHOT_DIR", "screenshots")

# The window's client area: left, top, width and height.
WINDOW = (240, 154, 577, 177)

# The edit menu's items in order, each with its shortcut (None: it has none).
EDIT_MENU = [("Undo", "Ctrl+Z"), ("Cut", "Ctrl+X"), ("Copy", "Ctrl+C"), ("Paste", "Ctrl+V"), ("Delete", None),
             ("Select All", "Ctrl+A")]

# Left, top, width and height of the controls.
FIELD = (24, 48, 97, 32)  # the crystal field
BAUD = (152, 48, 89, 33)
BRGH = (264, 48, 57, 33)
BUTTON = (24, 128, 297, 25)
MEMO = (360, 24, 193, 129)  # the results area
BAUD_LABEL = (152, 24, 87, 20)
INPUT_BEVEL = (8, 8, 329, 89)

# Points inside them, to click.
CRYSTAL = (72, 64)
FIELD_START = (CRYSTAL[0] - 45, CRYSTAL[1])  # before the first position
BAUD_LIST = (180, 60)
BRGH_LIST = (285, 60)
CALCULATE = (172, 140)
RESULTS = (440, 90)

# The baud list's items, in order.
BAUDS = ["600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"]
