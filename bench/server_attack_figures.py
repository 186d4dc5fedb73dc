#!/usr/bin/env python3
"""Figures for the companion server under hostile or unlucky clients.

Starts the given kelvor-server on a free port with a fresh data folder, runs each scenario and
prints what it measured. Not a test: run it by hand on a quiet machine, against a Release build.

    bench/server_attack_figures.py build-rel/server/kelvor-server [--content-dir DIR]
"""
import argparse
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


def rss(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    return 0


def connect(port, source=None, timeout=30):
    s = socket.socket()
    s.settimeout(timeout)
    if source:
        s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    return s


def read_answer(s):
    """Reads one HTTP answer: (status, headers text, body length), or (0, '', 0)."""
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                return 0, "", 0
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        text = head.decode("latin-1")
        status = int(text.split()[1])
        length = None
        for line in text.split("\r\n")[1:]:
            k, _, v = line.partition(":")
            if k.strip().lower() == "content-length":
                length = int(v.strip())
        got = len(body)
        while length is None or got < length:
            chunk = s.recv(1 << 20)
            if not chunk:
                break
            got += len(chunk)
        return status, text, got
    except (OSError, ValueError):
        return 0, "", 0


def request(port, raw, source=None, timeout=30):
    start = time.monotonic()
    try:
        s = connect(port, source, timeout)
        s.sendall(raw)
        status, head, length = read_answer(s)
        s.close()
    except OSError:
        status, head, length = 0, "", 0
    return status, head, length, time.monotonic() - start


def get(port, path, extra="", source=None, timeout=30):
    return request(port, f"GET {path} HTTP/1.1\r\nHost: a\r\n{extra}Connection: close\r\n\r\n".encode(),
                   source, timeout)


def post_form(port, path, fields, source=None, timeout=30):
    body = urllib.parse.urlencode(fields).encode()
    head = (f"POST {path} HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode()
    return request(port, head + body, source, timeout)


def header_flood(port, pid, clients=4, mib=64):
    line = b"X-Filler: " + b"a" * 88 + b"\r\n"
    block = line * (65536 // len(line))
    answers = []

    def flood():
        try:
            s = connect(port, timeout=60)
            s.sendall(b"GET / HTTP/1.1\r\nHost: a\r\n")
            sent = 0
            s.setblocking(False)
            import select
            answer = b""
            while sent < mib << 20:
                r, w, _ = select.select([s], [s], [], 10)
                if r:
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    answer += chunk
                    break
                if w:
                    try:
                        sent += s.send(block)
                    except BlockingIOError:
                        pass
            if not answer:
                s.setblocking(True)
                s.sendall(b"\r\n")
                answer = s.recv(4096)
            answers.append(answer.split(b"\r\n")[0].decode("latin-1"))
        except OSError as e:
            answers.append(f"error {e.errno}")

    before = rss(pid)
    threads = [threading.Thread(target=flood) for _ in range(clients)]
    start = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.monotonic() - start
    print(f"header flood: {clients} clients x {mib} MiB of headers: answers {sorted(set(answers))}; "
          f"server RSS {before / 2**20:.0f} MiB before, peak {rss(pid, 'VmHWM') / 2**20:.0f} MiB, "
          f"{rss(pid) / 2**20:.0f} MiB after; {took:.1f} s")


def slow_clients(port, count):
    held = []
    stop = threading.Event()
    for i in range(count):
        try:
            s = connect(port)
            s.sendall(b"GET /xml/demoSongList.php HTTP/1.1\r\nHost: a\r\nX-Slow: ")
            held.append(s)
        except OSError:
            break

    def trickle():
        while not stop.wait(2.0):
            for s in list(held):
                try:
                    s.send(b"z")
                except OSError:
                    held.remove(s)

    t = threading.Thread(target=trickle)
    t.start()
    time.sleep(0.5)
    times = []
    for _ in range(3):
        status, _, _, took = get(port, "/xml/demoSongList.php", timeout=30)
        times.append((status, took))
    stop.set()
    t.join()
    for s in held:
        s.close()
    worst = max(took for _, took in times)
    print(f"slow clients: {len(held)} trickling a byte every 2 s: normal request "
          f"{[s for s, _ in times]} worst {worst:.3f} s")


def post_without_length(port):
    status, _, _, took = request(port, b"POST /php/transLogin.php HTTP/1.1\r\nHost: a\r\n\r\n", timeout=60)
    print(f"POST without a length: status {status} after {took:.3f} s")


def logins(port, attackers):
    post_form(port, "/register.php", {"name": "alice", "email": "alice@example.org",
                                       "password": "Green7Tea!", "confirm": "Green7Tea!"})
    quiet = [post_form(port, "/php/transLogin.php", {"name": "alice", "email": "", "pass": "Green7Tea!",
                                                      "type": "login"})[3] for _ in range(3)]
    stop = threading.Event()
    counter = [0]

    def attack(n):
        source = f"127.0.{1 + n // 200}.{2 + n % 200}"
        while not stop.is_set():
            counter[0] += 1
            post_form(port, "/php/transLogin.php", {"name": f"x{counter[0]}", "email": "",
                                                     "pass": "guess", "type": "login"}, source, 60)

    threads = [threading.Thread(target=attack, args=(i,)) for i in range(attackers)]
    for t in threads:
        t.start()
    time.sleep(1.0)
    busy, statics = [], []
    for _ in range(3):
        status, _, _, took = post_form(port, "/php/transLogin.php", {"name": "alice", "email": "",
                                                                     "pass": "Green7Tea!", "type": "login"},
                                       timeout=60)
        busy.append((status, took))
        status, _, _, took = get(port, "/xml/allLoopMixers.php", timeout=60)
        statics.append((status, took))
    stop.set()
    for t in threads:
        t.join()
    print(f"login alone {min(quiet):.3f} s; with {attackers} wrong-password clients: login "
          f"{[s for s, _ in busy]} {min(t for _, t in busy):.3f}-{max(t for _, t in busy):.3f} s, "
          f"catalog {[s for s, _ in statics]} worst {max(t for _, t in statics):.3f} s")


def ranges(port):
    size = os.path.getsize(os.path.join(args.content_dir, "loops/neon-steps/lead.mp3"))
    many = "bytes=" + ",".join([f"0-{size - 1}"] * 780)
    status, _, length, took = get(port, "/loops/neon-steps/lead.mp3", f"Range: {many}\r\n", timeout=120)
    print(f"780 whole-file ranges of a {size}-byte file: status {status}, {length} bytes sent "
          f"in {took:.2f} s")
    status, head, _, _ = get(port, "/loops/neon-steps/lead.mp3", "Range: bytes=2000000-\r\n")
    cl = [l for l in head.split("\r\n") if l.lower().startswith("content-length")]
    print(f"bytes=2000000- on a small file: status {status}, {cl}")


def uploads(port, mib):
    body = open(os.path.join(args.content_dir, "loops/neon-steps/lead.mp3"), "rb").read()
    stored = 0
    start = time.monotonic()
    last = 0
    while stored < mib << 20:
        head = (f"POST /php/uploadSong.php?filename=x.mp3&artist=A&songName=S HTTP/1.1\r\nHost: a\r\n"
                f"Content-Type: application/octet-stream\r\nContent-Length: {len(body)}\r\n"
                f"Connection: close\r\n\r\n").encode()
        last = request(port, head + body)[0]
        if last != 200:
            break
        stored += len(body)
    print(f"uploads from one address: {stored / 2**20:.1f} MiB stored in "
          f"{time.monotonic() - start:.1f} s, then status {last}")


parser = argparse.ArgumentParser()
parser.add_argument("server")
parser.add_argument("--content-dir", default=None)
args = parser.parse_args()
if args.content_dir is None:
    args.content_dir = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(args.server))), "content")

with tempfile.TemporaryDirectory() as data:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    proc = subprocess.Popen([args.server, "--listen", f"127.0.0.1:{port}", "--data-dir", data,
                             "--content-dir", args.content_dir], stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if get(port, "/", timeout=1)[0] == 200:
                break
            time.sleep(0.1)
        ranges(port)
        post_without_length(port)
        slow_clients(port, 16)
        slow_clients(port, 200)
        logins(port, 16)
        logins(port, 32)
        uploads(port, 300)
        header_flood(port, proc.pid)
    finally:
        proc.terminate()
        proc.wait()
