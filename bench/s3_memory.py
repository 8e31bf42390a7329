#!/usr/bin/env python3
"""Peak memory of kelvara-report -r over a very long S3 listing, without storing the objects: a
fake store on 127.0.0.1 lists KEYS keys in pages of 1,000 and answers every object with the same
small AVI file. Prints the key count, the seconds and kelvara-report's peak resident size.

Usage: s3_memory.py KELVARA_REPORT SAMPLE_AVI KEYS [JOBS]"""
import http.server
import resource
import subprocess
import sys
import threading
import time
import urllib.parse

report, sample, keys = sys.argv[1], open(sys.argv[2], "rb").read(), int(sys.argv[3])
jobs = sys.argv[4] if len(sys.argv) > 4 else "32"


class Store(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        if "list-type" in query:
            start = int(query.get("continuation-token", ["0"])[0])
            end = min(start + 1000, keys)
            body = ["<?xml version=\"1.0\"?><ListBucketResult><IsTruncated>%s</IsTruncated>" % ("true" if end < keys else "false")]
            if end < keys:
                body.append("<NextContinuationToken>%d</NextContinuationToken>" % end)
            body += ["<Contents><Key>clips/%09d.avi</Key><Size>%d</Size></Contents>" % (i, len(sample)) for i in range(start, end)]
            body.append("</ListBucketResult>")
            data = "".join(body).encode()
            self.send_response(200)
        else:
            data = sample
            self.send_response(206)
            self.send_header("Content-Range", "bytes 0-%d/%d" % (len(sample) - 1, len(sample)))
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256


server = Server(("127.0.0.1", 0), Store)
threading.Thread(target=server.serve_forever, daemon=True).start()
environment = {"AWS_ENDPOINT_URL": "http://127.0.0.1:%d" % server.server_address[1], "HOME": "/nonexistent",
               "PATH": "/usr/bin:/bin"}
started = time.time()
run = subprocess.run([report, "--json-lines", "-j", jobs, "-r", "s3://media/clips/"], env=environment,
                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
lines = run.stdout.count(b"\n")
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print("%d keys, %d reports, status %d, %.1f s, peak resident %.1f MB" % (keys, lines, run.returncode,
                                                                        time.time() - started, peak / 1024))
