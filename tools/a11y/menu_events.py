# Prints what a screen reader is told over AT-SPI when the log's and the answer
# field's context menus open (a right click each): every event and the menu's entries.
import sys, time, subprocess, threading, pyatspi
from gi.repository import GLib
seen = []
def on(ev):
    s = ev.source
    try:
        info = (ev.type, s.getRoleName(), s.name, s.parent.getRoleName() if s.parent else None, s.parent.name if s.parent else None, s.childCount)
    except Exception as e:
        info = (ev.type, "?", str(e))
    seen.append(info)
    try:
        if s.getRoleName() == "popup menu" and s.childCount > 0:
            for i in range(s.childCount):
                c = s.getChildAtIndex(i)
                keys = ""
                try:
                    a = c.queryAction(); keys = a.getKeyBinding(0) if a.nActions else ""
                except Exception: pass
                states = c.getState()
                seen.append(("   child", c.getRoleName(), c.name, keys, "enabled" if states.contains(pyatspi.STATE_ENABLED) else "disabled"))
    except Exception as e:
        seen.append(("   children?", str(e)))
for t in ["object:state-changed:focused", "object:state-changed:showing", "window:create", "window:activate", "object:children-changed", "focus:", "object:state-changed:selected", "object:active-descendant-changed"]:
    pyatspi.Registry.registerEventListener(on, t)

def find(acc, pred, depth=0):
    if acc is None or depth > 30: return None
    try:
        if pred(acc): return acc
        for i in range(acc.childCount):
            r = find(acc.getChildAtIndex(i), pred, depth + 1)
            if r: return r
    except Exception: pass
    return None

def drive():
    time.sleep(1)
    desktop = pyatspi.Registry.getDesktop(0)
    app = find(desktop, lambda a: a.getRoleName() == "application" and a.name == "zmtteszt")
    for field in ["Fogadási napló", "Fogadott válasz"]:
        seen.append(("---", field))
        target = find(app, lambda a: a.name == field and a.getRoleName() != "application")
        x, y, w, h = target.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + 40), str(y + 10), "click", "3"])
        time.sleep(0.6)
        for _ in range(3):
            subprocess.run(["xdotool", "key", "Down"]); time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Escape"]); time.sleep(0.4)
    GLib.idle_add(pyatspi.Registry.stop)
threading.Thread(target=drive, daemon=True).start()
pyatspi.Registry.start()
for e in seen: print(e)
