#!/usr/bin/python3
"""A small HTTP(S) server for the download tests, on 127.0.0.1 only.

Prints "port N" once it listens (port 0 asks the system for a free one), and
stops when its standard input closes (the test that started it ended) or after
--lifetime seconds, whichever comes first.

Paths:
  /bytes/N            N bytes, byte i = (i * 7) % 251; honours "Range: bytes=A-"
  /slow/N?chunks=K&delay=MS   the same N bytes in K chunks, MS ms apart
  /drop/N?after=M     announces N bytes, sends M of them, then drops the connection
  /status/C           answers status C with the body "status C"
  /redirect/N         302 to /bytes/N
  /log                the requests so far, one "path range" line each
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


CYCLE = bytes((i * 7) % 251 for i in range(251))


def pattern(start, end):
    """Bytes start..end of the served pattern (it repeats every 251 bytes)."""
    if end <= start:
        return b""
    offset = start % 251
    return (CYCLE * ((end - start + offset) // 251 + 1))[offset:offset + end - start]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        with LOG_LOCK:
            LOG.append("%s %s" % (url.path, self.headers.get("Range", "-")))
        try:
            kind, number = parts[0], int(parts[1]) if len(parts) > 1 else 0
        except ValueError:
            return self.plain(400, b"bad path")
        if kind == "bytes":
            return self.send_bytes(number)
        if kind == "slow":
            chunks = int(query.get("chunks", ["4"])[0])
            delay = int(query.get("delay", ["50"])[0]) / 1000.0
            return self.send_bytes(number, chunks, delay)
        if kind == "drop":
            after = int(query.get("after", ["0"])[0])
            self.send_response(200)
            self.send_header("Content-Length", str(number))
            self.end_headers()
            self.wfile.write(pattern(0, min(after, number)))
            self.wfile.flush()
            self.close_connection = True
            return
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
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def send_bytes(self, total, chunks=1, delay=0.0):
        start = 0
        asked = self.headers.get("Range")
        if asked and asked.startswith("bytes=") and asked.endswith("-"):
            start = int(asked[6:-1])
            if start >= total:
                return self.plain(416, b"range not satisfiable")
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, total - 1, total))
        else:
            self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(total - start))
        self.end_headers()
        body = pattern(start, total)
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
