#!/usr/bin/env python3
"""A bot that races the player's racer down a course over `--control stdio`.

It starts the game with `--event ITEM --control stdio --fixed-clock MS`, reads
each flip's trace line, and steers toward the point of the course's racer path
(the computer racer's recorded line) a little ahead of the player; it tucks
while the turn it needs is small. With --push it also pole-pushes whenever the
skier is slower than the poles can push; a sled (--racer 2) rides at full
throttle. With --hold-back S it stands still
for S seconds of race time once it has passed --hold-after-ring rings (turned
up the slope until it stops), so that the computer racer can win. It prints
one summary line at the end (rings, slalom gates passed and missed, flights),
with the computer racer's finishing time when its racer crossed the
finish-time line, and one line with the take-off and landing point of every
flight, and exits 0 when the race ended on the placing screen.

    tools/race_bot.py --game build/kelvara --data build/data [--event 1]
        [--racer KIND] [--fixed-clock 38] [--push] [--hold-back S [--hold-after-ring K]]
        [--trace FILE] [--screenshot N:FILE.png ...]
        [--window] [--log-every N] [--game-arg=--software-3d ...]
"""
import argparse
import json
import math
import os
import subprocess
import sys

# Event item -> (Game_Mode, path file of computer racer 1).
EVENTS = {
    1: (1, "stunt_1/vue/t9_01.vue"),
    2: (6, "tunnel_1/vue/tn1_o1.vue"),
    3: (3, "speed_1/vue/sp1_o1.vue"),
    4: (5, "slalom_1/vue/sl1_o1.vue"),
    5: (4, "stunt_2/vue/st2_o1.vue"),
}
# Game_Mode -> whether (x, y, z) is past the event's finish-time line.
FINISH_LINES = {
    1: lambda x, y, z: z < -10343,
    3: lambda x, y, z: x < -14767,
    4: lambda x, y, z: z < 4446,
    5: lambda x, y, z: x > 18735 and z > 4000,
    6: lambda x, y, z: x < -48314,
}
HEADING_UNITS = 4096.0
MODE_PLACING, MODE_GAME_OVER = 104, 100
PUSH_BELOW = 10.0   # the poles only push a skier slower than this
PUSH_STEPS = 6.5    # motion steps one push takes (1.5 at 0.25 a step), and a little


def read_path(name):
    """Points (x, z) of a racer path file: tokens 2 and 3 of every point line."""
    points = []
    with open(name) as f:
        f.readline()
        for line in f:
            tokens = line.split()
            if len(tokens) >= 4:
                points.append((float(tokens[1]), float(tokens[2])))
    if not points:
        raise SystemExit(f"race_bot: {name} holds no path points")
    return points


def heading_to(dx, dz):
    """The game's heading (0 = +x, 1024 = +z) of the direction (dx, dz)."""
    return (math.atan2(dz, dx) * HEADING_UNITS / (2 * math.pi)) % HEADING_UNITS


def turn_between(current, wanted):
    """Signed heading units from current to wanted, the short way (+ = left)."""
    return (wanted - current + 2048) % 4096 - 2048


class Driver:
    def __init__(self, points, look_ahead, tuck_below, push, kind=0):
        self.points = points
        self.index = 0
        self.look_ahead = look_ahead
        self.tuck_below = tuck_below
        self.push = push
        self.kind = kind
        self.steps_since_push = PUSH_STEPS

    def keys(self, x, z, heading, speed, frame_step, uphill=False):
        """The keys to hold for this frame: a set of key names. With uphill
        the skier turns back up the course and lets the slope stop it."""
        # Follow the path: the nearest point a little beyond the last one.
        best, best_d = self.index, float("inf")
        for i in range(self.index, min(self.index + 60, len(self.points))):
            px, pz = self.points[i]
            d = (px - x) ** 2 + (pz - z) ** 2
            if d < best_d:
                best, best_d = i, d
        self.index = best
        if uphill:
            px, pz = self.points[max(0, self.index - 40)]
        else:
            target = self.index
            while target + 1 < len(self.points):
                px, pz = self.points[target]
                if math.hypot(px - x, pz - z) >= self.look_ahead:
                    break
                target += 1
            px, pz = self.points[target]
        turn = turn_between(heading, heading_to(px - x, pz - z))
        held = set()
        if turn > 12:
            held.add("LEFT")
        elif turn < -12:
            held.add("RIGHT")
        if uphill:
            return held, turn
        if self.kind == 2:
            # The sled runs on its throttle: full throttle all the way.
            held.add("UP")
            return held, turn
        self.steps_since_push += frame_step
        if (self.push and speed < PUSH_BELOW and abs(turn) < self.tuck_below
                and self.steps_since_push >= PUSH_STEPS):
            # One frame up out of the tuck with the poles planted starts a push,
            # which runs its full length while the skier tucks again.
            held.add("SPACE")
            self.steps_since_push = 0.0
        elif abs(turn) < self.tuck_below:
            held.add("CONTROL")
        return held, turn


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--event", type=int, default=1, choices=sorted(EVENTS))
    parser.add_argument("--racer", type=int, default=0, choices=[0, 1, 2],
                        help="racer kind: 0 skier, 1 snowboarder, 2 sled (held at full throttle)")
    parser.add_argument("--fixed-clock", type=int, default=38)
    parser.add_argument("--look-ahead", type=float, default=70.0)
    parser.add_argument("--tuck-below", type=float, default=60.0)
    parser.add_argument("--max-frames", type=int, default=40000)
    parser.add_argument("--push", action="store_true", help="pole-push whenever the skier is slow enough")
    parser.add_argument("--hold-back", type=float, default=0.0, metavar="SECONDS",
                        help="stand still this long (race time) after --hold-after-ring rings")
    parser.add_argument("--hold-after-ring", type=int, default=3, metavar="K",
                        help="rings to pass before the hold (0: from the start)")
    parser.add_argument("--hold-after-gate", type=int, default=0, metavar="G",
                        help="on the slalom: slalom gates to pass as well before the hold")
    parser.add_argument("--trace")
    parser.add_argument("--screenshot", action="append", default=[])
    parser.add_argument("--window", action="store_true", help="a real window instead of --headless")
    parser.add_argument("--log-every", type=int, default=0)
    parser.add_argument("--game-arg", action="append", default=[], help="one more option for the game")
    args = parser.parse_args()

    mode, path_file = EVENTS[args.event]
    driver = Driver(read_path(os.path.join(args.data, path_file)), args.look_ahead, args.tuck_below, args.push,
                    args.racer)
    finish_line = FINISH_LINES[mode]
    command = [args.game, "--window" if args.window else "--headless", "--no-sound", "--data", args.data,
               "--event", str(args.event), "--racer", str(args.racer), "--control", "stdio",
               "--fixed-clock", str(args.fixed_clock)]
    command += args.game_arg
    if args.trace:
        command += ["--trace", args.trace]
    for shot in args.screenshot:
        command += ["--screenshot", shot]
    game = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    held = set()
    last = None
    rings = 0
    gates = [0, 0]        # slalom gates passed, missed
    best_left = None
    frames = 0
    hold_from = None      # race time (ms) the hold began
    rival_time = None     # race time (ms) when computer racer 1 crossed the finish-time line
    flights = []          # (take-off x, z, landing x, z) of each flight
    airborne = 0
    for line in game.stdout:
        frames += 1
        state = json.loads(line)
        last = state
        answer = []
        if state["Game_Mode"] in (MODE_PLACING, MODE_GAME_OVER) or frames >= args.max_frames:
            break
        if state["Game_Mode"] == mode and state["Mode_Phase"] == 8:
            x, _, z = state["pos"]
            race_time = state["Race_Time"]
            if rival_time is None and state.get("ai") and finish_line(*state["ai"][0]):
                rival_time = race_time
            gates = state.get("gates", gates)
            left = state["Time_Left"]
            if state.get("airborne", 0) != airborne:
                airborne = state.get("airborne", 0)
                if airborne:
                    flights.append([x, z, None, None])
                elif flights:
                    flights[-1][2:] = [x, z]
            if best_left is not None and left > best_left + 3000:
                rings += 1
            best_left = left
            if (args.hold_back > 0 and hold_from is None and rings >= args.hold_after_ring
                    and gates[0] >= args.hold_after_gate):
                hold_from = race_time
            holding = hold_from is not None and race_time < hold_from + args.hold_back * 1000
            wanted, turn = driver.keys(x, z, state["heading"], state["speed"], state["Frame_Step"], holding)
            if args.log_every and frames % args.log_every == 0:
                print(f"frame {frames} t {state['Race_Time'] / 1000:.1f}s pos {x:.0f},{z:.0f} "
                      f"speed {state['eff_speed']:.2f} turn {turn:.0f} left {left / 1000:.1f}s "
                      f"point {driver.index}", file=sys.stderr)
        else:
            wanted = set()
        for key in held - wanted:
            answer.append(f"up {key}")
        for key in wanted - held:
            answer.append(f"down {key}")
        held = wanted
        answer.append("next")
        try:
            game.stdin.write("\n".join(answer) + "\n")
            game.stdin.flush()
        except BrokenPipeError:
            break
    try:
        game.stdin.close()
    except BrokenPipeError:
        pass
    game.wait(timeout=60)

    if last is None:
        print("race_bot: the game wrote no trace line", file=sys.stderr)
        return 2
    outcome = {MODE_PLACING: "placing", MODE_GAME_OVER: "game over"}.get(last["Game_Mode"], "unfinished")
    print(f"race_bot: {outcome}: Placing {last['Placing']} Finish_Time {last['Finish_Time'] / 1000:.2f}s "
          f"Race_Time {last['Race_Time'] / 1000:.2f}s Time_Left {last['Time_Left'] / 1000:.2f}s "
          f"rings {rings} gates {gates[0]} passed {gates[1]} missed flights {len(flights)} "
          f"frames {frames} pos {last['pos']}"
          + (f" rival {rival_time / 1000:.2f}s" if rival_time is not None else " rival not finished")
          + (f" held {args.hold_back:.0f}s from {hold_from / 1000:.1f}s" if hold_from is not None else ""))
    if flights:
        print("race_bot: flights: " + " ".join(
            f"({a:.0f},{b:.0f})->" + (f"({c:.0f},{d:.0f})" if c is not None else "(in the air)")
            for a, b, c, d in flights))
    return 0 if outcome == "placing" else 1


if __name__ == "__main__":
    sys.exit(main())
