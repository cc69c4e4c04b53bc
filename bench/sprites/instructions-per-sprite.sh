#!/bin/sh
# Engine instructions per loose sprite per frame, counted by callgrind: the
# scene's render minus the GL upload and draw, divided by sprites and frames.
# Instruction counts repeat on a loaded machine where frame times do not.
#
#   bench/sprites/instructions-per-sprite.sh build/release/bench/tern_sprite_bench [engine|batched] [N]
set -e
bench=${1:?usage: $0 path/to/tern_sprite_bench [engine|batched] [N]}
kind=${2:-engine}
n=${3:-20000}
out=$(mktemp /tmp/sprite-callgrind.XXXXXX)
# One rasteriser thread: fewer threads for valgrind to serialise.
LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$out" "$bench" --seconds 2 --scale 0.1 \
    --only "$kind" "$n" >/dev/null 2>&1
total() { callgrind_annotate --inclusive=yes "$out" 2>/dev/null | grep -F "$1" | head -1 | awk '{gsub(",", "", $1); print $1}'; }
# Loose sprites: the scene's render minus the triangles' upload and draw.
# Batched: the batch node's visit (its sprites' transforms; the atlas draw comes later).
if [ "$kind" = batched ]; then
    engine=$(total "tern::SpriteBatchNode::visit(tern::Renderer*")
else
    engine=$(( $(total "tern::Scene::render(tern::Renderer*, tern::Mat4 const&, tern::Mat4 const*)") - \
               $(total "tern::Renderer::drawBatchedTriangles") ))
fi
# Frames (warm-up included): the most calls the scene's render makes to any
# one function (the renderer's render, once per frame with one camera).
frames=$(callgrind_annotate --tree=caller "$out" 2>/dev/null |
         grep -F "< ???:tern::Scene::render(tern::Renderer*, tern::Mat4 const&, tern::Mat4 const*) (" |
         sed 's/.*(\([0-9,]*\)x).*/\1/' | tr -d , | sort -n | tail -1)
echo "$kind N=$n frames=$frames engine instructions per sprite: $(echo "$engine / $frames / $n" | bc)"
rm -f "$out"
