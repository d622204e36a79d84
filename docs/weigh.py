#!/usr/bin/python3
# Weighs a formula with the Velmora server over the session bus, as any
# program can: create an object by its identifier, put Formula, get Weight,
# release. The bus starts the server, hidden, when none runs.
#   docs/weigh.py 'CuSO4･5H2O'
import sys

import dbus

NAME = "Pelorin.ChemicalSubstance"
CLASS = "Pelorin._ChemicalSubstance"

bus = dbus.SessionBus()
factory = dbus.Interface(bus.get_object(NAME, "/"), "Pelorin.Automation.ClassFactory")
path = factory.CreateInstance()
substance = bus.get_object(NAME, path)
properties = dbus.Interface(substance, "org.freedesktop.DBus.Properties")
try:
    properties.Set(CLASS, "Formula", sys.argv[1])
    weight = float(properties.Get(CLASS, "Weight"))
    print(f"{properties.Get(CLASS, 'Formula')}\t{weight:.7g}")
finally:
    dbus.Interface(substance, "Pelorin.Automation.Object").Release()
