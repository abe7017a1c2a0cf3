#!/usr/bin/env python3
"""Every command that README.md shows runs as written from a fresh clone once it is built.

python3 readme_commands_test.py SOURCE_DIR BUILD_DIR

Shell blocks are read line by line, following `cd`. Presets must exist in CMakePresets.json, and
every path must exist: build/PRESET/... is looked up in BUILD_DIR, which every preset lays out
alike. Programs of ours are run, in a scratch copy of the folder the block is in. Paths in the
README's inline code and pictures must exist too.
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile


# The programs as the package installs them, and where a build makes them.
INSTALLED_PROGRAMS = {"tonquil": "build/release/app/tonquil",
                      "tonquil-cli": "build/release/bin/tonquil-cli"}


class Readme:
    def __init__(self, source, build):
        self.source, self.build = source, build
        with open(os.path.join(source, "CMakePresets.json")) as f:
            presets = json.load(f)
        self.presets = {kind: {p["name"] for p in presets.get(kind, []) if not p.get("hidden")}
                        for kind in ("configurePresets", "buildPresets", "testPresets")}
        with open(os.path.join(source, "README.md")) as f:
            self.text = f.read()
        self.problems = []

    def problem(self, where, text):
        self.problems.append(f"{where}: {text}")

    def real_path(self, relative, where):
        """Where a path relative to the clone's top lives after a build, or None."""
        parts = os.path.normpath(relative).split(os.sep)
        if parts[0] == "..":
            self.problem(where, f"{relative} leaves the clone")
            return None
        if parts[0] != "build":
            return os.path.join(self.source, *parts)
        if len(parts) < 2 or parts[1] not in self.presets["configurePresets"]:
            self.problem(where, f"{relative} names no configure preset")
            return None
        return os.path.join(self.build, *parts[2:])

    def check_exists(self, relative, where):
        path = self.real_path(relative, where)
        if path is not None and not os.path.exists(path):
            self.problem(where, f"{relative} does not exist after a build")
        return path

    def check_preset(self, tokens, kind, where):
        if "--preset" not in tokens:
            return
        index = tokens.index("--preset") + 1
        if index >= len(tokens) or tokens[index] not in self.presets[kind]:
            self.problem(where, f"no such {kind[:-7]} preset in {' '.join(tokens)}")

    def run_ours(self, program, tokens, folder, where):
        """Runs one of our programs as the README does, in a copy of the folder it starts in."""
        with tempfile.TemporaryDirectory(prefix="tonquil-readme-") as scratch:
            work = os.path.join(scratch, "work")
            shutil.copytree(self.real_path(folder, where), work)
            result = subprocess.run([program] + tokens[1:], cwd=work, capture_output=True,
                                    timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            if result.returncode != 0:
                self.problem(where, f"{' '.join(tokens)} exited with {result.returncode}: "
                                    f"{result.stderr.decode(errors='replace').strip()}")
            if "--output" in tokens:
                output = os.path.join(work, tokens[tokens.index("--output") + 1])
                if not os.path.isfile(output) or os.path.getsize(output) == 0:
                    self.problem(where, f"{' '.join(tokens)} wrote no text art")

    def check_command(self, tokens, folder, where):
        if tokens[0] == "sudo":
            tokens = tokens[1:]
        word = tokens[0]
        if word in INSTALLED_PROGRAMS:
            # A command for the installed package: the build must make the program it runs.
            self.check_exists(INSTALLED_PROGRAMS[word], where)
            return folder
        if word == "cd":
            target = os.path.normpath(os.path.join(folder, tokens[1]))
            path = self.check_exists(target, where)
            if path is not None and not os.path.isdir(path):
                self.problem(where, f"{target} is not a folder")
            return target
        if word == "cmake":
            self.check_preset(tokens, "buildPresets" if "--build" in tokens else
                              "configurePresets", where)
            if "--install" in tokens:
                self.check_exists(tokens[tokens.index("--install") + 1], where)
        elif word == "ctest":
            self.check_preset(tokens, "testPresets", where)
        elif "/" in word:
            relative = os.path.normpath(os.path.join(folder, word))
            path = self.check_exists(relative, where)
            if path is None or not os.path.exists(path):
                return folder
            if not os.access(path, os.X_OK):
                self.problem(where, f"{word} is not executable")
            elif relative.split(os.sep)[0] == "build" and not {"|", ">", "<"} & set(tokens):
                self.run_ours(path, tokens, folder, where)
        elif shutil.which(word) is None:
            self.problem(where, f"{word} is not installed")
        return folder

    def check_blocks(self):
        for block in re.finditer(r"^```sh\n(.*?)^```", self.text, re.S | re.M):
            first_line = self.text.count("\n", 0, block.start()) + 2
            folder = "."  # every block starts at the top of the clone
            lines = block.group(1).replace("\\\n", " ").splitlines()
            for number, line in enumerate(lines, first_line):
                where = f"README.md:{number}"
                tokens = shlex.split(line, comments=True)
                command = []
                for token in tokens + ["&&"]:
                    if token in ("&&", ";"):
                        if command:
                            folder = self.check_command(command, folder, where)
                        command = []
                    else:
                        command.append(token)

    def check_inline_paths(self):
        outside_blocks = re.sub(r"^```.*?^```", "", self.text, flags=re.S | re.M)
        spans = re.findall(r"`([^`\n]+)`", outside_blocks)
        pictures = re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", outside_blocks)
        top = set(os.listdir(self.source)) | {"build"}
        for span in spans:
            for word in span.split():
                word = word.rstrip(",.;:")
                if "/" in word and word.split("/")[0] in top:
                    self.check_exists(word, f"README.md `{span}`")
        for picture in pictures:
            self.check_exists(picture, f"README.md picture {picture}")


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} SOURCE_DIR BUILD_DIR", file=sys.stderr)
        return 2
    readme = Readme(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))
    readme.check_blocks()
    readme.check_inline_paths()
    for problem in readme.problems:
        print(f"FAIL {problem}", file=sys.stderr)
    return 1 if readme.problems else 0


if __name__ == "__main__":
    sys.exit(main())
