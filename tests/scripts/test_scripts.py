"""The set-up scripts run on a copy of themselves, with cmake, ninja and the package tools replaced by
small recording stand-ins on PATH: what scripts/start builds and runs, and what bench/compare
installs for its peers."""

import os
import shutil
import stat
import subprocess
import tempfile
import textwrap
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Stand-ins: each appends what it was asked to the log named by FAKE_LOG.
FAKES = {
    "dpkg-query": """
        # Every package is installed unless FAKE_NOTHING_INSTALLED is set.
        if [ -n "${FAKE_NOTHING_INSTALLED:-}" ]; then echo "unknown ok not-installed"; exit 1; fi
        echo "install ok installed"
        """,
    "apt-get": """
        echo "apt-get $*" >> "$FAKE_LOG"
        """,
    "sudo": """
        exec "$@"
        """,
    "ninja": """
        # ninja -C DIR -t targets all: the targets this configuration has.
        for t in $FAKE_TARGETS; do echo "$t: phony"; done
        """,
    "cmake": """
        echo "cmake $*" >> "$FAKE_LOG"
        [ -n "${FAKE_CMAKE_FAILS:-}" ] && exit 1
        if [ "$1" = "-S" ]; then mkdir -p "$4"; touch "$4/build.ninja"; exit 0; fi
        # cmake --build DIR -j N [--target T...]: each built program records its runs.
        dir=$2; shift 4
        [ "${1:-}" = "--target" ] && shift || set -- $FAKE_TARGETS
        for t in "$@"; do
          printf '#!/bin/sh\\necho "%s $*" >> "$FAKE_LOG"\\n' "$t" > "$dir/$t"
          chmod +x "$dir/$t"
        done
        """,
}


class ScriptRun(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="brackwold-scripts-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.repo = os.path.join(self.dir, "repo")
        self.log = os.path.join(self.dir, "log")
        fakes = os.path.join(self.dir, "bin")
        os.makedirs(fakes)
        for name, body in FAKES.items():
            path = os.path.join(fakes, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + textwrap.dedent(body))
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
        self.env = {
            "PATH": fakes + ":/usr/bin:/bin",
            "HOME": os.path.join(self.dir, "home"),
            "FAKE_LOG": self.log,
            "FAKE_TARGETS": "brackwold brackwold-cli brackwold-mkdata brackwold_tests brackwold_bench "
            "main_window_test gentables",
        }

    def copy(self, *paths):
        for path in paths:
            os.makedirs(os.path.dirname(os.path.join(self.repo, path)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, path), os.path.join(self.repo, path))

    def run_script(self, script, *args, **env):
        result = subprocess.run(["bash", os.path.join(self.repo, script), *args], env={**self.env, **env},
                                capture_output=True, text=True, timeout=120)
        with open(self.log) if os.path.exists(self.log) else open(os.devnull) as f:
            return result, f.read().splitlines()


class StartTest(ScriptRun):
    def setUp(self):
        super().setUp()
        self.copy("scripts/start", "scripts/build.sh", "scripts/deps.sh")

    def test_builds_only_the_program_the_companion_and_the_builder(self):
        result, log = self.run_script("scripts/start", "--an-argument")
        self.assertEqual(result.returncode, 0, result.stderr)
        builds = [line for line in log if line.startswith("cmake --build")]
        self.assertEqual(len(builds), 1, log)
        self.assertTrue(builds[0].endswith(" --target brackwold brackwold-cli brackwold-mkdata"), builds[0])
        # Then the map data when missing, then the program with the start's arguments.
        self.assertEqual(log[-2:], ["brackwold-mkdata --if-missing", "brackwold --an-argument"])

    def test_a_configuration_without_the_window_builds_and_runs_the_companion(self):
        result, log = self.run_script("scripts/start", FAKE_TARGETS="brackwold-cli brackwold_tests gentables")
        self.assertEqual(result.returncode, 0, result.stderr)
        builds = [line for line in log if line.startswith("cmake --build")]
        self.assertEqual(len(builds), 1, log)
        self.assertTrue(builds[0].endswith(" --target brackwold-cli"), builds[0])
        self.assertEqual(log[-1], "brackwold-cli describe NN 166 712")

    def test_build_sh_without_targets_still_builds_everything(self):
        result, log = self.run_script("scripts/build.sh", "build", "-DCMAKE_BUILD_TYPE=Debug")
        self.assertEqual(result.returncode, 0, result.stderr)
        # Through ccache when the machine has it, so that builds share what was compiled before.
        launcher = (" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
                    if shutil.which("ccache") else "")
        self.assertEqual(log[0], "cmake -S . -B build -G Ninja" + launcher + " -DCMAKE_BUILD_TYPE=Debug")
        self.assertNotIn("--target", log[1])
        self.assertTrue(log[1].startswith("cmake --build build -j "), log)


class CompareTest(ScriptRun):
    def test_installs_every_peer_and_what_gmt_needs_to_write_its_picture(self):
        self.copy("bench/compare")
        # The optimised build fails at once: only the installation is looked at.
        result, log = self.run_script("bench/compare", "--quick", FAKE_NOTHING_INSTALLED="1", FAKE_CMAKE_FAILS="1")
        self.assertNotEqual(result.returncode, 0)
        installs = [line for line in log if line.startswith("apt-get") and " install " in line]
        self.assertEqual(len(installs), 1, log)
        packages = installs[0].split()
        for package in ("gmt", "ghostscript", "gdal-bin", "sqlite3", "fzf"):
            self.assertIn(package, packages)


if __name__ == "__main__":
    unittest.main()
