#!/usr/bin/env bash
# A scene with real textures plays in the real program without a frame running long: a scene
# made here puts a 1024 x 1024 noise picture on the sample's Hills terrain (LayerTexture0,
# repeating every 0.25 m) and on a brush 400 m a side through a material (tiling 4 on its
# metre UVs: every 0.25 m too), seen from a camera just above the ground looking along it, the
# view in which a software GPU's anisotropic filter once took minutes a frame. Through the
# control endpoint the scene is loaded, viewed from the editor's camera and played; every
# request, one a frame, and a screenshot of the view must be answered within the bound below.
# The program presents every frame, ends with exit code 0 when told to quit, and its log has no
# error or validation line.
# Usage: EditorPlayTexturesTest.sh <KorvoEditor> <content folder>; needs an X display and python3.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/EditorProjectFixture.sh"
begin_program_test "$@"
project="$work/Textured"
make_project "$project" "Textured Play Test" "$content"
use_validation_layer
# Seconds a request may wait: a frame of this scene takes well under one on a software GPU, and
# a few on a loaded sanitizer run; the filter that once took minutes a frame still passes it.
bound=60

"$python" - "$project/Content" <<'EOF' || fail "the textured scene could not be written"
import json, math, os, random, struct, sys, zlib
content = sys.argv[1]
side = 1024
rng = random.Random(55)
rows = bytearray()
for _ in range(side):
    rows.append(0)
    for _ in range(side):
        v = rng.randrange(256)
        rows += bytes((60 + v * 150 // 255, 50 + v * 110 // 255, 20 + v * 60 // 255))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
os.makedirs(content + '/Textures', exist_ok=True)
os.makedirs(content + '/Materials', exist_ok=True)
with open(content + '/Textures/Noise.png', 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(rows), 1)) + chunk(b'IEND', b''))
with open(content + '/Materials/Noise.kmat', 'w') as f:
    json.dump({'Type': 'Material', 'BaseColor': [1, 1, 1], 'Tiling': [4, 4],
               'BaseColorTexture': 'Textures/Noise.png'}, f)
scene = json.load(open(content + '/Scenes/Showcase.kmap'))
kept = []
for entity in scene['entities']:
    components = entity['components']
    name = components.get('Name', {}).get('Name')
    if name == 'Hills':
        components['Terrain'].update({'LayerTexture0': 'Textures/Noise.png', 'LayerSize0': 0.25,
                                      'LayerTint0': [1, 1, 1]})
    if name == 'Camera':
        # On the Hills' near corner looking along their west edge (-Z), the terrain on the right
        # and the brush on the left, less than a degree down.
        pitch = math.atan2(-0.8, 65)
        components['Transform']['Position'] = [13, -0.6, 5]
        components['Transform']['Rotation'] = [math.sin(pitch / 2), 0, 0, math.cos(pitch / 2)]
    if name in ('Sky', 'Sun', 'Camera', 'Hills'):
        kept.append(entity)
kept.append({'components': {
    'Name': {'Name': 'Plain'},
    'Transform': {'Position': [32, -1.7, -14], 'Rotation': [0, 0, 0, 1], 'Scale': [1, 1, 1]},
    'Model': {'Asset': '', 'Tint': [1, 1, 1], 'Material': 'Materials/Noise.kmat', 'Visible': True},
    'Brush': {'Shape': 'Box', 'Type': 'Additive', 'Size': [400, 0.2, 400]}}})
scene['entities'] = kept
json.dump(scene, open(content + '/Scenes/Textured.kmap', 'w'), indent=1)
EOF

# answered <json>: sends the request and keeps its reply in $reply, failing the test unless it
# succeeded within the bound.
answered() {
	local started=$SECONDS
	reply=
	exec 3<>"/dev/tcp/127.0.0.1/$port" || fail "cannot connect to the control port"
	printf '%s\n' "$1" >&3
	IFS= read -r -t "$bound" reply <&3
	exec 3>&-
	case "$reply" in
	*'"ok":true'*) ;;
	*) fail "the request $1 was answered '$reply' after $((SECONDS - started)) s (the bound is $bound s)" ;;
	esac
}
# frames <count>: the endpoint answers once a frame, so that many answers span that many frames.
frames() {
	for _ in $(seq 1 "$1"); do answered '{"id":0,"cmd":"ping"}'; done
}

start_editor "$editor" --project "$project" --no-audio --api-port 0
wait_for_port "$work/out" "$pid"

answered '{"id":1,"cmd":"clear_scene"}'
answered "{\"id\":2,\"cmd\":\"load_scene\",\"params\":{\"path\":\"$project/Content/Scenes/Textured.kmap\"}}"
answered '{"id":3,"cmd":"set_camera","params":{"position":[13,-0.6,5],"target":[13,-1.4,-60]}}'
frames 20
answered '{"id":4,"cmd":"play"}'
case "$reply" in *'"mode":"play"'*) ;; *) fail "the textured scene did not start playing: $reply" ;; esac
frames 20
answered "{\"id\":5,\"cmd\":\"screenshot\",\"params\":{\"width\":640,\"height\":360,\"path\":\"$work/Textured.png\"}}"
[ "$(head -c 8 "$work/Textured.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
	fail "the screenshot of the textured scene is not a PNG"
answered '{"id":6,"cmd":"stop"}'
case "$reply" in *'"mode":"edit"'*) ;; *) fail "the textured scene did not stop: $reply" ;; esac

answered '{"id":7,"cmd":"quit","params":{"discard":true}}'
end_cleanly 40 '\[Warning\] Renderer'
echo "PASS ($presented frames)"
