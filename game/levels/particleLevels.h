// clang-format off
// (the level classes are written out by macros, laid out by hand)
// The level classes particleLevel1 .. particleLevel70: level data in the form
// of the level layer's two building operations. Levels 1..40 build terrain A,
// 41..70 terrain B (LevelData.h); each class adds its own modules.
//
//     mainSceneLayer::setLevelFactory(levels::createLevelLayer);
//     auto* layer = particleLevel12::create();
#pragma once

#include "gameplay/mainSceneLayer.h"

// One level class: no state of its own, five segment builders that
// createlevel calls left to right, and createmodules.
#define TERN_PARTICLE_LEVEL_CLASS(N)                \
    class particleLevel##N : public mainSceneLayer { \
    public:                                          \
        static particleLevel##N* create();           \
        ~particleLevel##N() override;                \
        void createlevel() override;                 \
        void createmodules() override;               \
        void createSegment1();                       \
        void createSegment2();                       \
        void createSegment3();                       \
        void createSegment4();                       \
        void createSegment5();                       \
    };

TERN_PARTICLE_LEVEL_CLASS(1) TERN_PARTICLE_LEVEL_CLASS(2) TERN_PARTICLE_LEVEL_CLASS(3)
TERN_PARTICLE_LEVEL_CLASS(4) TERN_PARTICLE_LEVEL_CLASS(5) TERN_PARTICLE_LEVEL_CLASS(6)
TERN_PARTICLE_LEVEL_CLASS(7) TERN_PARTICLE_LEVEL_CLASS(8) TERN_PARTICLE_LEVEL_CLASS(9)
TERN_PARTICLE_LEVEL_CLASS(10) TERN_PARTICLE_LEVEL_CLASS(11) TERN_PARTICLE_LEVEL_CLASS(12)
TERN_PARTICLE_LEVEL_CLASS(13) TERN_PARTICLE_LEVEL_CLASS(14) TERN_PARTICLE_LEVEL_CLASS(15)
TERN_PARTICLE_LEVEL_CLASS(16) TERN_PARTICLE_LEVEL_CLASS(17) TERN_PARTICLE_LEVEL_CLASS(18)
TERN_PARTICLE_LEVEL_CLASS(19) TERN_PARTICLE_LEVEL_CLASS(20) TERN_PARTICLE_LEVEL_CLASS(21)
TERN_PARTICLE_LEVEL_CLASS(22) TERN_PARTICLE_LEVEL_CLASS(23) TERN_PARTICLE_LEVEL_CLASS(24)
TERN_PARTICLE_LEVEL_CLASS(25) TERN_PARTICLE_LEVEL_CLASS(26) TERN_PARTICLE_LEVEL_CLASS(27)
TERN_PARTICLE_LEVEL_CLASS(28) TERN_PARTICLE_LEVEL_CLASS(29) TERN_PARTICLE_LEVEL_CLASS(30)
TERN_PARTICLE_LEVEL_CLASS(31) TERN_PARTICLE_LEVEL_CLASS(32) TERN_PARTICLE_LEVEL_CLASS(33)
TERN_PARTICLE_LEVEL_CLASS(34) TERN_PARTICLE_LEVEL_CLASS(35) TERN_PARTICLE_LEVEL_CLASS(36)
TERN_PARTICLE_LEVEL_CLASS(37) TERN_PARTICLE_LEVEL_CLASS(38) TERN_PARTICLE_LEVEL_CLASS(39)
TERN_PARTICLE_LEVEL_CLASS(40) TERN_PARTICLE_LEVEL_CLASS(41) TERN_PARTICLE_LEVEL_CLASS(42)
TERN_PARTICLE_LEVEL_CLASS(43) TERN_PARTICLE_LEVEL_CLASS(44) TERN_PARTICLE_LEVEL_CLASS(45)
TERN_PARTICLE_LEVEL_CLASS(46) TERN_PARTICLE_LEVEL_CLASS(47) TERN_PARTICLE_LEVEL_CLASS(48)
TERN_PARTICLE_LEVEL_CLASS(49) TERN_PARTICLE_LEVEL_CLASS(50) TERN_PARTICLE_LEVEL_CLASS(51)
TERN_PARTICLE_LEVEL_CLASS(52) TERN_PARTICLE_LEVEL_CLASS(53) TERN_PARTICLE_LEVEL_CLASS(54)
TERN_PARTICLE_LEVEL_CLASS(55) TERN_PARTICLE_LEVEL_CLASS(56) TERN_PARTICLE_LEVEL_CLASS(57)
TERN_PARTICLE_LEVEL_CLASS(58) TERN_PARTICLE_LEVEL_CLASS(59) TERN_PARTICLE_LEVEL_CLASS(60)
TERN_PARTICLE_LEVEL_CLASS(61) TERN_PARTICLE_LEVEL_CLASS(62) TERN_PARTICLE_LEVEL_CLASS(63)
TERN_PARTICLE_LEVEL_CLASS(64) TERN_PARTICLE_LEVEL_CLASS(65) TERN_PARTICLE_LEVEL_CLASS(66)
TERN_PARTICLE_LEVEL_CLASS(67) TERN_PARTICLE_LEVEL_CLASS(68) TERN_PARTICLE_LEVEL_CLASS(69)
TERN_PARTICLE_LEVEL_CLASS(70)

#undef TERN_PARTICLE_LEVEL_CLASS

namespace levels {

// The level layer of a level 1..70 (particleLevelN::create), null otherwise:
// the scene factory's level factory.
mainSceneLayer* createLevelLayer(int level);

}  // namespace levels
// clang-format on
