#!/usr/bin/env python3
"""Runs every example of chemical's batch commands (`--weigh`, `--find-formula`,
`--fit-analysis`, `--amount`, `--dilute` and `--balance`) of the man page, of
`chemical --help`, of the README and of the help document, and checks that each
gives what it shows.

    examples_check.py CHEMICAL MAN_PAGE README HELP_HTML

An example is a line "$ command" and the lines of output below it. The
commands run under bash with CHEMICAL's folder first on PATH, so that
`chemical` is the one built; the element table is the one beside it.
"""
import html
import os
import re
import subprocess
import sys


BATCH_COMMANDS = ("weigh", "find-formula", "fit-analysis", "amount", "dilute", "balance")


def man_text(line):
    """The text a man page line shows, for the escapes the examples use."""
    line = re.sub(r"\\\[u([0-9A-F]{4})\]", lambda m: chr(int(m.group(1), 16)), line)
    return line.replace("\\-", "-").replace("\\e", "\\")


def examples_in(lines):
    """(command, expected output lines) for each "$ " line and those below it."""
    found = []
    for line in lines:
        if line.startswith("$ "):
            found.append((line[2:], []))
        elif found:
            found[-1][1].append(line)
    return found


def man_examples(path):
    with open(path, encoding="utf-8") as f:
        source = f.read().splitlines()
    start = source.index(".SH EXAMPLES")
    block = []
    inside = False
    for line in source[start + 1:]:
        if line.startswith(".SH"):
            break
        if line == ".nf":
            inside = True
        elif line == ".fi":
            inside = False
        elif inside:
            block.append(man_text(line))
    return examples_in(block)


def help_examples(chemical):
    text = subprocess.run([chemical, "--help"], capture_output=True, text=True, check=True).stdout
    lines = text.splitlines()
    found = []
    for start in [i for i, line in enumerate(lines) if line == "  Examples:"]:
        block = []
        for line in lines[start + 1:]:
            if not line.startswith("    "):
                break
            block.append(line[4:])
        found += examples_in(block)
    return found


def help_document_examples(path):
    """The examples of each <pre class="example"> block, its text unescaped."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = []
    for block in re.findall(r'<pre class="example">(.*?)</pre>', text, re.S):
        block = html.unescape(re.sub(r"<[^>]+>", "", block))
        found += examples_in(block.splitlines())
    return found


def readme_examples(path):
    """The examples of the indented blocks whose commands run chemical's batch commands."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    found = []
    block = []
    for line in lines + [""]:
        if line.startswith("    "):
            block.append(line[4:])
            continue
        found += [e for e in examples_in(block) if any(f"chemical --{c}" in e[0] for c in BATCH_COMMANDS)]
        block = []
    return found


def main():
    chemical, man_page, readme, help_document = sys.argv[1:5]
    env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(chemical)) + os.pathsep + os.environ["PATH"])
    examples = [("man page", e) for e in man_examples(man_page)]
    examples += [("--help", e) for e in help_examples(chemical)]
    examples += [("README", e) for e in readme_examples(readme)]
    examples += [("help document", e) for e in help_document_examples(help_document)]
    failures = 0
    for where, (command, expected) in examples:
        run = subprocess.run(["bash", "-c", command], capture_output=True, text=True, env=env, timeout=60)
        shown = run.stdout.splitlines()
        if shown != expected or run.stderr:
            failures += 1
            print(f"FAIL ({where}) $ {command}\n  expected: {expected!r}\n  got:      {shown!r}\n"
                  f"  stderr:   {run.stderr!r}", file=sys.stderr)
    if len(examples) < 3:
        print(f"FAIL: only {len(examples)} examples found", file=sys.stderr)
        failures += 1
    if failures:
        sys.exit(1)
    print(f"{len(examples)} examples give what they show")


main()
