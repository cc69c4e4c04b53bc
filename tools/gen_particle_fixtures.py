#!/usr/bin/python3
"""Writes the particle property lists of the tests and the demo, and their
texture: a soft round spark drawn here.

  tests/data/particles/spark.png       32x32 white spark, alpha falling off from the centre
  tests/data/particles/gravity.plist   gravity mode, texture by file name
  tests/data/particles/radius.plist    radius mode with a configName, texture embedded
                                       (gzip + base64), yCoordFlipped -1
  tests/data/particles/badtype.plist   emitterType 2 (must be refused)
  resources/demo/particles/fountain.plist  the demo's gravity system (embedded texture)
  resources/demo/particles/vortex.plist    the demo's radius system (embedded texture)
  fuzz/corpus/particles/*                  the lists above as fuzz seeds

Run from anywhere: /usr/bin/python3 tools/gen_particle_fixtures.py
"""
import sys
import base64
import gzip
import io
import math
import os
import plistlib

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TESTS = os.path.join(ROOT, "tests", "data", "particles")
DEMO = os.path.join(ROOT, "resources", "demo", "particles")
CORPUS = os.path.join(ROOT, "fuzz", "corpus", "particles")


def spark_png():
    img = Image.new("RGBA", (32, 32))
    for y in range(32):
        for x in range(32):
            d = math.hypot(x - 15.5, y - 15.5) / 15.5
            a = max(0.0, 1.0 - d) ** 1.5
            img.putpixel((x, y), (255, 255, 255, int(a * 255)))
    out = io.BytesIO()
    img.save(out, "PNG")
    return out.getvalue()


def embedded(png):
    # mtime 0 keeps the output the same from run to run.
    return base64.b64encode(gzip.compress(png, mtime=0)).decode("ascii")


def colours(prefix, r, g, b, a):
    return {prefix + "Red": r, prefix + "Green": g, prefix + "Blue": b, prefix + "Alpha": a}


def common(**overrides):
    d = {
        "maxParticles": 100, "angle": 90.0, "angleVariance": 10.0, "duration": -1.0,
        "blendFuncSource": 770, "blendFuncDestination": 1,
        "startParticleSize": 16.0, "startParticleSizeVariance": 4.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 0.0,
        "sourcePositionx": 160.0, "sourcePositiony": 120.0,
        "sourcePositionVariancex": 8.0, "sourcePositionVariancey": 2.0,
        "rotationStart": 0.0, "rotationStartVariance": 30.0, "rotationEnd": 90.0, "rotationEndVariance": 0.0,
        "particleLifespan": 2.0, "particleLifespanVariance": 0.5,
    }
    d.update(colours("startColor", 1.0, 0.8, 0.2, 1.0))
    d.update(colours("startColorVariance", 0.0, 0.1, 0.1, 0.0))
    d.update(colours("finishColor", 1.0, 0.1, 0.0, 0.0))
    d.update(colours("finishColorVariance", 0.0, 0.0, 0.0, 0.0))
    d.update(overrides)
    return d


def gravity(**overrides):
    d = common(emitterType=0, gravityx=0.0, gravityy=-60.0, speed=120.0, speedVariance=20.0,
               radialAcceleration=5.0, radialAccelVariance=1.0, tangentialAcceleration=-3.0,
               tangentialAccelVariance=0.5, rotationIsDir=False)
    d.update(overrides)
    return d


def radius(**overrides):
    d = common(emitterType=1, configName="radius", maxRadius=10.7, maxRadiusVariance=1.0, minRadius=2.0,
               minRadiusVariance=0.5, rotatePerSecond=90.0, rotatePerSecondVariance=5.0, yCoordFlipped=-1)
    d.update(overrides)
    return d


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        if isinstance(data, bytes):
            f.write(data)
        else:
            plistlib.dump(data, f, sort_keys=True)
    return path


def main():
    png = spark_png()
    data = embedded(png)
    write(TESTS, "spark.png", png)
    lists = {
        "gravity.plist": gravity(textureFileName="spark.png"),
        "radius.plist": radius(textureFileName="embedded_spark.png", textureImageData=data),
        "badtype.plist": gravity(emitterType=2),
    }
    for name, d in lists.items():
        write(TESTS, name, d)
        write(CORPUS, name, d)
    demo = {
        "fountain.plist": gravity(maxParticles=300, sourcePositionx=0.0, sourcePositiony=0.0,
                                  particleLifespan=2.5, speed=180.0, angleVariance=15.0,
                                  textureFileName="fountain_spark.png", textureImageData=data),
        "vortex.plist": radius(maxParticles=200, configName="", maxRadius=90.0, minRadius=0.0,
                               rotatePerSecond=120.0, angleVariance=360.0, sourcePositionx=0.0,
                               sourcePositiony=0.0, yCoordFlipped=1, textureFileName="vortex_spark.png",
                               textureImageData=data, **colours("startColor", 0.3, 0.6, 1.0, 1.0),
                               **colours("finishColor", 0.8, 0.2, 1.0, 0.0)),
    }
    for name, d in demo.items():
        write(DEMO, name, d)


if __name__ == "__main__":
    # With --check: whether the committed output is current (nothing is written).
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import check_generated
    check_generated.check_mode(__file__)
    main()
