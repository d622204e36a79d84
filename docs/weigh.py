#!/usr/bin/python3
# Weighs a formula with the Velmora server over the session bus, as any
# program can: create an object by its identifier, put Formula, get Weight,
# release. The bus starts the server, hidden, when none runs.
#   docs/weigh.py 'CuSO4･5H2O'
# With --composition it also prints each element (symbol, amount, mass
# percent) and every run of characters the weight rules skipped, with its
# position in Formula, from the interface Pelorin.ChemicalSubstance.Details.
#   docs/weigh.py --composition 'CuSO4･5H2O'
# With --exact it prints the monoisotopic mass and the isotope pattern's
# peaks of at least 0.1 % of the largest (mass, intensity); --adduct ION adds
# the m/z of that ion, such as [M+H]+.
#   docs/weigh.py --exact --adduct '[M+H]+' C6H12O6
import argparse

import dbus

NAME = "Pelorin.ChemicalSubstance"
CLASS = "Pelorin._ChemicalSubstance"
DETAILS = "Pelorin.ChemicalSubstance.Details"

parser = argparse.ArgumentParser(description="Weigh a formula with the Velmora server over the session bus.")
parser.add_argument("--composition", action="store_true", help="the elements and the skipped characters")
parser.add_argument("--exact", action="store_true", help="the monoisotopic mass and the isotope pattern")
parser.add_argument("--adduct", help="the m/z of this ion too, such as [M+H]+ (implies --exact)")
parser.add_argument("formula")
args = parser.parse_args()

bus = dbus.SessionBus()
factory = dbus.Interface(bus.get_object(NAME, "/"), "Pelorin.Automation.ClassFactory")
path = factory.CreateInstance()
substance = bus.get_object(NAME, path)
properties = dbus.Interface(substance, "org.freedesktop.DBus.Properties")
try:
    properties.Set(CLASS, "Formula", args.formula)
    weight = float(properties.Get(CLASS, "Weight"))
    print(f"{properties.Get(CLASS, 'Formula')}\t{weight:.7g}")
    details = dbus.Interface(substance, DETAILS)
    if args.composition:
        for symbol, amount, fraction in details.Composition():
            print(f"{symbol}\t{float(amount):g}\t{100 * float(fraction):.6g}%")
        for position, text in details.Skipped():
            print(f"skipped at {int(position)}: '{text}'")
    if args.exact or args.adduct:
        print(f"monoisotopic\t{float(details.MonoisotopicMass()):.6f}")
        if args.adduct:
            print(f"{args.adduct}\t{float(details.MassToCharge(args.adduct)):.6f}")
        for mass, intensity in details.IsotopePattern(dbus.Double(0.1)):
            print(f"{float(mass):.6f}\t{float(intensity):.2f}")
finally:
    dbus.Interface(substance, "Pelorin.Automation.Object").Release()
