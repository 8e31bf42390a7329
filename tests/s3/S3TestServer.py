#!/usr/bin/env python3
"""A local S3 store for the tests: s3rver behind a small front that checks each request's
SigV4 signature with botocore (s3rver itself is told to accept any), may wait before every
answer, and logs every request. Binds only 127.0.0.1.

Usage: S3TestServer.py S3RVER DATA_DIR BUCKET UPLOAD_DIR --key ID:SECRET [--deny ID:SECRET] [--delay-ms N]
A --deny key signs correctly and is refused with AccessDenied. The log (DATA_DIR/requests.log)
has a line per request: METHOD PATH STATUS RANGE signed|unsigned.
Uploads every file under UPLOAD_DIR as BUCKET/<relative path>, then prints
"ready FRONT_PORT S3RVER_PORT" and serves until standard input closes.
"""
import argparse
import http.client
import http.server
import os
import socket
import subprocess
import sys
import threading
import time
import urllib.parse
from concurrent.futures import ThreadPoolExecutor

from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(port, process):
    deadline = time.time() + 20
    while time.time() < deadline:
        if process.poll() is not None:
            sys.exit("s3rver ended early")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    sys.exit("s3rver did not start")


def error_body(code, message):
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%s</Code><Message>%s</Message></Error>"
            % (code, message)).encode()


def signature_problem(handler, keys, denied):
    """None where the request is unsigned or its signature is right; else S3's error code."""
    authorization = handler.headers.get("Authorization")
    if authorization is None:
        return None
    try:
        scheme, fields = authorization.split(" ", 1)
        parts = dict(part.strip().split("=", 1) for part in fields.split(","))
        key_id, date, region, service, _ = parts["Credential"].split("/")
        signed = parts["SignedHeaders"].split(";")
    except ValueError:
        return "AuthorizationHeaderMalformed"
    if scheme != "AWS4-HMAC-SHA256" or "x-amz-content-sha256" not in signed:
        return "AuthorizationHeaderMalformed"
    if key_id not in keys:
        return "InvalidAccessKeyId"
    token = handler.headers.get("x-amz-security-token")
    request = AWSRequest(method=handler.command, url="http://%s%s" % (handler.headers["Host"], handler.path),
                         headers={name: handler.headers[name] for name in signed if handler.headers[name] is not None})
    amz_date = handler.headers.get("x-amz-date", "")
    request.context["timestamp"] = amz_date
    signer = S3SigV4Auth(Credentials(key_id, keys[key_id], token), service, region)
    canonical = signer.canonical_request(request)
    expected = signer.signature(signer.string_to_sign(request, canonical), request)
    if expected != parts["Signature"]:
        return "SignatureDoesNotMatch"
    return "AccessDenied" if key_id in denied else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("s3rver")
    parser.add_argument("data")
    parser.add_argument("bucket")
    parser.add_argument("upload")
    parser.add_argument("--key", action="append", default=[])
    parser.add_argument("--deny", action="append", default=[])
    parser.add_argument("--delay-ms", type=int, default=0)
    args = parser.parse_args()
    keys = dict(pair.split(":", 1) for pair in args.key + args.deny)
    denied = {pair.split(":", 1)[0] for pair in args.deny}

    backend_port = free_port()
    log = open(os.path.join(args.data, "s3rver.log"), "w")
    # s3rver makes its continuation tokens with DES, which OpenSSL 3 keeps in its legacy provider.
    backend = subprocess.Popen(["node", "--openssl-legacy-provider", args.s3rver, "-d", os.path.join(args.data, "store"), "-a", "127.0.0.1",
                                "-p", str(backend_port), "--silent", "--allow-mismatched-signatures",
                                "--configure-bucket", args.bucket], stdout=log, stderr=log)
    try:
        wait_for(backend_port, backend)
        upload(backend_port, args.bucket, args.upload)
        front = make_front(backend_port, keys, denied, args.delay_ms / 1000.0, os.path.join(args.data, "requests.log"))
        threading.Thread(target=front.serve_forever, daemon=True).start()
        print("ready %d %d" % (front.server_address[1], backend_port), flush=True)
        sys.stdin.read()
        front.shutdown()
    finally:
        backend.terminate()
        backend.wait()


def upload(port, bucket, folder):
    files = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            files.append((os.path.relpath(path, folder), path))
    local = threading.local()

    def put(item):
        key, path = item
        if not hasattr(local, "connection"):
            local.connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        with open(path, "rb") as data:
            body = data.read()
        local.connection.request("PUT", "/%s/%s" % (bucket, urllib.parse.quote(key)), body=body)
        answer = local.connection.getresponse()
        answer.read()
        if answer.status != 200:
            raise RuntimeError("PUT %s: %d" % (key, answer.status))

    with ThreadPoolExecutor(8) as pool:
        list(pool.map(put, files))


def make_front(backend_port, keys, denied, delay, log_path):
    log = open(log_path, "a", buffering=1)
    log_lock = threading.Lock()
    local = threading.local()

    class Front(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def setup(self):
            super().setup()
            # Headers and body go out in separate writes; Nagle's wait would add 40 ms to each.
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

        def answer(self, status, headers, body):
            self.send_response(status)
            for name, value in headers:
                if name.lower() not in ("connection", "transfer-encoding", "date", "server"):
                    self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

        def do_GET(self):
            if delay:
                time.sleep(delay)
            problem = signature_problem(self, keys, denied)
            status = 403
            if problem is not None:
                self.answer(403, [("Content-Type", "application/xml")], error_body(problem, "refused by the test's check"))
            else:
                if not hasattr(local, "connection"):
                    local.connection = http.client.HTTPConnection("127.0.0.1", backend_port, timeout=30)
                headers = {name: value for name, value in self.headers.items()}
                local.connection.request("GET", self.path, headers=headers)
                reply = local.connection.getresponse()
                body = reply.read()
                status = reply.status
                self.answer(status, reply.getheaders(), body)
            with log_lock:
                log.write("%s %s %d %s %s\n" % (self.command, self.path, status, self.headers.get("Range", "-"),
                                                 "signed" if "Authorization" in self.headers else "unsigned"))

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True
        request_queue_size = 256  # every worker of a -j 64 run connects at once

    return Server(("127.0.0.1", 0), Front)


if __name__ == "__main__":
    main()
