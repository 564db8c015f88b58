#!/usr/bin/env python3
"""Keelsight's cost at rest, under traffic and at start, each measured side by side with a yardstick
built with the same flags (bench/desktop):

  no port open         Keelsight with one connection and no port, against a bare Qt window
                       (QMainWindow, QMdiArea, menu bar): CPU and wake-ups a second; beside them the
                       bare window with an empty 100 ms timer (Keelsight's main frame tick), the
                       floor of any window that keeps such a tick
  ordinary traffic     Keelsight on the gateway simulator's port, against the communications library
                       alone draining its queues in its callback: CPU; beside them the bare window
                       with the empty tick and --floor-posts events a second posted from another
                       thread, doing nothing with them: with the library alone, the floor of any
                       window that wakes for each message as it comes
  ten times a full bus the same during the simulator's "burst 10x": CPU
  quiet port           the communications library alone on the simulator's port once the
                       simulator is silent ("silence 600"): wake-ups a second of its I/O thread,
                       which has nothing to do
  start                exec to the main window mapped, against the bare Qt window: Keelsight's
                       everyday start, with the settings folder an earlier run left (the serial-port
                       map, no session); its first start, in an empty settings folder, is printed too

CPU is the run time of every thread over the window, as a share of one core: the time that
/proc/<pid>/stat gives as user and system time in 10 ms ticks, read in nanoseconds from each
thread's /proc/<pid>/task/<tid>/schedstat, so that a program at rest (a few tens of milliseconds in
20 s) is not rounded to whole ticks; each run also prints the /proc/<pid>/stat figure. Wake-ups are
the voluntary context switches of every thread (/proc/<pid>/task/*/status), each thread counted
against itself. Programs run
interleaved (each round starts one program further along) under a private Xvfb display, with a
fresh settings folder each run. Prints each round, then the medians, their ratios to the baseline
and to the floors, and whether each goal (at the head of the code) is met.

Needs: python3, Xvfb (apt-get install xvfb), xev and xwininfo (apt-get install x11-utils), and a
build with the benchmarks, e.g.
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build build/release
  bench/desktop/measure.py --build build/release
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
SIM_PORT = 200

# The goals: at rest and under ordinary traffic as ratios to the floors measured in the same run,
# which no program that keeps the tick, or wakes for each message, can go under; ten times a full
# bus against the library alone; the start against the bare window.
REST_GOAL = 1.6
REST_WAKE_GOAL = 12
TRAFFIC_GOAL = 2
BURST_GOAL = 2.5
START_GOAL = 1.4


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def run_times(pid):
    """Each thread's run time in nanoseconds, by thread id."""
    times = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                times[task] = int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended while the tasks were read
    return times


def voluntary_switches(pid):
    """Each thread's voluntary context switches, by thread id."""
    switches = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        switches[task] = int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended while the tasks were read
    return switches


def without_main_thread(pid, by_thread):
    """The figures of every thread but the process's first."""
    return {task: value for task, value in by_thread.items() if task != str(pid)}


def since(before, after):
    """What each thread alive at the end added since the start, summed: a thread is counted against
    itself, so one that ends in the window takes nothing away, and one that starts counts whole."""
    return sum(value - before.get(task, 0) for task, value in after.items())


def sample(pid, seconds):
    """CPU in percent of one core (run times), wake-ups a second and CPU from /proc/<pid>/stat over
    `seconds`. A thread that ends in the window had no run time or wake-up in it counted; one that
    starts has all of its own."""
    r0, c0, w0, t0 = run_times(pid), cpu_seconds(pid), voluntary_switches(pid), time.monotonic()
    time.sleep(seconds)
    r1, c1, w1, t1 = run_times(pid), cpu_seconds(pid), voluntary_switches(pid), time.monotonic()
    ran = since(r0, r1) / 1e9
    return 100.0 * ran / (t1 - t0), since(w0, w1) / (t1 - t0), 100.0 * (c1 - c0) / (t1 - t0)


class Workplace:
    """A private display and a fresh home, settings and ports folder for each program run."""

    def __init__(self, build, display):
        self.build = os.path.abspath(build)
        self.root = tempfile.mkdtemp(prefix="keelsight-measure-")
        self.ports = os.path.join(self.root, "ports")
        os.makedirs(self.ports)
        self.display = display
        self.xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while subprocess.call(["xwininfo", "-root", "-display", display],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) != 0:
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                raise SystemExit(f"Xvfb did not start on {display}")
            time.sleep(0.05)
        self.runs = 0

    def program(self, name):
        paths = {
            "keelsight": "ui/keelsight",
            "bare": "bench/desktop/keelsight-bench-bare-window",
            "library": "bench/desktop/keelsight-bench-library-alone",
            "session": "bench/desktop/keelsight-bench-session",
            "simulator": "tools/keelsight-gateway-sim",
        }
        path = os.path.join(self.build, paths[name])
        if not os.access(path, os.X_OK):
            raise SystemExit(f"{path} is missing: build the benchmarks first")
        return path

    def fresh_environment(self, home_from=None):
        """A new home with its settings folder, empty or a copy of the home `home_from`."""
        self.runs += 1
        home = os.path.join(self.root, f"home{self.runs}")
        config = os.path.join(home, ".config")
        if home_from is None:
            os.makedirs(config)
        else:
            shutil.copytree(home_from, home, symlinks=True)
        self.last_home = home
        env = dict(os.environ)
        env.update(HOME=home, XDG_CONFIG_HOME=config, KEELSIGHT_PORTS_DIR=self.ports,
                   DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        for name in ("XDG_RUNTIME_DIR", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        return env, config

    def start(self, what, port=None, bare_args=(), home_from=None):
        """Starts one program in a fresh home (a copy of `home_from` when given): Keelsight (with a
        session on `port` when given), the bare window (with `bare_args`), or the library alone on
        `port`."""
        return self.launch(*self.prepare(what, port, bare_args, home_from))

    def launch(self, args, env):
        return subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    def prepare(self, what, port=None, bare_args=(), home_from=None):
        """The command line and environment of `start`, with the home made."""
        env, config = self.fresh_environment(home_from)
        if what == "keelsight":
            if port is not None:
                settings = os.path.join(config, "Zelvane", "keelsight.conf")
                os.makedirs(os.path.dirname(settings))
                subprocess.check_call([self.program("session"), settings, str(port)], env=env)
            args = [self.program("keelsight")]
        elif what == "bare":
            args = [self.program("bare"), *bare_args]
        else:
            args = [self.program("library"), str(port)]
        return args, env

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait()
        shutil.rmtree(self.root, ignore_errors=True)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Simulator:
    """The gateway simulator on COM200, controlled through its standard input."""

    def __init__(self, place):
        env, _ = place.fresh_environment()
        self.log_path = os.path.join(place.root, "simulator.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([place.program("simulator"), "--port", str(SIM_PORT), "--ports-dir",
                                         place.ports], env=env, stdin=subprocess.PIPE, stdout=self.log,
                                        stderr=subprocess.STDOUT, text=True)
        deadline = time.monotonic() + 10
        while not os.path.exists(os.path.join(place.ports, f"COM{SIM_PORT}")):
            if time.monotonic() > deadline:
                raise SystemExit("the gateway simulator did not make its port")
            time.sleep(0.05)

    def command(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def frames_sent(self):
        """Frames sent so far, from a status line."""
        self.command("status")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            time.sleep(0.05)
            with open(self.log_path) as f:
                found = re.findall(r"sent (\d+) frames", f.read())
            if len(found) > getattr(self, "_statuses", 0):
                self._statuses = len(found)
                return int(found[-1])
        return 0

    def close(self):
        self.process.stdin.close()
        stop(self.process)
        self.log.close()


class MapWatch:
    """Notes when a top-level window is mapped on the display (xev on the root window)."""

    def __init__(self, display):
        self.process = subprocess.Popen(["stdbuf", "-oL", "xev", "-display", display, "-root", "-event",
                                         "substructure"], stdout=subprocess.PIPE, text=True)
        self.maps = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        time.sleep(0.5)

    def _read(self):
        for line in self.process.stdout:
            if line.startswith("MapNotify"):
                with self.lock:
                    self.maps.append(time.monotonic())

    def first_map_after(self, start, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                later = [t for t in self.maps if t >= start]
            if later:
                return later[0]
            time.sleep(0.002)
        raise SystemExit("no window was mapped")

    def close(self):
        self.process.terminate()
        self.process.wait()


def rotations(rounds, names):
    """Each round starts one place further along, so that no program always runs first."""
    for r in range(rounds):
        k = r % len(names)
        yield names[k:] + names[:k]


def measure_rest(place, args):
    results = {"keelsight": [], "bare": [], "tick": []}
    for order in rotations(args.rounds, ["keelsight", "bare", "tick"]):
        row = {}
        for what in order:
            process = place.start("bare" if what == "tick" else what,
                                  bare_args=("--tick",) if what == "tick" else ())
            time.sleep(args.settle)
            row[what] = sample(process.pid, args.rest_seconds)
            stop(process)
            results[what].append(row[what])
        print(f"  no port open: Keelsight {row['keelsight'][0]:.3f} % / {row['keelsight'][1]:.1f} wake-ups/s "
              f"(stat {row['keelsight'][2]:.2f} %), bare window {row['bare'][0]:.3f} % / {row['bare'][1]:.1f} "
              f"wake-ups/s (stat {row['bare'][2]:.2f} %), bare window with the tick {row['tick'][0]:.3f} % / "
              f"{row['tick'][1]:.1f} wake-ups/s (stat {row['tick'][2]:.2f} %)", flush=True)
    return results


def measure_traffic(place, args, simulator, burst):
    names = ["keelsight", "library"] if burst else ["keelsight", "library", "floor"]
    results = {name: [] for name in names}
    seconds = args.burst_seconds if burst else args.traffic_seconds
    for order in rotations(args.rounds, names):
        row = {}
        for what in order:
            if what == "floor":
                process = place.start("bare", bare_args=("--tick", "--posts", str(args.floor_posts)))
            else:
                process = place.start(what, port=SIM_PORT)
            time.sleep(args.settle + 2)
            if burst:
                simulator.command(f"burst 10x {int(seconds) + 2}")
                time.sleep(1)
            sent0, t0 = simulator.frames_sent(), time.monotonic()
            row[what] = sample(process.pid, seconds)
            rate = (simulator.frames_sent() - sent0) / (time.monotonic() - t0)
            row[what] = (row[what][0], row[what][1], rate, row[what][2])
            if process.poll() is not None:
                raise SystemExit(f"{what} ended during the measurement")
            stop(process)
            if burst:
                time.sleep(2)
            results[what].append(row[what])
        label = "10x burst" if burst else "traffic"
        floor = "" if burst else (f", bare window with the tick and {args.floor_posts} posts/s "
                                  f"{row['floor'][0]:.2f} % (stat {row['floor'][3]:.2f} %)")
        print(f"  {label}: Keelsight {row['keelsight'][0]:.2f} % (stat {row['keelsight'][3]:.2f} %, "
              f"{row['keelsight'][2]:.0f} frames/s), library alone {row['library'][0]:.2f} % "
              f"(stat {row['library'][3]:.2f} %, {row['library'][2]:.0f} frames/s){floor}", flush=True)
    return results


def measure_quiet(place, args, simulator):
    """The library alone on the simulator's port, traffic first and then the simulator silent: the
    wake-ups a second of its threads but the main one, which waits for the end signal and nothing
    else, so of the port's I/O thread."""
    results = []
    for _ in range(args.rounds):
        process = place.start("library", port=SIM_PORT)
        time.sleep(args.settle + 2)
        if process.poll() is not None:
            raise SystemExit("the library alone did not open the simulator's port")
        simulator.command("silence 600")
        time.sleep(1)  # what the simulator sent before is read
        w0, t0 = without_main_thread(process.pid, voluntary_switches(process.pid)), time.monotonic()
        time.sleep(args.rest_seconds)
        w1, t1 = without_main_thread(process.pid, voluntary_switches(process.pid)), time.monotonic()
        simulator.command("silence 0")
        stop(process)
        results.append(since(w0, w1) / (t1 - t0))
        print(f"  quiet port: the library's I/O thread {results[-1]:.2f} wake-ups/s", flush=True)
    return results


def measure_start(place, args):
    """Keelsight's everyday start, in a copy of the home an earlier run left (its settings folder
    with the serial-port map, no session: the program is ended before it saves one), and its first
    start, in an empty home, where it also writes the port map; beside them the bare window."""
    results = {"keelsight": [], "first": [], "bare": []}
    watch = MapWatch(place.display)
    try:
        process = place.start("keelsight")
        watch.first_map_after(0)
        time.sleep(0.5)
        stop(process)
        earlier = place.last_home
        for order in rotations(args.starts, ["keelsight", "first", "bare"]):
            row = {}
            for what in order:
                # The home is made before the clock starts.
                if what == "bare":
                    prepared = place.prepare("bare")
                else:
                    prepared = place.prepare("keelsight", home_from=earlier if what == "keelsight" else None)
                start = time.monotonic()
                process = place.launch(*prepared)
                mapped = watch.first_map_after(start)
                row[what] = 1000.0 * (mapped - start)
                time.sleep(0.5)
                stop(process)
                time.sleep(0.3)
                results[what].append(row[what])
            print(f"  start: Keelsight {row['keelsight']:.0f} ms (first start {row['first']:.0f} ms), "
                  f"bare window {row['bare']:.0f} ms", flush=True)
    finally:
        watch.close()
    return results


def median(values, index=None):
    return statistics.median(v if index is None else v[index] for v in values)


def ratio(value, base, places=1):
    return f"{value / base:.{places}f}x" if base > 0 else "-"


def met(ok):
    return "yes" if ok else "no"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/release", help="the build folder (default build/release)")
    parser.add_argument("--rounds", type=int, default=3, help="rounds per CPU measure, each program once a round (default 3)")
    parser.add_argument("--starts", type=int, default=15, help="rounds of starts, each program once a round (default 15)")
    parser.add_argument("--rest-seconds", type=float, default=20, help="sample at rest (default 20)")
    parser.add_argument("--traffic-seconds", type=float, default=20, help="sample under traffic (default 20)")
    parser.add_argument("--burst-seconds", type=float, default=10, help="sample in the burst (default 10)")
    parser.add_argument("--floor-posts", type=int, default=80,
                        help="events a second the bare window is woken with under ordinary traffic (default 80, "
                             "about the simulator's ordinary rate)")
    parser.add_argument("--settle", type=float, default=3, help="seconds after start before sampling (default 3)")
    parser.add_argument("--display", default=":97", help="the Xvfb display to use (default :97)")
    parser.add_argument("--only", default="rest,traffic,burst,quiet,start",
                        help="which measures, comma-separated (default all)")
    args = parser.parse_args()
    for tool in ("Xvfb", "xev", "xwininfo", "stdbuf"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is missing: apt-get install xvfb x11-utils coreutils")
    only = set(args.only.split(","))

    place = Workplace(args.build, args.display)
    simulator = None
    summary = []
    notes = []  # the lines printed beside the table
    try:
        if "rest" in only:
            r = measure_rest(place, args)
            k, w, b = median(r["keelsight"], 0), median(r["keelsight"], 1), median(r["bare"], 0)
            f = median(r["tick"], 0)
            summary.append(("no port open: CPU / wake-ups a second", f"{k:.3f} % / {w:.1f}",
                            f"{b:.3f} % / {median(r['bare'], 1):.1f}", "",
                            f"{f:.3f} % / {median(r['tick'], 1):.1f}", ratio(k, f),
                            f"<= {REST_GOAL}x / <= {REST_WAKE_GOAL}",
                            met(k <= REST_GOAL * f and w <= REST_WAKE_GOAL)))
        if only & {"traffic", "burst", "quiet"}:
            simulator = Simulator(place)
        for burst in (False, True):
            if ("burst" if burst else "traffic") not in only:
                continue
            r = measure_traffic(place, args, simulator, burst)
            k, b = median(r["keelsight"], 0), median(r["library"], 0)
            rate = median(r["keelsight"] + r["library"], 2)
            if burst:
                summary.append((f"ten times a full bus (~{rate:,.0f} frames/s)", f"{k:.2f} %", f"{b:.2f} %",
                                ratio(k, b), "", "", f"<= {BURST_GOAL}x", met(k <= BURST_GOAL * b)))
            else:
                f = b + median(r["floor"], 0)
                summary.append((f"ordinary simulator traffic (~{rate:.0f} frames/s)", f"{k:.2f} %", f"{b:.2f} %",
                                ratio(k, b), f"{f:.2f} %", ratio(k, f), f"<= {TRAFFIC_GOAL}x",
                                met(k <= TRAFFIC_GOAL * f)))
        if "quiet" in only:
            w = median(measure_quiet(place, args, simulator))
            notes.append(f"quiet port: the communications library alone on the silent simulator's port wakes its "
                         f"I/O thread {w:.2f} times a second (goal 0: {met(w == 0)})")
        if "start" in only:
            r = measure_start(place, args)
            k, b = median(r["keelsight"]), median(r["bare"])
            summary.append(("start to main window mapped (median)", f"{k:.0f} ms", f"{b:.0f} ms",
                            ratio(k, b, 2), "", "", f"<= {START_GOAL}x", met(k <= START_GOAL * b)))
            first = median(r["first"])
            notes.append(f"start: Keelsight's first start, in an empty settings folder, takes {first:.0f} ms "
                         f"({ratio(first, b, 2)} the bare window)")
    finally:
        if simulator is not None:
            simulator.close()
        place.close()

    print()
    print("| measure | Keelsight | baseline | ratio | floor | to the floor | goal | met |")
    print("|---|---|---|---|---|---|---|---|")
    for row in summary:
        print("| " + " | ".join(row) + " |")
    print()
    print("Floors, measured in the same run and doing nothing at each wake: at rest, the bare window with an")
    print("empty 100 ms timer; under ordinary traffic, the library alone plus the bare window with that timer")
    print(f"and {args.floor_posts} events a second posted from another thread.")
    for line in notes:
        print(f"  {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
