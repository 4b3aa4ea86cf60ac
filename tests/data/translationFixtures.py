#!/usr/bin/env python3
"""Makes the catalogues of the data-access library's text tests.

    translationFixtures.py OUT_DIR

msgfmt compiles each translations/<lang>.po into OUT_DIR/locale/<lang>/LC_MESSAGES/Sheetrelay.mo,
the program's catalogue as it is found from the working directory, and the German one also into
ZDA.mo, the library's own catalogue. No format check is asked of msgfmt: the hostile catalogue's
blanks are wrong on purpose.
"""
import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def main(out):
    for po in sorted(glob.glob(os.path.join(HERE, "translations", "*.po"))):
        language = os.path.splitext(os.path.basename(po))[0]
        folder = os.path.join(out, "locale", language, "LC_MESSAGES")
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["msgfmt", "-o", os.path.join(folder, "Sheetrelay.mo"), po], check=True)
        if language == "de":
            subprocess.run(["msgfmt", "-o", os.path.join(folder, "ZDA.mo"), po], check=True)


if __name__ == "__main__":
    main(sys.argv[1])
