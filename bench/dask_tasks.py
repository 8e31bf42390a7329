"""One Dask task per file against tasks of 500 files, on a LocalCluster of two worker processes,
as the README's recipe does it: client.map gathering the facts into this process, and a bag
whose partitions write JSON lines on the workers; and a plain loop in one process.

Usage: PYTHONPATH=build/python python3 bench/dask_tasks.py [FILES]
(run from the source folder after building make-sample-avi and the module).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import glob
import json

import dask.bag
import distributed

import kelvara

MAKE_SAMPLE = os.environ.get("KELVARA_MAKE_SAMPLE", "build/samples/make-sample-avi")
CHUNK = 500


def one(path):
    return kelvara.inspect(path).facts


def batch(paths):
    if hasattr(kelvara, "scan"):
        return [r.facts for r in kelvara.scan(paths, jobs=1)]
    return [kelvara.inspect(path).facts for path in paths]


def best_of(runs, work):
    """The shortest time of work(); its answers, which a callable it returns gives untimed."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        answers = work()
        times.append(time.perf_counter() - start)
    return min(times), answers() if callable(answers) else answers


def written(folder, bag):
    """The bag's facts written as JSON lines by the workers, one file a partition."""
    shutil.rmtree(folder, ignore_errors=True)
    bag.map(json.dumps).to_textfiles(os.path.join(folder, "*.jsonl"), last_endline=True)
    return lambda: [json.loads(line) for name in glob.glob(os.path.join(folder, "*.jsonl"))
                    for line in open(name)]


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    folder = tempfile.mkdtemp()
    try:
        first = os.path.join(folder, "0.avi")
        subprocess.run([MAKE_SAMPLE, first], check=True)
        os.mkdir(os.path.join(folder, "in"))
        paths = [shutil.copy(first, os.path.join(folder, "in", f"{i}.avi")) for i in range(count)]
        chunks = [paths[i:i + CHUNK] for i in range(0, len(paths), CHUNK)]
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=":0") as cluster, \
                distributed.Client(cluster) as client:
            client.gather(client.map(batch, chunks, pure=False))  # workers warm, module loaded
            forms = {
                "one task per file": lambda: client.gather(client.map(one, paths, pure=False)),
                f"client.map, chunks of {CHUNK}":
                    lambda: [f for part in client.gather(client.map(batch, chunks, pure=False)) for f in part],
                "bag, one partition per file, written":
                    lambda: written(os.path.join(folder, "out"),
                                    dask.bag.from_sequence(paths, partition_size=1).map(one)),
                f"bag, partitions of {CHUNK}, written":
                    lambda: written(os.path.join(folder, "out"),
                                    dask.bag.from_sequence(paths, partition_size=CHUNK).map_partitions(batch)),
                "plain loop, one process": lambda: batch(paths),
            }
            print(f"{count} files; batches use {'kelvara.scan' if hasattr(kelvara, 'scan') else 'a loop of kelvara.inspect'}")
            for name, work in forms.items():
                seconds, answers = best_of(3, work)
                assert len(answers) == count and all(a["code"] == "ok" for a in answers)
                print(f"{name:40} {seconds:7.3f} s  ({seconds / count * 1e6:7.1f} µs a file)")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
