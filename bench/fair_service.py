#!/usr/bin/python3
"""How long one client's queued calls hold another client of the server.

Starts a dbus-daemon of its own with a desktop session bus's limits (those of
session.conf: 50,000 pending replies a connection, 1 GB queues) and the
server `chemical` for clients on it, in a temporary home. Then, in rounds:

  dead: a client queues COUNT IsotopePattern(0) calls on Sn2000 and is killed;
        the time from the kill to the answer of another client's next call.
  live: a client queues LIVE IsotopePattern(0) calls and stays; the longest
        wait of another client's calls, made one after another while they
        are served.

  bench/fair_service.py [--build build] [--rounds 3] [--count 20000] [--live 3000]
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import dbus
import dbus.lowlevel

NAME = "Pelorin.ChemicalSubstance"
CLASS = "Pelorin._ChemicalSubstance"
DETAILS = "Pelorin.ChemicalSubstance.Details"
PROPERTIES = "org.freedesktop.DBus.Properties"

BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={folder}/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
"""


def create(bus, formula):
    """A new object with `formula` put; its proxy."""
    factory = dbus.Interface(bus.get_object(NAME, "/"), "Pelorin.Automation.ClassFactory")
    substance = bus.get_object(NAME, factory.CreateInstance())
    dbus.Interface(substance, PROPERTIES).Set(CLASS, "Formula", formula)
    return substance


def queueing_client(count):
    """Child: queues `count` calls, says so once the bus has them all, waits."""
    bus = dbus.SessionBus()
    substance = create(bus, "Sn2000")
    for _ in range(count):
        call = dbus.lowlevel.MethodCallMessage(NAME, substance.object_path, DETAILS, "IsotopePattern")
        call.append(dbus.Double(0.0))
        bus.send_message(call)
    bus.flush()
    # The bus reads a connection's messages in order: once it answers this,
    # it holds every call above.
    bus.get_name_owner(NAME)
    print("queued", flush=True)
    time.sleep(3600)


def timed_get(weight):
    start = time.perf_counter()
    weight()
    return time.perf_counter() - start


def start_client(count):
    child = subprocess.Popen([sys.executable, __file__, "--queueing-client", str(count)],
                             stdout=subprocess.PIPE, text=True)
    line = child.stdout.readline().strip()
    if line != "queued":
        child.kill()
        sys.exit(f"the queueing client said {line!r}")
    return child


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--count", type=int, default=20000)
    parser.add_argument("--live", type=int, default=3000)
    parser.add_argument("--queueing-client", type=int)
    args = parser.parse_args()
    if args.queueing_client is not None:
        return queueing_client(args.queueing_client)

    chemical = os.path.abspath(os.path.join(args.build, "bin", "chemical"))
    folder = tempfile.mkdtemp(prefix="pelorin-fair-")
    server = daemon = None
    try:
        for sub in ("home", "config", "data", "cache", "runtime"):
            os.mkdir(os.path.join(folder, sub), 0o700)
        with open(os.path.join(folder, "bus.conf"), "w") as config:
            config.write(BUS_CONFIG.format(folder=folder))
        os.environ.update(HOME=f"{folder}/home", XDG_CONFIG_HOME=f"{folder}/config",
                          XDG_DATA_HOME=f"{folder}/data", XDG_CACHE_HOME=f"{folder}/cache",
                          XDG_RUNTIME_DIR=f"{folder}/runtime", QT_QPA_PLATFORM="offscreen",
                          PELORIN_AUTOMATION_IDLE_SECONDS="600",
                          DBUS_SESSION_BUS_ADDRESS=f"unix:path={folder}/bus")
        daemon = subprocess.Popen(["dbus-daemon", "--nofork", f"--config-file={folder}/bus.conf"])
        deadline = time.monotonic() + 10
        while not os.path.exists(f"{folder}/bus"):
            if time.monotonic() > deadline:
                sys.exit("dbus-daemon did not start")
            time.sleep(0.01)
        server = subprocess.Popen([chemical, "--embedding"])
        bus = dbus.SessionBus()
        deadline = time.monotonic() + 10
        while not bus.name_has_owner(NAME):
            if time.monotonic() > deadline:
                sys.exit("chemical did not take its name")
            time.sleep(0.01)
        mine = dbus.Interface(create(bus, "H2O"), PROPERTIES)
        weight = lambda: mine.Get(CLASS, "Weight", timeout=600)  # noqa: E731
        start = time.perf_counter()
        dbus.Interface(create(bus, "Sn2000"), DETAILS).IsotopePattern(dbus.Double(0.0))
        print(f"one IsotopePattern(0) of Sn2000 with its object: {1000 * (time.perf_counter() - start):.1f} ms")
        for round_ in range(1, args.rounds + 1):
            child = start_client(args.count)
            start = time.perf_counter()
            child.send_signal(signal.SIGKILL)
            child.wait()
            weight()
            dead = time.perf_counter() - start
            child = start_client(args.live)
            waits = [timed_get(weight) for _ in range(20)]
            child.kill()
            child.wait()
            print(f"round {round_}: after a dead client's {args.count} queued calls the next answer came in "
                  f"{1000 * dead:.0f} ms; beside a live client's {args.live}, 20 calls waited at most "
                  f"{1000 * max(waits):.0f} ms (median {1000 * sorted(waits)[10]:.0f} ms)")
    finally:
        for process in (server, daemon):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
