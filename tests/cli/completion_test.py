#!/usr/bin/env python3
"""tonquil-cli's completions in Debian's own bash (with bash-completion), zsh and fish.

The build is installed as `cmake --install` puts it, and each shell runs in a terminal (tmux)
with its completion system loaded as a user's would be: the test types, presses Tab and reads
the screen. Names completed into the command line are run, so the shell's own parsing shows
that they became one word.

    completion_test.py BUILD_DIR bash|zsh|fish|install
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BUILD_DIR = ""
PROMPT = "tq> "

# Options the program gains with work that is merged separately: completed already, and
# tolerated while this build's --help does not list them yet.
OPTION = re.compile(r"(?<![\w-])--?[A-Za-z][\w-]*")
PICTURE = "a photo.png"
ACCENTED_PICTURE = "Crème brûlée.PNG"
FONT_FILE = "Mono Bold.OTF"


def install(destination, prefix):
    """Installs the build under `destination` as if to `prefix`: the files a package holds."""
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL, env=dict(os.environ, DESTDIR=destination))
    return destination + prefix


def quoted(text):
    """`text` as one word of a tmux command."""
    return "'" + text.replace("'", "'\\''") + "'"


def is_prompt_line(line):
    return line.startswith(PROMPT) or line == PROMPT.rstrip()


def written(text, word):
    """Whether `word` stands in `text` as a whole entry of a list, as it is or with its spaces
    escaped: lists part their entries by two spaces, a folder's by its slash; fish puts a
    description in brackets after one space, zsh an option's "=" when it writes one in."""
    return any(re.search(r"(?:^|(?<=  )|(?<=/))" + re.escape(form) + r"(?=$|  |/|=| \()", text,
                         re.MULTILINE)
               for form in (word, word.replace(" ", "\\ ")))


class Terminal:
    """A shell in a tmux pane of its own: keys go in, the screen comes out.

    One tmux client in control mode carries every command, as starting a client per key costs
    more than the shells take to complete."""

    def __init__(self, folder, command, environment, cwd):
        tmux = ["tmux", "-u", "-S", os.path.join(folder, "tmux"), "-f", "/dev/null"]
        # A server of its own, also when the test itself runs inside tmux.
        tmux_environment = {k: v for k, v in os.environ.items() if k != "TMUX"}
        tmux_environment["LANG"] = "C.UTF-8"
        started = subprocess.run(
            tmux + ["new-session", "-d", "-x", "200", "-y", "60", "-c", cwd, "--",
                    "env", "-i"] + [k + "=" + v for k, v in environment.items()] + command,
            env=tmux_environment)
        if started.returncode != 0:
            raise RuntimeError("tmux did not start")
        try:
            self.client = subprocess.Popen(tmux + ["-C", "attach-session"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           env=tmux_environment)
            # tmux answers the command that started the client too.
            self.read_reply("attach-session")
            self.run_tmux("refresh-client -f no-output")
            # Should the test be ended, its client goes, and the shell and server with it.
            self.run_tmux("set-option destroy-unattached on")
            self.wait_for(lambda screen: self.command_line(screen) == "", "the first prompt")
        except BaseException:
            subprocess.run(tmux + ["kill-server"], stderr=subprocess.DEVNULL)
            raise

    def close(self):
        self.run_tmux("kill-server", answered=False)
        self.client.wait(timeout=10)

    def run_tmux(self, command, answered=True):
        """Runs one tmux command; returns what it printed."""
        self.client.stdin.write(command.encode() + b"\n")
        self.client.stdin.flush()
        return self.read_reply(command) if answered else ""

    def read_reply(self, command):
        """What tmux printed for `command`: the lines between its %begin and its %end."""
        output, inside = [], False
        while True:
            line = self.client.stdout.readline()
            if not line:
                raise RuntimeError("tmux ended")
            line = line.decode("utf-8", "replace").rstrip("\n")
            if line.startswith("%begin "):
                inside = True
            elif inside and (line.startswith("%end ") or line.startswith("%error ")):
                if line.startswith("%error "):
                    raise RuntimeError("tmux refused %r: %s" % (command, output))
                return "\n".join(output) + "\n"
            elif inside:
                output.append(line)

    def screen(self):
        return self.run_tmux("capture-pane -p")

    @staticmethod
    def command_line(screen):
        """What the last prompt's line holds, or None while no prompt is shown."""
        # tmux leaves out the spaces that end a line.
        lines = [line for line in screen.splitlines() if is_prompt_line(line)]
        return lines[-1][len(PROMPT):].rstrip() if lines else None

    def keys(self, *keys):
        self.run_tmux("send-keys " + " ".join(keys))

    def type_text(self, text):
        self.run_tmux("send-keys -l " + quoted(text))

    def wait_for(self, done, what, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            screen = self.screen()
            if done(screen):
                return screen
            if time.monotonic() > deadline:
                raise AssertionError("waited in vain for " + what + "; the screen:\n" + screen)
            time.sleep(0.02)

    def complete(self, typed, shows=None):
        """Clears the screen, types `typed` and presses Tab once. Returns the screen once `shows`
        holds of it (without `shows`, once it changes) and it has stopped changing."""
        self.keys("C-u", "C-l")
        self.wait_for(lambda s: s.strip() == PROMPT.strip(), "an empty screen")
        self.type_text(typed)
        before = self.wait_for(lambda s: self.command_line(s) == typed.rstrip(), "the typing")
        self.keys("Tab")
        deadline = time.monotonic() + 10
        screen = self.screen()
        while not (shows(screen) if shows else screen != before) and time.monotonic() < deadline:
            time.sleep(0.02)
            screen = self.screen()
        quiet = time.monotonic()
        while time.monotonic() - quiet < 0.1:
            time.sleep(0.02)
            now = self.screen()
            if now != screen:
                screen, quiet = now, time.monotonic()
        return screen

    def run_line(self):
        """Presses Enter and waits until the shell prompts again."""
        self.keys("Enter")
        self.wait_for(lambda s: self.command_line(s) == "" and
                     len([line for line in s.splitlines() if is_prompt_line(line)]) >= 2,
                     "the command to end", timeout=30)


class Fixture:
    """The installed build under /usr/local, and a folder of pictures and other files."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="tonquil-completion-")
        self.root = os.path.join(self.folder, "root")
        self.prefix = install(self.root, "/usr/local")
        self.program = os.path.join(self.prefix, "bin", "tonquil-cli")
        self.work = os.path.join(self.folder, "work")
        os.mkdir(self.work)
        examples = os.path.join(self.prefix, "share", "doc", "tonquil", "examples")
        shutil.copy(os.path.join(examples, "grayscale.txt"), self.work)
        for name in (PICTURE, ACCENTED_PICTURE, "Folder/inside.jpg"):
            os.makedirs(os.path.dirname(os.path.join(self.work, name)), exist_ok=True)
            shutil.copy(os.path.join(examples, "sample.png"), os.path.join(self.work, name))
        with open(os.path.join(self.work, "notes.txt"), "w") as notes:
            notes.write("not a picture\n")
        # Only its name counts here.
        open(os.path.join(self.work, "Folder", FONT_FILE), "w").close()
        self.home = os.path.join(self.folder, "home")
        os.mkdir(self.home)
        self.environment = {
            "HOME": self.home,
            "PATH": os.path.join(self.prefix, "bin") + ":/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "TERM": "screen",
            # bash-completion and fish look for what packages install under these.
            "XDG_DATA_DIRS": os.path.join(self.prefix, "share") + ":/usr/share",
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
        }

    def remove(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def help_options(self):
        help_text = subprocess.run([self.program, "--help"], capture_output=True, text=True,
                                   check=True).stdout
        return set(OPTION.findall(help_text))

    def converted(self, picture):
        """The text art the installed program makes of `picture`, run directly."""
        reference = os.path.join(self.folder, "reference.txt")
        subprocess.run([self.program, "--width", "4", "--output", reference, picture],
                       cwd=self.work, check=True)
        with open(reference, "rb") as art:
            return art.read()


def start_shell(fixture, shell):
    home = fixture.home
    if shell == "bash":
        # As Debian's ~/.bashrc turns bash-completion on; a Tab lists what is ambiguous.
        with open(os.path.join(home, ".bashrc"), "w") as rc:
            rc.write("PS1='%s'\n. /usr/share/bash-completion/bash_completion\n" % PROMPT)
        with open(os.path.join(home, ".inputrc"), "w") as inputrc:
            inputrc.write("set show-all-if-ambiguous on\nset completion-query-items 1000\n"
                          "set page-completions off\nset bell-style none\n")
        command = ["bash", "-i"]
    elif shell == "zsh":
        # As compinit finds an installed completion: under /usr/local the folder is already in
        # Debian's $fpath, which the install test checks; here it lies under the test's root.
        with open(os.path.join(home, ".zshrc"), "w") as rc:
            rc.write("fpath=(%s $fpath)\n" % os.path.join(fixture.prefix, "share", "zsh",
                                                         "site-functions"))
            rc.write("autoload -Uz compinit && compinit -u -d ~/.zcompdump\n"
                     "PS1='%s'\nunsetopt list_ambiguous\nsetopt no_beep\n" % PROMPT)
        command = ["zsh", "-i"]
    else:
        config = os.path.join(home, ".config", "fish")
        os.makedirs(config)
        with open(os.path.join(config, "config.fish"), "w") as rc:
            rc.write("set -g fish_greeting\nset -g fish_autosuggestion_enabled 0\n"
                     "function fish_prompt; printf '%s'; end\n" % PROMPT)
        command = ["fish", "-i"]
    return Terminal(fixture.folder, command, fixture.environment, fixture.work)


class ShellCompletion(unittest.TestCase):
    shell = ""

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture()
        try:
            cls.terminal = start_shell(cls.fixture, cls.shell)
        except BaseException:
            cls.fixture.remove()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.terminal.close()
        cls.fixture.remove()

    @staticmethod
    def listing(typed, screen):
        """What the shell offers: its list, and the word it completed where only one was left."""
        command_line = Terminal.command_line(screen) or ""
        words_before = re.match(r"(.*(?<!\\) )?", typed).group()
        listing = "\n".join(line for line in screen.splitlines() if not is_prompt_line(line))
        if command_line.startswith(words_before):
            listing += "\n" + command_line[len(words_before):]
        return listing

    def offers(self, typed, offered=(), not_offered=()):
        shows = (lambda s: all(written(self.listing(typed, s), word) for word in offered)
                 ) if offered else None
        screen = self.terminal.complete(typed, shows)
        listing = self.listing(typed, screen)
        for word in offered:
            self.assertTrue(written(listing, word), "%r not offered for %r:\n%s"
                            % (word, typed, screen))
        for word in not_offered:
            self.assertFalse(written(listing, word), "%r offered for %r:\n%s"
                             % (word, typed, screen))
        return listing

    def inserts(self, typed, expected):
        screen = self.terminal.complete(typed, lambda s: Terminal.command_line(s) == expected)
        self.assertEqual(self.terminal.command_line(screen), expected, screen)

    def test_options_are_those_of_the_help(self):
        # Where only one is left, the shell writes it in.
        convert = set(OPTION.findall(self.offers("tonquil-cli -")))
        make = set(OPTION.findall(self.offers("tonquil-cli table make -")))
        check = set(OPTION.findall(self.offers("tonquil-cli table check -")))
        help_options = self.fixture.help_options()
        self.assertTrue({"--dither", "--levels", "--font"} <= help_options, help_options)
        self.assertEqual(help_options - (convert | make | check), set())
        self.assertEqual((convert | make | check) - help_options, set())
        # Each command offers its own options only.
        self.assertEqual(make, {"--font", "--font-size", "--levels", "--characters", "--output"})
        self.assertEqual(check, {"--font"})
        self.assertFalse(convert & {"--levels", "--characters"}, convert)

    def test_table_and_its_commands(self):
        self.offers("tonquil-cli ", offered=["table"])
        self.inserts("tonquil-cli tab", "tonquil-cli table")
        self.offers("tonquil-cli table ", offered=["check", "make"],
                    not_offered=[PICTURE, "notes.txt"])
        self.offers("tonquil-cli table check --f", offered=["--font"])
        self.offers("tonquil-cli table make --le", offered=["--levels"])
        # "table" is a command only as the first word.
        self.offers("tonquil-cli " + PICTURE.replace(" ", "\\ ") + " ",
                    offered=[ACCENTED_PICTURE], not_offered=["table"])

    def test_pictures_as_the_first_word(self):
        self.offers("tonquil-cli ", offered=[PICTURE, ACCENTED_PICTURE, "Folder"],
                    not_offered=["notes.txt", "grayscale.txt"])
        self.offers("tonquil-cli Folder/", offered=["inside.jpg"], not_offered=[FONT_FILE])

    def test_names_with_spaces_and_accents_become_one_word(self):
        for typed, picture in [("tonquil-cli --width 4 --output result.txt a\\ p", PICTURE),
                               ("tonquil-cli --width 4 --output result.txt 'a p", PICTURE),
                               ("tonquil-cli --width 4 --output result.txt Cr", ACCENTED_PICTURE)]:
            with self.subTest(typed=typed):
                result = os.path.join(self.fixture.work, "result.txt")
                if os.path.exists(result):
                    os.remove(result)
                name_end = picture.split(" ")[-1]
                screen = self.terminal.complete(
                    typed, lambda s: Terminal.command_line(s).rstrip("'").endswith(name_end))
                self.assertTrue(Terminal.command_line(screen).rstrip("'").endswith(name_end),
                                screen)
                self.terminal.run_line()
                self.assertTrue(os.path.exists(result), self.terminal.screen())
                with open(result, "rb") as art:
                    self.assertEqual(art.read(), self.fixture.converted(picture))

    def test_values_of_options(self):
        self.offers("tonquil-cli --format j", offered=["jpg", "jpeg", "jpe", "jfif"],
                    not_offered=["png"])
        self.offers("tonquil-cli --line-end ", offered=["lf", "crlf"], not_offered=[PICTURE])
        self.inserts("tonquil-cli --dither=o", "tonquil-cli --dither=ordered")
        # The method may follow as the next word; so may a picture.
        self.offers("tonquil-cli --dither ", offered=["floyd-steinberg", "ordered", PICTURE])
        self.offers("tonquil-cli --table ", offered=["grayscale.txt", "notes.txt"])
        self.inserts("tonquil-cli --output-dir ", "tonquil-cli --output-dir Folder/")
        self.offers("tonquil-cli --to ", offered=["text", "ansi", "html", "png"],
                    not_offered=[PICTURE])
        self.inserts("tonquil-cli --to=h", "tonquil-cli --to=html")

    def test_fonts_from_fontconfig(self):
        # fonts-dejavu-core: only its monospace family, the one table make can draw.
        self.offers("tonquil-cli table make --font DejaVu", offered=["DejaVu Sans Mono"],
                    not_offered=["DejaVu Serif", "DejaVu Sans"])
        self.inserts("tonquil-cli table make --font DejaVu\\ Sans\\ M",
                     "tonquil-cli table make --font DejaVu\\ Sans\\ Mono")
        self.inserts("tonquil-cli table make --font 'DejaVu S",
                     "tonquil-cli table make --font 'DejaVu Sans Mono'")
        # The same fonts for what --to png draws in.
        self.inserts("tonquil-cli --to png --font DejaVu\\ Sans\\ M",
                     "tonquil-cli --to png --font DejaVu\\ Sans\\ Mono")
        # And font files.
        self.offers("tonquil-cli table make --font Folder/", offered=[FONT_FILE],
                    not_offered=["inside.jpg"])


class BashCompletion(ShellCompletion):
    shell = "bash"


class ZshCompletion(ShellCompletion):
    shell = "zsh"


class FishCompletion(ShellCompletion):
    shell = "fish"


class InstallLocations(unittest.TestCase):
    """Each completion lands where the shell looks for it, under /usr and under /usr/local."""

    def test_every_shell_finds_its_file(self):
        zsh_path = subprocess.run(["zsh", "-fc", "print -l $fpath"], capture_output=True,
                                  text=True, check=True).stdout.split()
        for prefix, zsh_folder in [("/usr", "vendor-completions"),
                                   ("/usr/local", "site-functions")]:
            with self.subTest(prefix=prefix), tempfile.TemporaryDirectory() as root:
                installed = install(root, prefix)
                share = os.path.join(installed, "share")
                zsh_file = os.path.join(share, "zsh", zsh_folder, "_tonquil-cli")
                self.assertTrue(os.path.isfile(zsh_file))
                self.assertEqual(os.listdir(os.path.join(share, "zsh")), [zsh_folder])
                self.assertIn(os.path.dirname(zsh_file)[len(root):], zsh_path)
                for name in ("bash-completion/completions/tonquil-cli",
                             "fish/vendor_completions.d/tonquil-cli.fish"):
                    self.assertTrue(os.path.isfile(os.path.join(share, name)), name)


if __name__ == "__main__":
    BUILD_DIR = sys.argv[1]
    classes = {"bash": BashCompletion, "zsh": ZshCompletion, "fish": FishCompletion,
               "install": InstallLocations}
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(classes[sys.argv[2]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
