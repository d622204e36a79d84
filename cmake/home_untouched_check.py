#!/usr/bin/env python3
"""Runs the other tests, as CTest would run them, with HOME and the XDG
folders pointed at a sentinel home that looks lived-in (a file dialog's
history, a stored database path), and fails when anything in it changed:
a test that reached past its sealed home into the user's would show here.
   home_untouched_check.py BUILD_DIR"""
import concurrent.futures, json, os, subprocess, sys, tempfile

build = sys.argv[1]
listing = json.loads(subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                                    capture_output=True, text=True).stdout)
skip = {"e2e", "slow", "seal"}  # long, or this check itself

def props(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}

def snapshot(root):
    state = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            data = open(path, "rb").read() if os.path.isfile(path) else b""
            state[os.path.relpath(path, root)] = (info.st_mode, info.st_mtime_ns, data)
    return state

with tempfile.TemporaryDirectory() as home:
    for path, text in {".config/QtProject.conf": "[FileDialog]\nhistory=/home/user/data\n",
                       ".config/Pelorin/chemical.ini": "[Settings]\nDataBaseFileName=/home/user/x.mdb\n",
                       ".local/share/dbus-1/services/keep.service": "[D-BUS Service]\nName=k\n",
                       ".cache/keep": "x", "runtime/keep": "x"}.items():
        os.makedirs(os.path.dirname(os.path.join(home, path)), exist_ok=True)
        open(os.path.join(home, path), "w").write(text)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    before = snapshot(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
               XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
               XDG_RUNTIME_DIR=home + "/runtime")

    def run(test):
        p = props(test)
        own = dict(env, **dict(v.split("=", 1) for v in p.get("ENVIRONMENT", [])))
        done = subprocess.run(test["command"], cwd=p.get("WORKING_DIRECTORY", build), env=own,
                              capture_output=True, timeout=p.get("TIMEOUT", 300))
        return test["name"], done.returncode

    tests = [t for t in listing["tests"] if not skip & set(props(t).get("LABELS", []))]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(run, tests))
    failed = [name for name, code in results if code != 0]
    after = snapshot(home)
    changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
    print("ran", ", ".join(name for name, _ in results))
    if failed:
        sys.exit("these tests failed under the sentinel home: " + ", ".join(failed))
    if changed:
        sys.exit("the tests changed the sentinel home: " + ", ".join(changed))
    print("the sentinel home is unchanged")
