#!/usr/bin/env python3
"""Finds and closes a top-level X11 window by its title, for the desktop test.

  x11_window.py find TITLE [SECONDS]  once a mapped window with that title
                                      exists, prints "ID X Y WIDTH HEIGHT":
                                      its outer rectangle on the screen (the
                                      window manager's frame included, when
                                      there is one)
  x11_window.py wait-wm [SECONDS]     returns once a window manager runs
                                      (_NET_SUPPORTING_WM_CHECK on the root)
  x11_window.py click ID X Y          clicks the left mouse button at X, Y
                                      of the window's client area (XTest)
  x11_window.py close ID              asks the window to close, as a window
                                      manager's close button does
                                      (WM_DELETE_WINDOW)

Uses libX11 and libXtst through ctypes only.
Exit status 0 on success, 1 when the window is not found in time.
"""
import ctypes
import ctypes.util
import sys
import time

xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
Window = ctypes.c_ulong
Atom = ctypes.c_ulong
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XInternAtom.restype = Atom
xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XGetWindowProperty.argtypes = [ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long,
                                    ctypes.c_int, Atom, ctypes.POINTER(Atom),
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_ulong),
                                    ctypes.POINTER(ctypes.c_void_p)]
xlib.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
xlib.XFlush.argtypes = [ctypes.c_void_p]
xlib.XGetGeometry.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window)] + \
    [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
xlib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                       ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(Window)]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", Window), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", Window), ("message_type", Atom),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def xtest():
    library = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    library.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_int, ctypes.c_ulong]
    library.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                             ctypes.c_ulong]
    return library


CLIENT_MESSAGE = 33
IS_VIEWABLE = 2


def query_tree(display, window):
    """(parent, root, children) of a window; (None, None, []) when it is gone."""
    root, parent = Window(), Window()
    kids = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not xlib.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                           ctypes.byref(kids), ctypes.byref(count)):
        return None, None, []
    found = [kids[i] for i in range(count.value)]
    if kids:
        xlib.XFree(kids)
    return parent.value, root.value, found


def children(display, window):
    return query_tree(display, window)[2]


def title(display, window):
    name = ctypes.c_char_p()
    if xlib.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
        text = name.value.decode("utf-8", "replace")
        return text
    return None


def find(display, wanted):
    stack = [xlib.XDefaultRootWindow(display)]
    while stack:
        window = stack.pop()
        attributes = XWindowAttributes()
        if title(display, window) == wanted and xlib.XGetWindowAttributes(
                display, window, ctypes.byref(attributes)) and attributes.map_state == IS_VIEWABLE:
            return window, attributes
        stack.extend(children(display, window))
    return None, None


def outer_window(display, window):
    """The window's ancestor that is a child of the root: the frame."""
    while True:
        parent, root, _ = query_tree(display, window)
        if parent is None or parent == root:
            return window
        window = parent


def main(argv):
    display = xlib.XOpenDisplay(None)
    if not display:
        print("x11_window.py: cannot open the display", file=sys.stderr)
        return 1
    if argv[1] == "find":
        deadline = time.monotonic() + (float(argv[3]) if len(argv) > 3 else 20.0)
        while time.monotonic() < deadline:
            window, attributes = find(display, argv[2])
            if window:
                frame = XWindowAttributes()
                xlib.XGetWindowAttributes(display, outer_window(display, window), ctypes.byref(frame))
                border = frame.border_width
                print(window, frame.x, frame.y, frame.width + 2 * border, frame.height + 2 * border)
                return 0
            time.sleep(0.1)
        print("x11_window.py: no window titled %r" % argv[2], file=sys.stderr)
        return 1
    if argv[1] == "wait-wm":
        deadline = time.monotonic() + (float(argv[2]) if len(argv) > 2 else 20.0)
        check = xlib.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
        while time.monotonic() < deadline:
            actual_type, actual_format = Atom(), ctypes.c_int()
            items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            xlib.XGetWindowProperty(display, xlib.XDefaultRootWindow(display), check, 0, 1, 0, 0,
                                    ctypes.byref(actual_type), ctypes.byref(actual_format),
                                    ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
            if data:
                xlib.XFree(data)
            if items.value > 0:
                return 0
            time.sleep(0.1)
        print("x11_window.py: no window manager", file=sys.stderr)
        return 1
    if argv[1] == "click":
        window, x, y = int(argv[2]), int(argv[3]), int(argv[4])
        root_x, root_y, child = ctypes.c_int(), ctypes.c_int(), Window()
        xlib.XTranslateCoordinates(display, window, xlib.XDefaultRootWindow(display), x, y,
                                   ctypes.byref(root_x), ctypes.byref(root_y), ctypes.byref(child))
        fake = xtest()
        fake.XTestFakeMotionEvent(display, -1, root_x.value, root_y.value, 0)
        xlib.XFlush(display)
        time.sleep(0.1)
        fake.XTestFakeButtonEvent(display, 1, 1, 0)
        fake.XTestFakeButtonEvent(display, 1, 0, 0)
        xlib.XFlush(display)
        return 0
    if argv[1] == "close":
        window = int(argv[2])
        event = XEvent()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        xlib.XFlush(display)
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
