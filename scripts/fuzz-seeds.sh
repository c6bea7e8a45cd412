#!/bin/sh
# Makes the fuzz targets' seed corpora from a generated data folder:
#   scripts/fuzz-seeds.sh DATA OUT   (OUT/<target>/ for each target)
# Small files of each kind the target reads; long text files are cut to
# their first lines (a cut file is a good seed of its own).
set -eu
data=${1:?usage: fuzz-seeds.sh DATA OUT}
out=${2:?usage: fuzz-seeds.sh DATA OUT}
[ -d "$data/stunt_1" ] || { echo "fuzz-seeds: $data is not a generated data folder" >&2; exit 1; }

seed() {  # seed TARGET FILE...
    target=$1
    shift
    mkdir -p "$out/$target"
    for f in "$@"; do
        [ -f "$f" ] && cp "$f" "$out/$target/$(echo "$f" | sed "s|^$data/||; s|/|_|g")"
    done
    return 0
}
head_seed() {  # head_seed TARGET LINES FILE...
    target=$1
    lines=$2
    shift 2
    mkdir -p "$out/$target"
    for f in "$@"; do
        [ -f "$f" ] && head -n "$lines" "$f" >"$out/$target/$(echo "$f" | sed "s|^$data/||; s|/|_|g")"
    done
    return 0
}
small() {  # the N smallest files matching NAME under DATA
    find "$data" -type f -name "$2" -size -"$3"k | xargs -r ls -S | tail -n "$1"
}

rm -rf "$out"
seed bitmap "$data"/menu/*.bmp $(small 4 '*.bmp' 20)
seed targa $(small 4 '*.tga' 100) "$data/menu/sc.tga"
seed texture $(small 6 '*.bmp' 20) $(small 2 '*.ppm' 200)
seed wav $(small 4 '*.WAV' 40)
seed xfile $(small 6 '*.x' 16) $(small 4 '*.X' 8) "$data/stunt_1/STRT_GO.X" "$data/speed_1/sm1_o.X" "$data/speed_1/skier_1o.X"
seed blocks $(small 8 '*.X' 24)
head_seed path 40 "$data"/stunt_1/vue/*.vue
head_seed placement 30 $(find "$data" -name '*.spr')
seed sprite_bank "$data"/menu/*.dpx
seed palette "$data/stunt_1/xs_sr1.col"
for d in "$out"/*; do
    echo "fuzz-seeds: $(basename "$d"): $(ls "$d" | wc -l) files"
done
