#!/usr/bin/python3
"""A small HTTP(S) server for the download tests, on 127.0.0.1 only.

Prints "port N" once it listens (port 0 asks the system for a free one), and
stops when its standard input closes (the test that started it ended) or after
--lifetime seconds, whichever comes first.

Paths:
  /bytes/N            N bytes, byte i = (i * 7) % 251, with the ETag "pattern-N" and a
                      fixed Last-Modified; honours "Range: bytes=A-" and If-Range
  /slow/N?chunks=K&delay=MS   the same N bytes in K chunks, MS ms apart
  /drop/N?after=M     announces the N bytes, sends M of them, then drops the connection
  /stall/N?after=M&pause=MS   sends M of the N bytes, waits MS ms, then sends the rest
  /status/C           answers status C with the body "status C" (none for 304)
  /redirect/N         302 to /bytes/N
  /file/NAME          a file that changes: version v (starting at 1) is 100000 bytes,
                      byte i = ((i + v) * 7) % 251, with the ETag "NAME-v" and a
                      Last-Modified of its own; Range and If-Range as /bytes.
                      ?after=M drops after M bytes; ?validators=etag, date or none
                      chooses what the answer names; ?ifrange=ignore serves a
                      range whatever If-Range says (a server that ignores it);
                      ?modified=now dates every version with the answer's own Date
                      (a file that changes within the second it is served)
  /change/NAME        makes /file/NAME a new version
  /log                the requests so far, one "path range if-range" line each
"""
import argparse
import http.server
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

LOG = []
LOG_LOCK = threading.Lock()
VERSIONS = {}  # /file/NAME -> its version
FILE_SIZE = 100000
PATTERN_DATE = "Mon, 05 Jan 2026 10:00:00 GMT"


CYCLE = bytes((i * 7) % 251 for i in range(251))


def pattern(start, end, shift=0):
    """Bytes start..end of the served pattern (it repeats every 251 bytes)."""
    if end <= start:
        return b""
    offset = (start + shift) % 251
    return (CYCLE * ((end - start + offset) // 251 + 1))[offset:offset + end - start]


def version_date(version):
    return "Tue, %02d Jan 2026 10:00:00 GMT" % (version % 28 + 1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def date_time_string(self, timestamp=None):
        return self.fixed_date or super().date_time_string(timestamp)

    def do_GET(self):
        self.fixed_date = None
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        with LOG_LOCK:
            LOG.append("%s %s %s" % (url.path, self.headers.get("Range", "-"), self.headers.get("If-Range", "-")))
        kind = parts[0]
        try:
            number = int(parts[1]) if len(parts) > 1 and kind not in ("file", "change") else 0
        except ValueError:
            return self.plain(400, b"bad path")
        if kind in ("file", "change"):
            name = parts[1] if len(parts) > 1 else ""
            with LOG_LOCK:
                version = VERSIONS.setdefault(name, 1)
                if kind == "change":
                    version = VERSIONS[name] = version + 1
            if kind == "change":
                return self.plain(200, b"version %d" % version)
            validators = query.get("validators", ["both"])[0]
            etag = '"%s-%d"' % (name, version) if validators in ("both", "etag") else None
            date = version_date(version) if validators in ("both", "date") else None
            if date and query.get("modified", [""])[0] == "now":
                date = self.fixed_date = PATTERN_DATE
            after = int(query.get("after", ["-1"])[0])
            return self.send_bytes(FILE_SIZE, etag=etag, date=date, shift=version,
                                   ignore_if_range=query.get("ifrange", [""])[0] == "ignore", drop_after=after)
        if kind == "bytes":
            return self.send_bytes(number, etag='"pattern-%d"' % number, date=PATTERN_DATE)
        if kind == "stall":
            after = int(query.get("after", ["0"])[0])
            pause = int(query.get("pause", ["1000"])[0]) / 1000.0
            try:
                self.send_response(200)
                self.send_header("Content-Length", str(number))
                self.end_headers()
                self.wfile.write(pattern(0, min(after, number)))
                self.wfile.flush()
                time.sleep(pause)
                self.wfile.write(pattern(min(after, number), number))
                self.wfile.flush()
            except OSError:
                self.close_connection = True  # the client gave up waiting
            return
        if kind == "slow":
            chunks = int(query.get("chunks", ["4"])[0])
            delay = int(query.get("delay", ["50"])[0]) / 1000.0
            return self.send_bytes(number, chunks, delay)
        if kind == "drop":
            after = int(query.get("after", ["0"])[0])
            return self.send_bytes(number, etag='"pattern-%d"' % number, date=PATTERN_DATE, drop_after=after)
        if kind == "status":
            return self.plain(number, b"status %d" % number)
        if kind == "redirect":
            self.send_response(302)
            self.send_header("Location", "/bytes/%d" % number)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if kind == "log":
            with LOG_LOCK:
                body = "".join(line + "\n" for line in LOG).encode()
            return self.plain(200, body)
        return self.plain(404, b"not here")

    def plain(self, status, body):
        self.send_response(status)
        if status == 304:  # an answer without a body
            self.end_headers()
            return
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_bytes(self, total, chunks=1, delay=0.0, etag=None, date=None, shift=0, ignore_if_range=False,
                   drop_after=-1):
        start = 0
        asked = self.headers.get("Range")
        condition = self.headers.get("If-Range")
        # A range is served only for the version the client names (when it names one).
        same = condition is None or ignore_if_range or condition in (etag, date)
        if asked and asked.startswith("bytes=") and asked.endswith("-") and same:
            start = int(asked[6:-1])
            if start >= total:
                return self.plain(416, b"range not satisfiable")
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, total - 1, total))
        else:
            self.send_response(200)
        if etag:
            self.send_header("ETag", etag)
        if date:
            self.send_header("Last-Modified", date)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total - start))
        self.end_headers()
        body = pattern(start, total, shift)
        if drop_after >= 0:
            self.wfile.write(body[:max(0, drop_after - start)])
            self.wfile.flush()
            self.close_connection = True
            return
        step = max(1, (len(body) + chunks - 1) // chunks)
        for offset in range(0, len(body), step):
            if offset and delay:
                time.sleep(delay)
            self.wfile.write(body[offset:offset + step])
            self.wfile.flush()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], ConnectionError):
            return  # a client that gave up mid-answer: the tests do that on purpose
        super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("port %d" % server.server_address[1], flush=True)
    stop = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
    stop.wait(args.lifetime)
    server.shutdown()


if __name__ == "__main__":
    main()
