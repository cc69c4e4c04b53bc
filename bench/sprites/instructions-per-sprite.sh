#!/bin/sh
# Engine instructions per sprite per frame, counted by callgrind over every
# thread: on the main thread the scene's render minus the GL upload and draw
# (loose sprites) or the batch node's visit (batched), plus, on the pool's
# helper threads, the sprite-run work they took (their waiting is not
# counted); divided by sprites and frames. Instruction counts repeat on a
# loaded machine where frame times do not.
#
#   bench/sprites/instructions-per-sprite.sh build/release/bench/tern_sprite_bench [engine|batched] [N]
set -e
bench=${1:?usage: $0 path/to/tern_sprite_bench [engine|batched] [N]}
kind=${2:-engine}
n=${3:-20000}
dir=$(mktemp -d /tmp/sprite-callgrind.XXXXXX)
# One rasteriser thread: fewer threads for valgrind to serialise.
LP_NUM_THREADS=0 valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$dir/out" "$bench" \
    --seconds 2 --scale 0.1 --only "$kind" "$n" >/dev/null 2>&1
# Inclusive cost of the first function whose name holds $2, in file $1.
total() { callgrind_annotate --inclusive=yes "$1" 2>/dev/null | grep -F "$2" | head -1 | awk '{gsub(",", "", $1); print $1}'; }
# Summed inclusive cost of every sprite-run body in file $1 (the pool's calls of them).
bodies() {
    callgrind_annotate --inclusive=yes "$1" 2>/dev/null | grep -F "SpriteRun::" | grep -F "::_FUN" |
        awk '{gsub(",", "", $1); s += $1} END {print s + 0}'
}
render="tern::Scene::render(tern::Renderer*, tern::Mat4 const&, tern::Mat4 const*)"
main=$(grep -lF "Scene::render" "$dir"/out* | head -1)
if [ "$kind" = batched ]; then
    engine=$(total "$main" "tern::SpriteBatchNode::visit(tern::Renderer*")
else
    engine=$(( $(total "$main" "$render") - $(total "$main" "tern::Renderer::drawBatchedTriangles") ))
fi
for f in "$dir"/out*; do
    [ "$f" = "$main" ] || engine=$(( engine + $(bodies "$f") ))
done
# Frames (warm-up included): the most calls the scene's render makes to any
# one function (the renderer's render, once per frame with one camera).
frames=$(callgrind_annotate --tree=caller "$main" 2>/dev/null |
         grep -F "< ???:$render (" |
         sed 's/.*(\([0-9,]*\)x).*/\1/' | tr -d , | sort -n | tail -1)
echo "$kind N=$n frames=$frames engine instructions per sprite: $(echo "$engine / $frames / $n" | bc)"
rm -rf "$dir"
