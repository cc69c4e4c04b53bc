"""The dirt spray's particle file and the particle textures."""
import plistlib


def write(name, texture, path):
    """The dirt thrown up by the rear wheel: a short burst backwards and up that
    falls under gravity. The truck enlarges the sizes by 2.5 and starts every
    particle transparent, so the finish colour is the dirt's colour."""
    if name != "dirty.plist":
        raise ValueError("no particle file named " + name)
    d = {
        "maxParticles": 40, "angle": 150.0, "angleVariance": 25.0, "duration": 0.35,
        "blendFuncSource": 770, "blendFuncDestination": 771,
        "startColorRed": 0.55, "startColorGreen": 0.38, "startColorBlue": 0.2, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.05, "startColorVarianceGreen": 0.05, "startColorVarianceBlue": 0.05,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 0.45, "finishColorGreen": 0.3, "finishColorBlue": 0.16, "finishColorAlpha": 0.9,
        "finishColorVarianceRed": 0.06, "finishColorVarianceGreen": 0.05, "finishColorVarianceBlue": 0.04,
        "finishColorVarianceAlpha": 0.1,
        "startParticleSize": 6.0, "startParticleSizeVariance": 3.0,
        "finishParticleSize": 3.0, "finishParticleSizeVariance": 1.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 10.0, "sourcePositionVariancey": 3.0,
        "rotationStart": 0.0, "rotationStartVariance": 180.0, "rotationEnd": 0.0, "rotationEndVariance": 180.0,
        "emitterType": 0,
        "gravityx": 0.0, "gravityy": -600.0, "speed": 220.0, "speedVariance": 70.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "particleLifespan": 0.6, "particleLifespanVariance": 0.2,
        "textureFileName": texture,
    }
    with open(path, "wb") as f:
        plistlib.dump(d, f)
