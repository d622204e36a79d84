#!/usr/bin/python3
# Weighs a formula with the Velmora server over the session bus, as any
# program can: create an object by its identifier, put Formula, get Weight,
# release. The bus starts the server, hidden, when none runs.
#   docs/weigh.py 'CuSO4･5H2O'
# With --composition it also prints each element (symbol, amount, mass
# percent) and every run of characters the weight rules skipped, with its
# position in Formula, from the interface Pelorin.ChemicalSubstance.Details.
#   docs/weigh.py --composition 'CuSO4･5H2O'
import sys

import dbus

NAME = "Pelorin.ChemicalSubstance"
CLASS = "Pelorin._ChemicalSubstance"
DETAILS = "Pelorin.ChemicalSubstance.Details"

args = sys.argv[1:]
composition = args[:1] == ["--composition"]
if composition:
    args = args[1:]
if len(args) != 1:
    sys.exit("usage: weigh.py [--composition] FORMULA")

bus = dbus.SessionBus()
factory = dbus.Interface(bus.get_object(NAME, "/"), "Pelorin.Automation.ClassFactory")
path = factory.CreateInstance()
substance = bus.get_object(NAME, path)
properties = dbus.Interface(substance, "org.freedesktop.DBus.Properties")
try:
    properties.Set(CLASS, "Formula", args[0])
    weight = float(properties.Get(CLASS, "Weight"))
    print(f"{properties.Get(CLASS, 'Formula')}\t{weight:.7g}")
    if composition:
        details = dbus.Interface(substance, DETAILS)
        for symbol, amount, fraction in details.Composition():
            print(f"{symbol}\t{float(amount):g}\t{100 * float(fraction):.6g}%")
        for position, text in details.Skipped():
            print(f"skipped at {int(position)}: '{text}'")
finally:
    dbus.Interface(substance, "Pelorin.Automation.Object").Release()
