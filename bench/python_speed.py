"""kelvara.inspect by path in one process against kelvara-report --json-lines over the same
list: the streams' values, and .facts; kelvara.scan on 2 threads against 1 from the page cache;
kelvara.to_pandas against a loop of pymediainfo's MediaInfo.parse(p).to_data(); then 8 threads
against 1 from a cold cache.

Usage: PYTHONPATH=build/python python3 bench/python_speed.py [FILES] [MEDIAINFO_FILES] [ROUNDS]
(run from the source folder after building kelvara-report, make-sample-avi and the module).
"""

import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

import kelvara

REPORT = os.environ.get("KELVARA_REPORT", "build/cli/kelvara-report")
MAKE_SAMPLE = os.environ.get("KELVARA_MAKE_SAMPLE", "build/samples/make-sample-avi")


def best_of(runs, work):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times), sorted(times)[len(times) // 2]


def drop_caches():
    try:
        os.sync()
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 10_000
    mediainfo_count = int(sys.argv[2]) if len(sys.argv) > 2 else count
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    folder = tempfile.mkdtemp(prefix="kelvara-bench-")
    try:
        sample = os.path.join(folder, "sample.avi")
        subprocess.run([MAKE_SAMPLE, sample], check=True)
        paths = []
        for i in range(count):
            path = os.path.join(folder, f"{i:05d}.avi")
            shutil.copyfile(sample, path)
            paths.append(path)
        listing = os.path.join(folder, "files.txt")
        with open(listing, "w") as f:
            f.writelines(p + "\n" for p in paths)

        def cli():
            subprocess.run([REPORT, "--json-lines", "--files-from", listing], stdout=subprocess.DEVNULL, check=True)

        def cli_one_job():
            subprocess.run([REPORT, "-j", "1", "--json-lines", "--files-from", listing], stdout=subprocess.DEVNULL,
                           check=True)

        def module_outcome():
            for p in paths:
                kelvara.inspect(p).outcome

        def module_streams():
            for p in paths:
                [s.codec_name for s in kelvara.inspect(p).streams]

        def module_facts():
            for p in paths:
                kelvara.inspect(p).facts

        def scan(jobs):
            def run():
                for r in kelvara.scan(paths, jobs=jobs):
                    [s.codec_name for s in r.streams]
            return run

        def to_pandas():
            kelvara.to_pandas(paths)

        works = {
            "kelvara-report --json-lines": cli,
            "kelvara-report -j 1 --json-lines": cli_one_job,
            "kelvara.inspect (outcome)": module_outcome,
            "kelvara.inspect (.streams codec_name)": module_streams,
            "kelvara.inspect (.facts)": module_facts,
            "kelvara.scan(jobs=1) (.streams codec_name)": scan(1),
            "kelvara.scan(jobs=2) (.streams codec_name)": scan(2),
            "kelvara.to_pandas": to_pandas,
        }
        cli()  # warm the cache
        # Round after round of every measurement, so that a change in the machine's load falls on
        # all of them alike rather than on the ones that happened to run then.
        times = {name: [] for name in works}
        cpus = {name: [] for name in works}  # processors this process used meanwhile
        for _ in range(rounds):
            for name, work in works.items():
                start, cpu = time.perf_counter(), time.process_time()
                work()
                took = time.perf_counter() - start
                times[name].append(took)
                cpus[name].append((time.process_time() - cpu) / took)
        results = {name: (min(t), sorted(t)[len(t) // 2]) for name, t in times.items()}
        try:
            from pymediainfo import MediaInfo

            subset = paths[:mediainfo_count]

            def mediainfo():
                for p in subset:
                    MediaInfo.parse(p).to_data()

            best, median = best_of(1, mediainfo)
            scale = count / len(subset)
            results[f"pymediainfo MediaInfo.parse().to_data() ({len(subset)} files, scaled)"] = (best * scale, median * scale)
        except ImportError:
            pass
        base = results["kelvara-report --json-lines"][0]
        print(f"{count} files of {os.path.getsize(sample)} bytes, load average {os.getloadavg()[0]:.1f}, "
              f"best and median of {rounds} rounds:")
        for name, (best, median) in results.items():
            print(f"  {name:62} {best:8.3f} s  {median:8.3f} s  {best / base:6.2f}x  {best / count * 1e6:8.1f} us/file")
        ratio = lambda a, b: results[a][0] / results[b][0]
        print("aims: streams <= 1.2x the tool, .facts <= 1.5x, scan(jobs=2) <= 0.6x jobs=1, to_pandas >= 50x pymediainfo")
        streams = ratio("kelvara.inspect (.streams codec_name)", "kelvara-report --json-lines")
        facts = ratio("kelvara.inspect (.facts)", "kelvara-report --json-lines")
        threads = ratio("kelvara.scan(jobs=2) (.streams codec_name)", "kelvara.scan(jobs=1) (.streams codec_name)")
        print(f"  streams {streams:.2f}x, .facts {facts:.2f}x, scan {threads:.2f}x")
        # What two threads can get here at all: hashing releases the GIL, so only the machine
        # limits them.
        block = b"x" * (32 << 20)
        start, cpu = time.perf_counter(), time.process_time()
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            list(pool.map(lambda _: hashlib.sha256(block).digest(), range(8)))
        control = (time.process_time() - cpu) / (time.perf_counter() - start)
        print(f"  two threads hashing (no GIL held) got {control:.2f} processors")
        used = sorted(cpus["kelvara.scan(jobs=2) (.streams codec_name)"])
        print(f"  scan(jobs=2) used {used[0]:.2f} to {used[-1]:.2f} processors of this process's own "
              f"(kelvara.scan(jobs=1): {max(cpus['kelvara.scan(jobs=1) (.streams codec_name)']):.2f} at most)")
        for name in results:
            if name.startswith("pymediainfo"):
                print(f"  to_pandas {results[name][0] / results['kelvara.to_pandas'][0]:.0f}x faster than pymediainfo")

        # Threads: the GIL is released while a path is walked.
        for threads in (1, 8):
            cold = drop_caches()
            start = time.perf_counter()
            with concurrent.futures.ThreadPoolExecutor(threads) as pool:
                list(pool.map(lambda p: kelvara.inspect(p).outcome, paths))
            took = time.perf_counter() - start
            print(f"  {threads} thread(s), {'cold' if cold else 'warm (could not drop caches)'} cache: {took:.3f} s")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
