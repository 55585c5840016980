"""What a screen reader learns of the panel's circles, through AT-SPI.

  read_circles.py show     prints "name: description" for every graphic of the
                           panel (the eleven circles and the background picture)
  read_circles.py listen   prints the same line for every description change
                           the panel announces, as it arrives, until killed
"""
import sys

import pyatspi

APP = "Kelvoria Shutter Display"


def panel():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP:
            return app
    return None


def graphics(node):
    for child in node:
        if child is None:
            continue
        if child.getRole() == pyatspi.ROLE_IMAGE:
            yield child
        yield from graphics(child)


def show():
    app = panel()
    if app is None:
        sys.exit(f"{APP} is not on the accessibility bus")
    for g in graphics(app):
        print(f"{g.name}: {g.description}")


def listen():
    def heard(event):
        source = event.source
        if source.getApplication().name == APP and source.getRole() == pyatspi.ROLE_IMAGE:
            print(f"{source.name}: {source.description}", flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-description")
    print("listening", flush=True)
    pyatspi.Registry.start()


if __name__ == "__main__":
    {"show": show, "listen": listen}[sys.argv[1]]()
