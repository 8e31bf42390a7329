"""One Dask task per file against tasks of 500 files (client.map over chunks, and bag
partitions), on a LocalCluster of two worker processes, and a plain loop in one process.

Usage: PYTHONPATH=build/python python3 bench/dask_tasks.py [FILES]
(run from the source folder after building make-sample-avi and the module).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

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
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        answers = work()
        times.append(time.perf_counter() - start)
    return min(times), answers


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    folder = tempfile.mkdtemp()
    try:
        first = os.path.join(folder, "0.avi")
        subprocess.run([MAKE_SAMPLE, first], check=True)
        paths = [first] + [shutil.copy(first, os.path.join(folder, f"{i}.avi")) for i in range(1, count)]
        chunks = [paths[i:i + CHUNK] for i in range(0, len(paths), CHUNK)]
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      host="127.0.0.1", dashboard_address=":0") as cluster, \
                distributed.Client(cluster) as client:
            client.gather(client.map(batch, chunks, pure=False))  # workers warm, module loaded
            forms = {
                "one task per file": lambda: client.gather(client.map(one, paths, pure=False)),
                f"client.map, chunks of {CHUNK}":
                    lambda: [f for part in client.gather(client.map(batch, chunks, pure=False)) for f in part],
                f"bag, partitions of {CHUNK}":
                    lambda: dask.bag.from_sequence(paths, partition_size=CHUNK).map_partitions(batch).compute(),
                "plain loop, one process": lambda: batch(paths),
            }
            print(f"{count} files; batches use {'kelvara.scan' if hasattr(kelvara, 'scan') else 'a loop of kelvara.inspect'}")
            for name, work in forms.items():
                seconds, answers = best_of(3, work)
                assert len(answers) == count and all(a["code"] == "ok" for a in answers)
                print(f"{name:32} {seconds:7.3f} s  ({seconds / count * 1e6:7.1f} µs a file)")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
