#!/bin/sh
# make_seeds.sh GENERATOR SOURCE_DIR OUT: seed corpora of every fuzz target
# in OUT/<target>/, from the example dialogues and the case files the
# generator makes of them, and the files of the small base case cases/tiny
# (the particle and normals files of the examples are megabytes: only their
# first lines seed the fixed-field reader).
set -eu
gen=$1 src=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
for t in dialogue freeformat fixedformat INDAT IPART NORMALS_init gate wavemaker \
         Tsunami_Landslide Benchmark_4_run30 SETTINGS; do
  mkdir -p "$out/fuzz_$t"
done
work=$out/.work
for answers in "$src"/examples/*.answers "$src"/tests/fuzz/cases/*.answers; do
  name=$(basename "$answers" .answers)
  case $answers in */tests/fuzz/cases/*) name=base_$name ;; esac
  # the dialogue target gets the examples at three times their spacing
  # (a few hundred particles: fast to run) and the small cases as they are
  case $name in
    base_*) cp "$answers" "$out/fuzz_dialogue/$name" ;;
    *) awk '/lattice spacing|wedge lattice/ { printf "%g %g %g  coarse\n", 3 * $1, 3 * $2, 3 * $3; next } { print }' \
         "$answers" > "$out/fuzz_dialogue/${name}_coarse" ;;
  esac
  printf '\001' | cat - "$answers" > "$out/fuzz_freeformat/$name"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$gen" < "$answers" > /dev/null 2>&1) || {
    echo "make_seeds.sh: the generator refuses $answers"; exit 1; }
  for f in INDAT gate wavemaker Tsunami_Landslide.txt; do
    t=$(echo "$f" | sed 's/\.txt$//')
    cp "$work/$f" "$out/fuzz_$t/$name"
  done
  printf '\003' | cat - "$work/INDAT" > "$out/fuzz_freeformat/${name}_INDAT"
  head -c 4096 "$work/IPART" > "$out/fuzz_fixedformat/${name}_IPART"
  [ -f "$work/NORMALS.init" ] && head -c 4096 "$work/NORMALS.init" > "$out/fuzz_fixedformat/${name}_NORMALS"
done
rm -rf "$work"
tiny=$src/tests/fuzz/cases/tiny
for f in INDAT IPART NORMALS.init gate wavemaker Tsunami_Landslide.txt; do
  t=$(echo "$f" | sed 's/\.txt$//; s/\./_/')
  cp "$tiny/$f" "$out/fuzz_$t/tiny"
done
cp "$tiny/IPART" "$out/fuzz_fixedformat/tiny_IPART"
cp "$tiny/NORMALS.init" "$out/fuzz_fixedformat/tiny_NORMALS"
cp "$src/examples/Benchmark_4_run30.txt" "$out/fuzz_Benchmark_4_run30/example"
printf '\001' | cat - "$src/examples/Benchmark_4_run30.txt" > "$out/fuzz_freeformat/Benchmark_4_run30"
printf '# settings of a case\n\n' > "$out/fuzz_SETTINGS/comment"
printf 'key = 1   # a comment\nother = 2.5\nword = ascii\nflag = true\n' > "$out/fuzz_SETTINGS/keys"
echo "seed corpora in $out: $(find "$out" -type f | wc -l) files"
