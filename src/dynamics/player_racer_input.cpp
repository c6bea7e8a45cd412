// The player's racer: keys and joystick, steering by racer kind, the spin in
// the air, crouch, tuck, pole pushes and the carving sound.
#include <cmath>
#include <cstdlib>

#include "audio/audio.h"
#include "dynamics/player_racer_local.h"
#include "menu/menu.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "race/race.h"
#include "shell/failure.h"
#include "shell/shell.h"

namespace {

using platform::vk::control;
using platform::vk::down;
using platform::vk::left;
using platform::vk::right;
using platform::vk::space;
using platform::vk::up;
// Numpad key codes are consecutive, so digit n is numpad0 + n. The digits 2, 4, 6 and 8 double the
// arrows for down, left, right and up.
constexpr int NUMPAD2 = platform::vk::numpad0 + 2;
constexpr int NUMPAD4 = platform::vk::numpad0 + 4;
constexpr int NUMPAD6 = platform::vk::numpad0 + 6;
constexpr int NUMPAD8 = platform::vk::numpad0 + 8;

bool Right_Key() { return Key_Held(right, NUMPAD6); }
bool Left_Key() { return Key_Held(left, NUMPAD4); }

// The turn of this step, heading minus the heading it started from, taken
// the short way round the circle.
int32_t Step_Turn(const Player_Racer_State& p) {
    // A turn across zero would otherwise look almost a full circle long: from 4090 to 10 the plain
    // difference is -4080, and adding 4096 gives the true 16.
    int32_t d = p.heading - p.prev_heading;
    if (d > 2048) d -= 4096;
    if (d < -2048) d += 4096;
    return d;
}

// Only sets the two flags and never clears them, so a caller must first give them this step's key
// state or zero, or an old press would stay on.
void Joystick_Buttons(Racer_Step& step) {
    const Joystick_Reading& j = Step_Joystick(step);
    if (j.button_1) Player_Racer.crouch_key = 1;
    if (j.button_2) Player_Racer.push_key = 1;
}

// A held key winds up a turn counter, and the whole counter is applied to the heading on each
// call. With dt 1 and rate 10 the counter runs 10, 20, 30 and then 36, where the cap holds it.
// Changing side or letting go drops the counter to 0, so each new turn starts gently.
void Steer_Skier_Or_Board(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    const bool quick = Game_Mode == MODE_TUNNEL_1;
    const int32_t rate = quick ? 15 : 10;
    const int32_t most = quick || Racer_Kind == 1 ? 46 : 36;
    if (Right_Key()) {
        p.turn_right = static_cast<int32_t>(std::trunc(p.turn_right + rate * step.dt));
        if (p.turn_right > most) p.turn_right = most;
        p.heading = Wrap_Heading(p.heading - p.turn_right);
        p.travel_heading = Wrap_Heading(p.travel_heading - p.turn_right);
        p.turn_left = 0;
    } else if (Left_Key()) {
        p.turn_left = static_cast<int32_t>(std::trunc(p.turn_left + rate * step.dt));
        if (p.turn_left > most) p.turn_left = most;
        p.heading = Wrap_Heading(p.heading + p.turn_left);
        p.travel_heading = Wrap_Heading(p.travel_heading + p.turn_left);
        p.turn_right = 0;
    } else {
        p.turn_right = p.turn_left = 0;
    }
    // Both flags are rewritten on every call, so releasing a key clears them. The joystick buttons
    // come later and can only add to them.
    p.crouch_key = Key_Held(control) ? 1 : 0;
    p.push_key = Key_Held(space) ? 1 : 0;
    if (Joystick_Steering) {
        const Joystick_Reading& j = Step_Joystick(step);
        // The scaling matches the key caps: x = 99 gives 33 * 1.1, cut to 36, and the 1.28 factor
        // raises that to 46. A positive x turns right like the key, and adds to any key turn of
        // the same step.
        auto t = static_cast<int32_t>(std::trunc((j.x / 3) * 1.1));
        if (quick || Racer_Kind == 1) t = static_cast<int32_t>(std::trunc(t * 1.28));
        p.heading = Wrap_Heading(p.heading - t);
        Joystick_Buttons(step);
    }
}

// Down: the throttle falls; below 0 it stops at 0 while the sled still rolls
// forward, else reverse down to -4.
void Throttle_Down(double dt) {
    Player_Racer_State& p = Player_Racer;
    p.throttle -= dt;
    if (p.throttle < 0.0) {
        // Going into reverse takes two stages. With throttle 0.5, speed 3 and dt 1 the result -0.5
        // is put back to 0; only after the speed has run down to 0 can a further call take the
        // throttle negative.
        if (p.speed > 0.0) p.throttle = 0.0;
        else if (p.throttle < -4.0) p.throttle = -4.0;
    }
}

// Stops exactly on the target instead of swinging around it: from 3.6 towards 4 by 1 gives 4. The
// amount must not be negative.
void Move_Toward(double& value, double target, double amount) {
    if (value < target) {
        value += amount;
        if (value > target) value = target;
    } else if (value > target) {
        value -= amount;
        if (value < target) value = target;
    }
}

void Steer_Sled(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    const double dt = step.dt;
    p.crouch_key = p.push_key = 0;
    // After the race the throttle keeps its last value, but the code below still runs, so speed
    // goes on following the throttle and steering still works.
    if (!Race_Over) {
        if (Key_Held(up, NUMPAD8)) {
            p.throttle += dt;
            if (p.throttle > Throttle_Max) p.throttle = Throttle_Max;
        } else if (Key_Held(down, NUMPAD2)) {
            Throttle_Down(dt);
        } else if (Joystick_Steering) {
            const Joystick_Reading& j = Step_Joystick(step);
            // A negative y asks for forward throttle: y = -30 gives a target of 10, which is then
            // capped at the whole part of Throttle_Max. A centred stick gives 0, so the throttle
            // drains, whereas with keys alone it holds its value.
            double t = -(j.y / 3);
            if (t < 0) {
                Throttle_Down(dt);
            } else {
                const double most = std::trunc(Throttle_Max);
                if (t > most) t = most;
                Move_Toward(p.throttle, t, dt);
            }
            Joystick_Buttons(step);
        }
    }

    // The engine note rises with the throttle.
    Engine_Frequency = static_cast<int32_t>(std::trunc(p.throttle * 16000.0 / Throttle_Max)) + 22050;
    // The note is 22050 at zero throttle and 38050 at full. Demo mode still computes the value but
    // leaves the sound slot alone.
    if (!Demo_Mode) Set_Slot_Frequency(21, Engine_Frequency);

    // Speed trails the throttle by at most dt per step, while the steering below is worked out
    // from the throttle itself.
    Move_Toward(p.speed, p.throttle, dt);

    // Steering strength: nothing at standstill, full at full throttle,
    // mirrored in reverse.
    const double s = std::sin(p.throttle / (Throttle_Max / 1.570796326795));
    // Most of the strength comes early: half throttle gives s = 0.707 and f = 0.914. A negative
    // throttle makes f negative, which swaps the direction of the turn.
    const double f = s + s * (1.0 - s);
    const double full = Throttle_Max * 1.75 * f;
    if (Right_Key()) {
        // The key's share of the full turn builds up by 0.33 per unit of dt, so it takes just over
        // three units to reach 1.
        p.steer_right += 0.33 * dt;
        if (p.steer_right > 1.0) p.steer_right = 1.0;
        p.heading = Wrap_Heading(static_cast<int32_t>(std::trunc(p.heading - full * p.steer_right)));
        p.travel_heading = p.heading;
        p.steer_left = 0.0;
    } else if (Left_Key()) {
        p.steer_left += 0.33 * dt;
        if (p.steer_left > 1.0) p.steer_left = 1.0;
        p.heading = Wrap_Heading(static_cast<int32_t>(std::trunc(p.heading + full * p.steer_left)));
        p.travel_heading = p.heading;
        p.steer_right = 0.0;
    } else {
        p.steer_right = p.steer_left = 0.0;
        if (Joystick_Steering) {
            const Joystick_Reading& j = Step_Joystick(step);
            const int32_t t = -(j.x / 3);
            // The stick sets the share directly, without the build-up: x = 99 gives 33 / 33, the
            // full turn.
            const double m = std::fmin(1.0, std::abs(t) / 33.0);
            const double turn = t < 0 ? -full * m : full * m;
            p.heading = Wrap_Heading(static_cast<int32_t>(std::trunc(p.heading + turn)));
            p.travel_heading = p.heading;
        }
    }
}

}  // namespace

bool Key_Held(int key) { return platform::get_async_key_state(key) != 0; }
bool Key_Held(int key, int other) { return Key_Held(key) || Key_Held(other); }

// The reading is kept in the step itself, so throttle, buttons and steering all work from the same
// values. The reference is good only as long as that step object.
const Joystick_Reading& Step_Joystick(Racer_Step& step) {
    if (!step.joystick_read) {
        step.joystick = Read_Joystick();
        step.joystick_read = true;
    }
    return step.joystick;
}

// Crouching winds the spin up to 200 units and letting go winds it down to 0. The turn is first
// applied whole, then its difference from prev_heading is scaled by dt to give the final heading.
void Spin_In_Air(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    p.prev_heading = p.heading;
    p.crouch_key = p.push_key = 0;
    if (Key_Held(control)) {
        p.crouch_key = 1;
    } else if (Joystick_Steering) {
        Joystick_Buttons(step);
    }
    if (p.crouch_key) {
        p.turn_right = static_cast<int32_t>(std::trunc(p.turn_right + 40 * step.dt));
        if (p.turn_right > 200) p.turn_right = 200;
    } else {
        p.turn_right = static_cast<int32_t>(std::trunc(p.turn_right - 40 * step.dt));
        if (p.turn_right < 0) p.turn_right = 0;
    }
    p.heading = Wrap_Heading(p.heading - p.turn_right);
    p.travel_heading = p.heading;
    if (p.heading < 512 && p.prev_heading > 3584) p.heading += 4096;
    // Undoes the wrap so that the difference stays short. From 100 a turn of 200 wraps to 3996;
    // taking off 4096 gives -100 and a change of -200, where 3996 would give 3896.
    if (p.heading > 3584 && p.prev_heading < 512) p.heading -= 4096;
    const double change = (p.heading - p.prev_heading) * step.dt;
    double h = p.prev_heading + change;
    if (h < 0.0) h += 4096.0;
    else if (h >= 4096.0) h -= 4096.0;
    p.heading = static_cast<int32_t>(std::trunc(h));
    // The sum is signed and is not wrapped, so a right spin counts down and -4096 is one full
    // turn.
    p.spin_total = static_cast<int32_t>(std::trunc(p.spin_total + change));
    // Heading 1024 gives forward along +z and 2048 along -x. The vertical part fwd_y is left as it
    // was.
    const double a = Heading_Radians(p.heading);
    p.fwd_x = -std::sin(a);
    p.fwd_z = std::cos(a);
}

void Wobble_Or_Steer(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    if (p.wobble_time > 0.0) {
        // The shake after a stop: 200 units either way, every other step.
        if (p.wobble_flip != 0.0) {
            p.wobble_flip = 0.0;
            p.heading = Wrap_Heading(p.heading + 200);
        } else {
            p.wobble_flip = 1.0;
            p.heading = Wrap_Heading(p.heading - 200);
        }
        p.travel_heading = p.heading;
        p.wobble_time -= step.dt;
        // prev_heading is not touched while shaking, so it still holds the heading to return to,
        // whichever side the last shake ended on.
        if (p.wobble_time <= 0.0) p.heading = p.travel_heading = p.prev_heading;
        return;
    }
    // Must be stored before steering, because Step_Turn measures the step's turn from it.
    p.prev_heading = p.heading;
    if (Racer_Kind == 2) Steer_Sled(step);
    else Steer_Skier_Or_Board(step);
}

bool Crouch_Tuck_Push(Racer_Step& step) {
    Player_Racer_State& p = Player_Racer;
    const double dt = step.dt;
    // Needs the heading as steering left it. From 4090 to 30 is a turn of 36, cut to 12, which
    // ends at heading 6.
    if (Racer_Kind == 0 && p.crouch_key) {
        // A tucked skier turns at about a third of the rate.
        p.heading = Wrap_Heading(static_cast<int32_t>(std::trunc(Step_Turn(p) * 0.35)) + p.prev_heading);
    }

    // Measured again after the tuck has cut the turn, so the carving sound follows the turn really
    // made.
    const int32_t turn = std::abs(Step_Turn(p));
    // While either flag is set, slot 17 has taken over from the carving sound in slot 6, which
    // must not be started again here.
    if (!p.zone_sound_on && !p.slow_sound_on) {
        if (turn > 2) {
            const int32_t k = Game_Mode == MODE_TUNNEL_1 || Racer_Kind == 1 ? 33 : 42;
            // The factors bring the volume to its top value 0 at about the key caps: 36 * 42 =
            // 1512 and 46 * 33 = 1518. A turn of 10 with factor 42 gives -1080.
            int32_t volume = -(1500 - turn * k);
            if (volume > 0) volume = 0;
            if (!Set_Slot_Volume(6, volume)) return false;
            if (Mode_Phase == 8) Play_Sound(6, 1);
        } else if (!Stop_Slot(6)) {
            return false;
        }
    }

    if (Racer_Kind == 0) {
        if (p.crouch_key) {
            // From standing, crouch needs 6 units of dt to reach the 3.0 that Ducks_Under asks
            // for; tuck needs 40 to go from 1 to 2.
            p.crouch = std::fmin(4.0, p.crouch + 0.5 * dt);
            p.tuck = std::fmin(2.0, p.tuck + 0.025 * dt);
        } else {
            p.crouch = std::fmax(0.0, p.crouch - 0.5 * dt);
            p.tuck = std::fmax(1.0, p.tuck - 0.025 * dt);
        }
        const bool push_keys = p.push_key && !p.crouch_key;
        if (push_keys && p.speed < 10.0 && !p.pushing && Mode_Phase == 8) {
            // The index must be 1 to 3, since it picks slots 14 to 16 and then moves on in turn.
            if (p.push_sound < 1 || p.push_sound > 3) p.push_sound = 1;
            p.pushing = 1;
            Play_Sound(13 + p.push_sound, 0);
            p.push_sound = p.push_sound % 3 + 1;
        }
        // One push adds about 1.5 to the speed, spread over 6 units of dt. It runs to its end even
        // if the key is let go early.
        if (p.pushing && p.push_time < 1.5) {
            p.push_time += 0.25 * dt;
            p.speed += 0.25 * dt;
        }
        // A new push needs the old one finished and the key released, so holding the key gives a
        // single push. Crouching counts as a release.
        if (!push_keys && p.push_time >= 1.5) {
            p.pushing = 0;
            p.push_time = 0.0;
        }
    } else if (Racer_Kind == 1) {
        // The board tucks by itself on straights and rises in hard turns.
        const double carve = turn > 2 ? turn : 0;
        // The target is 2.0 on a straight, 1.5 at a turn of 23 and 1.0 from 46 upwards.
        const double target = 2.0 - std::fmin(1.0, carve / 46.0);
        // Crouch moves against tuck: it grows while tuck sinks to the target or rests on it, and
        // shrinks while tuck climbs.
        if (p.tuck >= target) {
            p.crouch = std::fmin(4.0, p.crouch + 0.5 * dt);
            p.tuck = std::fmax(target, p.tuck - 0.025 * dt);
        } else {
            p.crouch = std::fmax(0.0, p.crouch - 0.5 * dt);
            p.tuck = std::fmin(target, p.tuck + 0.025 * dt);
        }
    }
    return true;
}
