#!/usr/bin/python3
"""scripts/economy-cluster on a real Dask cluster on 127.0.0.1 (a scheduler and two workers started here):
the same CSV as one machine, a worker killed mid-run, a worker of other content refused."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "economy-cluster")
SKYTOSS = os.environ["SKYTOSS"]
RUN = ["--players", "6", "--levels", "2", "--session-plays", "1", "--seed", "13", "--log-level", "error"]


def children(pid):
    out = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        if int(fields[1]) == pid:
            out.append(int(name))
    return out


def runs_a_shard(pid):
    """Whether one of the process's children is the program playing a shard."""
    for child in children(pid):
        try:
            with open("/proc/%d/cmdline" % child, "rb") as f:
                if b"--shard" in f.read().split(b"\0"):
                    return True
        except OSError:
            pass
    return False


def wait_for(ready, seconds, what):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if ready():
            return
        time.sleep(0.05)
    raise AssertionError("gave up after %d s waiting for %s" % (seconds, what))


class Cluster:
    """A scheduler and workers on 127.0.0.1 with ports chosen at run time; stopped whatever happens."""

    def __init__(self, folder):
        self.folder = folder
        self.file = os.path.join(folder, "scheduler.json")
        self.procs = []
        self.workers = []
        self.log = open(os.path.join(folder, "cluster.log"), "w")
        self.procs.append(subprocess.Popen(
            ["/usr/bin/python3", "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", "0",
             "--no-dashboard", "--scheduler-file", self.file], stdout=self.log, stderr=subprocess.STDOUT))
        wait_for(lambda: os.path.exists(self.file) and os.path.getsize(self.file) > 0, 60, "the scheduler")
        time.sleep(0.2)  # the file is written whole once its size shows
        with open(self.file) as f:
            self.address = json.load(f)["address"]

    def add_worker(self, env=None):
        p = subprocess.Popen(
            ["/usr/bin/python3", "-m", "distributed.cli.dask_worker", "--scheduler-file", self.file, "--host",
             "127.0.0.1", "--nthreads", "1", "--no-nanny", "--no-dashboard"],
            stdout=self.log, stderr=subprocess.STDOUT, env=dict(os.environ, **(env or {})))
        self.procs.append(p)
        self.workers.append(p)
        return p

    def stop(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.kill()
            p.wait(timeout=30)
        self.log.close()


class EconomyClusterTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="skytoss-cluster-test-")
        self.cluster = Cluster(self.tmp)
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.addCleanup(self.cluster.stop)
        # One machine's run of the same players, to compare with.
        self.one = os.path.join(self.tmp, "one")
        done = subprocess.run([SKYTOSS, "economy"] + RUN + ["--jobs", "2", "--out", self.one],
                              capture_output=True, text=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr)

    def start_run(self, out, *extra):
        return subprocess.Popen([SCRIPT, "--scheduler", self.cluster.address, "--shards", "4", "--jobs", "1",
                                 "--min-workers", str(len(self.cluster.workers))] +
                                list(extra) + RUN + ["--out", out], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, env=dict(os.environ, SKYTOSS=SKYTOSS))

    def csv(self, folder):
        with open(os.path.join(folder, "levels.csv"), "rb") as f:
            return f.read()

    def test_two_workers_give_the_csv_of_one_machine(self):
        self.cluster.add_worker()
        self.cluster.add_worker()
        out = os.path.join(self.tmp, "cluster")
        run = self.start_run(out)
        said, _ = run.communicate(timeout=600)
        self.assertEqual(run.returncode, 0, said)
        self.assertIn("4 shards on 2 workers", said)
        self.assertEqual(self.csv(out), self.csv(self.one))
        self.assertGreater(self.csv(out).count(b"\n"), 12)

    def test_a_worker_killed_mid_run_has_its_shard_run_again_and_the_rows_are_whole(self):
        self.cluster.add_worker()
        self.cluster.add_worker()
        out = os.path.join(self.tmp, "cluster")
        run = self.start_run(out)
        try:
            # Kill a worker while it runs a shard: its program is a child of it.
            busy = []
            wait_for(lambda: busy.extend(w for w in self.cluster.workers if runs_a_shard(w.pid)) or busy, 300,
                     "a worker running a shard")
            busy[0].send_signal(signal.SIGKILL)
            said, _ = run.communicate(timeout=600)
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
        self.assertEqual(run.returncode, 0, said)
        self.assertEqual(self.csv(out), self.csv(self.one))

    def test_a_worker_with_other_content_is_refused_and_nothing_runs(self):
        # The same program on a copy of the content with one file changed.
        content = os.path.join(self.tmp, "content")
        shutil.copytree(os.path.join(ROOT, "content"), content)
        with open(os.path.join(content, "catalogue", "upgrades.json"), "a") as f:
            f.write("\n")
        wrapper = os.path.join(self.tmp, "other-skytoss")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec "%s" "$@" --content "%s"\n' % (SKYTOSS, content))
        os.chmod(wrapper, 0o755)
        self.cluster.add_worker()
        self.cluster.add_worker(env={"SKYTOSS": wrapper})
        out = os.path.join(self.tmp, "cluster")
        run = self.start_run(out)
        said, _ = run.communicate(timeout=300)
        self.assertEqual(run.returncode, 2, said)
        self.assertIn("refusing worker", said)
        self.assertIn("other-skytoss", said)
        self.assertFalse(os.path.exists(os.path.join(out, "levels.csv")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
