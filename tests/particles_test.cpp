// The particle system on the headless runtime: bursts and timed emission,
// particle motion and fading, emitter sounds, type changes, clean-up and blending.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/particles.h"
#include "engine/sdl/sdl_backend.h"
#include "headless.h"

namespace {

// Each test gets its own headless app and particle system. The expected numbers throughout rest on
// 30 frames a second: a frame is 1/30 s, so 100 ms is 3 frames and 500 ms is 15.
class ParticlesTest : public ::testing::Test {
protected:
    HeadlessApp app;
    std::filesystem::path res;
    // Not owned: the system belongs to the runtime inside app and goes when that runtime does.
    eng::ParticleSystem* ps = nullptr;

    void SetUp() override {
        res = app.root() / "res";
        std::filesystem::create_directories(res);
        // The resource directory has to be set before a test loads dot.png or pop.wav, since both
        // are named without a path.
        eng::setDirectories(eng::defaultDirectories(res, app.root()));
        // All four channels are full, so a drawn particle shows exactly its own colour and alpha,
        // and the pixel tests can expect exact values.
        eng::Bitmap white(4, 4);
        for (auto& v : white.rgba) v = 255;
        ASSERT_TRUE(eng::sdl::savePngFile(white, (res / "dot.png").string()));
        std::ofstream(res / "pop.wav") << "RIFF";  // the headless device only records plays
        // Fetched once app's runtime exists, because each runtime has a system of its own. Without
        // the listener below nothing would advance: emission, motion and ageing happen in
        // update().
        ps = &eng::particles();
        // As the play scene's per-frame step does.
        app.rt().addFrameListener([this] { ps->update(); });
    }

    // A type that stands still, fully opaque, for ten seconds.
    static eng::ParticleProperties still() {
        // Fields not set here keep their defaults, so each test changes only what it looks at. Ten
        // seconds is 300 frames, long enough that particle counts can be read as release counts
        // with no deaths mixed in.
        eng::ParticleProperties p;
        p.image = "dot.png";
        p.imageSize = {8, 8};
        p.lifeTime = 10000;
        return p;
    }

    // An emitter E with type T attached; returns the emitter.
    std::shared_ptr<eng::Emitter> emitterWith(const eng::ParticleProperties& type, float rate = 1,
                                              double emissionTime = 500, double delay = 0) {
        // The emitter stands at the centre of the 480 by 320 screen. The names E and T are fixed,
        // so a test that calls this in a loop must call cleanUp() between rounds.
        auto e = ps->createEmitter("E", 240, 160, 0, false, false);
        ps->createParticleType("T", type);
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(ps->attachParticleType("E", "T", rate, emissionTime, delay));
        return e;
    }

    // Starts the emitter during the next frame, before that frame's update, as
    // a touch handler does; returns that frame.
    int startNextFrame(const std::string& name, bool oneShot) {
        // The name is captured by value, as the timer runs after this function has returned. The
        // timer fires before the frame listener, so a start without delay releases in that same
        // frame, which is frame 0 in the tests' counting.
        app.rt().performWithDelay(0, [this, name, oneShot] { ps->startEmitter(name, oneShot); });
        return app.rt().frame() + 1;
    }
};

// A one-shot start reads the rate as a number of particles, not as particles per second: rate 6
// gives six at once, although the emission time is 500 ms. Only the delay moves the release.
TEST_F(ParticlesTest, BurstReleasesItsRateAtOnceAndEachParticleDiesAtItsLifeTime) {
    struct Case {
        float rate;
        double lifeMs, delayMs;
        std::size_t count;
        // The release frame counts as the first frame alive. In the last case the delay of 100 ms
        // puts the release on frame 3, the particles are there on frames 3, 4 and 5, and frame 6
        // finds them gone.
        int releaseFrame, framesAlive;  // frames counted from the start's frame
    };
    const std::vector<Case> cases{
        {6, 500, 0, 6, 0, 15},
        {1, 1000, 0, 1, 0, 30},
        {5, 100, 100, 5, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", life " << c.lifeMs << " ms");
        auto type = still();
        type.lifeTime = static_cast<float>(c.lifeMs);
        auto e = emitterWith(type, c.rate, 500, c.delayMs);
        startNextFrame("E", true);
        // Runs up to the frame just before the release: the 1 is the start's own frame, the -1
        // stops short of the release. With releaseFrame 0 this runs no frame at all, and the start
        // is still waiting.
        app.frames(1 + c.releaseFrame - 1);
        EXPECT_EQ(e->particles().size(), 0u);
        app.frames(1);
        EXPECT_EQ(e->particles().size(), c.count);
        // Checks both sides of the end of life: still the full count on the last frame alive, none
        // one frame later.
        app.frames(c.framesAlive - 1);
        EXPECT_EQ(e->particles().size(), c.count);
        app.frames(1);
        EXPECT_EQ(e->particles().size(), 0u);
        app.frames(60);  // one burst only
        EXPECT_EQ(e->particles().size(), 0u);
        ps->cleanUp();
    }
}

// A normal start spreads the releases: the gap is 30 / rate frames and the total is rate times
// emission time. Rate 10 for 500 ms gives five particles on frames 0, 3, 6, 9 and 12; rate 6 after
// 100 ms gives three, on frames 3, 8 and 13.
TEST_F(ParticlesTest, NormalStartReleasesByItsRateForItsEmissionTimeAfterItsDelay) {
    struct Case {
        float rate;
        double emissionMs, delayMs;
        int firstFrame, every, total;  // frames counted from the start's frame
    };
    const std::vector<Case> cases{
        {10, 500, 0, 0, 3, 5},
        {30, 500, 200, 6, 1, 15},
        {6, 500, 100, 3, 5, 3},
        {1, 500, 0, 0, 1, 1},  // half a particle's worth still releases the first at once
        {0, 500, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", " << c.emissionMs << " ms after "
                                        << c.delayMs << " ms");
        auto e = emitterWith(still(), c.rate, c.emissionMs, c.delayMs);
        const int startFrame = startNextFrame("E", false);
        std::vector<int> releases;  // frame of each particle, from the start's frame
        std::size_t seen = 0;
        // 90 frames are 3 s, well past the longest delay and emission together, so a release too
        // many would be seen. No particle dies in that time, so the list only grows.
        for (int i = 0; i < 90; ++i) {
            app.frames(1);
            // A loop and not an if, so that several particles released in one frame are each
            // recorded.
            for (; seen < e->particles().size(); ++seen) releases.push_back(app.rt().frame() - startFrame);
        }
        std::vector<int> expected;
        for (int k = 0; k < c.total; ++k) expected.push_back(c.firstFrame + k * c.every);
        EXPECT_EQ(releases, expected);
        EXPECT_FALSE(e->emitting());
        ps->cleanUp();
    }
}

// Starting a running emitter begins its emission time anew and keeps the particles already out.
// Two come from the cut-off first cycle and three from the second, so five; finishing both cycles
// would give six.
TEST_F(ParticlesTest, StartingAgainRestartsTheEmissionAndALoopingEmitterRepeatsUntilStopped) {
    auto e = emitterWith(still(), 30, 100);  // three particles per cycle, one a frame
    startNextFrame("E", false);
    app.frames(2);
    ps->startEmitter("E");
    app.frames(10);
    EXPECT_EQ(e->particles().size(), 2u + 3u);

    ps->cleanUp();
    auto looping = ps->createEmitter("L", 240, 160, 0, false, true);
    ps->createParticleType("T", still());
    ps->attachParticleType("L", "T", 30, 100, 0);
    // A cycle here is 100 ms, or three particles. 30 particles in 30 frames show that ten cycles
    // follow each other with no frame lost between them.
    startNextFrame("L", false);
    app.frames(30);
    EXPECT_EQ(looping->particles().size(), 30u);
    EXPECT_TRUE(looping->emitting());
    ps->stopEmitter("L");
    // Stopping ends the emission only. The particles already released live on, so the count stays
    // at 30 instead of falling to zero.
    app.frames(30);
    EXPECT_EQ(looping->particles().size(), 30u);
    EXPECT_FALSE(looping->emitting());
}

// One particle of a burst from an emitter at (240, 160), looked at n frames after its release.
TEST_F(ParticlesTest, AParticleMovesFadesGrowsAndTurnsAsItsValuesSay) {
    using Props = eng::ParticleProperties;
    using Look = std::function<float(const eng::Emitter&)>;
    // The looks use at(0), which throws when the burst released nothing, so such a case fails
    // instead of reading outside the list.
    const Look x = [](const eng::Emitter& e) { return e.particles().at(0).x; };
    const Look y = [](const eng::Emitter& e) { return e.particles().at(0).y; };
    const Look alpha = [](const eng::Emitter& e) { return e.particles().at(0).alpha; };
    const Look scale = [](const eng::Emitter& e) { return e.particles().at(0).scale; };
    const Look rotation = [](const eng::Emitter& e) { return e.particles().at(0).rotation; };
    const Look red = [](const eng::Emitter& e) { return e.particles().at(0).colour().r; };
    const Look green = [](const eng::Emitter& e) { return e.particles().at(0).colour().g; };
    const Look blue = [](const eng::Emitter& e) { return e.particles().at(0).colour().b; };
    const Look count = [](const eng::Emitter& e) { return static_cast<float>(e.particles().size()); };
    // The origin is the emitter's position at release and not the particle's own starting point:
    // on a ring of radius 25 the distance is already 25 at frame 0.
    const Look distance = [](const eng::Emitter& e) {
        const auto& p = e.particles().at(0);
        return std::hypot(p.x - p.originX, p.y - p.originY);
    };
    // 1 when the particle's top points straight at where it was released from.
    const Look facing = [](const eng::Emitter& e) {
        // Rotation is clockwise in degrees with 0 pointing up, and y grows downwards, so the
        // particle's top points along (sin r, -cos r). The result is the cosine of the angle
        // between that and the way to the origin. It needs d above zero, so the cases that use it
        // release on a ring.
        const auto& p = e.particles().at(0);
        const float d = std::hypot(p.originX - p.x, p.originY - p.y);
        const float r = p.rotation * 3.14159265f / 180;
        return (std::sin(r) * (p.originX - p.x) - std::cos(r) * (p.originY - p.y)) / d;
    };
    // The emitter values are applied before the start. frames counts from the release, so 0 looks
    // at the particle as it was released.
    struct Case {
        const char* what;
        std::function<void(Props&)> set;
        float emitterRotation, emitterScale, emitterY;
        int frames;
        Look look;
        float want;
    };
    // Ten frames are a third of a second, so speed 60 carries 20 units. Each frame moves first and
    // changes the speed after: with a change of -60 the speed drops by 2 a frame, and 60 + 58 +
    // ... + 42, over 30, gives 17, hence 143. Weight follows the same order: its steps of 0, 0.1,
    // ... 0.9 add up to 4.5. Speed 600 from y 10 reaches -10 in one frame; the bounce halves the
    // speed and sends it back through 0 to 10 on frame 3.
    const std::vector<Case> cases{
        {"start speed carries it up", [](Props& p) { p.startSpeed = 60; }, 0, 1, 160, 10, y, 140},
        {"speed change slows it", [](Props& p) { p.startSpeed = 60, p.speedChange = -60; }, 0, 1, 160, 10, y, 143},
        {"negative speed goes backwards", [](Props& p) { p.startSpeed = -60; }, 0, 1, 160, 10, y, 180},
        {"weight pulls it down", [](Props& p) { p.weight = 0.09f; }, 0, 1, 160, 10, y, 164.5f},
        {"the emitter's rotation turns it", [](Props& p) { p.startSpeed = 60, p.usesTheEmitterRotation = true; },
         90, 1, 160, 10, x, 260},
        {"unless the type ignores it", [](Props& p) { p.startSpeed = 60; }, 90, 1, 160, 10, y, 140},
        {"the emitter's scale scales the motion", [](Props& p) { p.startSpeed = 60; }, 0, 0.5f, 160, 10, y, 150},
        {"fades in", [](Props& p) { p.startAlpha = 0.2f, p.fadeInSpeed = 3, p.fadeOutDelay = 500, p.fadeOutSpeed = -1.5f; },
         0, 1, 160, 5, alpha, 0.7f},
        {"fade-in stops at full", [](Props& p) { p.startAlpha = 0.2f, p.fadeInSpeed = 3, p.fadeOutDelay = 500, p.fadeOutSpeed = -1.5f; },
         0, 1, 160, 14, alpha, 1},
        {"fades out after the delay", [](Props& p) { p.startAlpha = 0.2f, p.fadeInSpeed = 3, p.fadeOutDelay = 500, p.fadeOutSpeed = -1.5f; },
         0, 1, 160, 20, alpha, 0.7f},
        {"fade-out stops at nothing", [](Props& p) { p.startAlpha = 0.2f, p.fadeInSpeed = 3, p.fadeOutDelay = 500, p.fadeOutSpeed = -1.5f; },
         0, 1, 160, 60, alpha, 0},
        {"grows", [](Props& p) { p.startScale = 0.1f, p.scaleGrowth = 3, p.maximumScale = 0.5f; }, 0, 1, 160, 2, scale, 0.3f},
        {"growth stops at the maximum", [](Props& p) { p.startScale = 0.1f, p.scaleGrowth = 3, p.maximumScale = 0.5f; },
         0, 1, 160, 10, scale, 0.5f},
        {"a start above the maximum is capped", [](Props& p) { p.startScale = 2, p.maximumScale = 1; }, 0, 1, 160, 0, scale, 1},
        {"spins", [](Props& p) { p.rotationSpeed = 90; }, 0, 1, 160, 10, rotation, 30},
        {"turns with its motion instead", [](Props& p) { p.rotationSpeed = 90, p.startSpeed = 60, p.usesTheEmitterRotation = true, p.turnsWithItsMotion = true; },
         90, 1, 160, 10, rotation, 90},
        {"colour changes", [](Props& p) { p.startColour = {1, 0.5f, 0}, p.colourChange = {-0.3f, 0.3f, 0.3f}; }, 0, 1, 160, 30, red, 0.7f},
        {"colour stays within full", [](Props& p) { p.startColour = {1, 0.5f, 0}, p.colourChange = {-0.3f, 0.3f, 0.3f}; }, 0, 1, 160, 90, green, 1},
        {"colour keeps changing", [](Props& p) { p.startColour = {1, 0.5f, 0}, p.colourChange = {-0.3f, 0.3f, 0.3f}; }, 0, 1, 160, 90, blue, 0.9f},
        {"shape 0 starts at the emitter", [](Props& p) { p.emissionShape = 0, p.emissionRadius = 50; }, 0, 0.5f, 160, 0, distance, 0},
        {"shape 2 starts on the scaled ring", [](Props& p) { p.emissionShape = 2, p.emissionRadius = 50; }, 0, 0.5f, 160, 0, distance, 25},
        {"faces the emitter at release", [](Props& p) { p.emissionShape = 2, p.emissionRadius = 50, p.facesTheEmitter = true, p.rotationVariation = 360; },
         0, 1, 160, 0, facing, 1},
        {"and while it flies", [](Props& p) { p.emissionShape = 2, p.emissionRadius = 50, p.facesTheEmitter = true, p.startSpeed = -300, p.usesTheEmitterRotation = true; },
         130, 0.45f, 160, 20, facing, 1},
        {"bounces at the top edge", [](Props& p) { p.startSpeed = 600, p.bouncesAtTheScreensEdges = {false, true}, p.bounciness = 0.5f; },
         0, 1, 10, 3, y, 10},
        {"flies off without bouncing", [](Props& p) { p.startSpeed = 600; }, 0, 1, 10, 3, y, -50},
        {"is removed outside the screen", [](Props& p) { p.startSpeed = 600, p.removedOutsideTheScreen = true; }, 0, 1, 10, 1, count, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto type = still();
        // The type is filled in before it is registered, and the emitter's rotation, place and
        // scale are set before the start, so that the release already sees them.
        c.set(type);
        auto e = emitterWith(type);
        e->rotation = c.emitterRotation;
        e->y = c.emitterY;
        ps->setEmitterScale("E", c.emitterScale);
        startNextFrame("E", true);
        app.frames(1 + c.frames);
        // Near and not equal, since the values are built up from many small float steps.
        EXPECT_NEAR(c.look(*e), c.want, 1e-3);
        ps->cleanUp();
    }
}

// Speed, alpha and scale variations only add to the start value: speed 100 with variation 25 lies
// from 100 up to 125. The direction spread is the full width around the heading, so 1 degree means
// at most half a degree to either side of 90.
TEST_F(ParticlesTest, RandomSpreadsStayWithinTheirRanges) {
    auto type = still();
    type.startSpeed = 100, type.speedVariation = 25;
    type.directionSpread = 1, type.usesTheEmitterRotation = true;
    type.startAlpha = 0, type.alphaVariation = 0.25f;
    type.startScale = 0.01f, type.scaleVariation = 0.25f;
    type.rotationVariation = 360;
    auto e = emitterWith(type, 200);
    e->rotation = 90;
    startNextFrame("E", true);
    // Only the release frame is run, so the values are still the ones drawn at random, before
    // motion or fading changes them.
    app.frames(1);
    ASSERT_EQ(e->particles().size(), 200u);
    float lowSpeed = 1e9f, highSpeed = -1e9f;
    for (const auto& p : e->particles()) {
        EXPECT_GE(p.speed, 100);
        EXPECT_LT(p.speed, 125);
        lowSpeed = std::min(lowSpeed, p.speed), highSpeed = std::max(highSpeed, p.speed);
        // Turns the direction back into degrees clockwise from up; the minus sign is there because
        // y grows downwards. Due right, (1, 0), gives 90.
        const float heading = std::atan2(p.directionX, -p.directionY) * 180 / 3.14159265f;
        EXPECT_NEAR(heading, 90, 0.5f + 1e-3f);
        EXPECT_GE(p.alpha, 0);
        EXPECT_LE(p.alpha, 0.25f);
        EXPECT_GE(p.scale, 0.01f);
        EXPECT_LT(p.scale, 0.26f);
        EXPECT_GE(p.rotation, 0);
        EXPECT_LT(p.rotation, 360);
    }
    // A real spread, not one value for all.
    EXPECT_GT(highSpeed - lowSpeed, 10);
}

// The sound belongs to the start and not to the particles: six particles make one sound, and
// one-shot and normal starts both play it. The delay counts from each start, so 1000 ms means 30
// frames later.
TEST_F(ParticlesTest, EmitterSoundPlaysAtEveryStartAfterItsDelay) {
    struct Case {
        double delayMs;
        int framesAfterStart;
    };
    const std::vector<Case> cases{{0, 0}, {100, 3}, {1000, 30}};
    const int pop = app.rt().loadSound("pop.wav");
    ASSERT_GT(pop, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.delayMs << " ms");
        auto e = emitterWith(still(), 6);
        ASSERT_TRUE(ps->setEmitterSound("E", pop, c.delayMs, {0, 0}));
        // The record of played sounds runs on through the cases and is not emptied by cleanUp(),
        // so each case counts from where it began.
        const std::size_t before = app.rt().playedSounds().size();
        const int first = startNextFrame("E", true);
        // 40 frames outlast the longest delay of 30, so the first sound is out before the second
        // start.
        app.frames(40);
        const int second = startNextFrame("E", false);
        app.frames(40);
        const auto& played = app.rt().playedSounds();
        ASSERT_EQ(played.size(), before + 2);
        EXPECT_EQ(played[before].file, "pop.wav");
        EXPECT_EQ(played[before].frame, first + c.framesAfterStart);
        EXPECT_EQ(played[before + 1].frame, second + c.framesAfterStart);
        ps->cleanUp();
    }
}

TEST_F(ParticlesTest, ChangingTheStartColourTakesEffectForNewParticlesOnly) {
    auto type = still();
    type.startColour = {1, 0.847f, 0};
    auto e = emitterWith(type);
    startNextFrame("E", true);
    app.frames(1);
    ASSERT_NE(ps->typeProperties("T"), nullptr);
    // typeProperties() gives access to the registered type itself, so the change needs no new
    // attachment. A released particle has its own colour: the first keeps green 0.847 while the
    // second comes out with the new values. An unknown name gives null.
    ps->typeProperties("T")->startColour = {0.282f, 0, 1};
    startNextFrame("E", true);
    app.frames(1);
    ASSERT_EQ(e->particles().size(), 2u);
    EXPECT_FLOAT_EQ(e->particles()[0].colour().g, 0.847f);
    EXPECT_FLOAT_EQ(e->particles()[1].colour().r, 0.282f);
    EXPECT_FLOAT_EQ(e->particles()[1].colour().g, 0);
    EXPECT_EQ(ps->typeProperties("none"), nullptr);
}

// The clean-up must also reach what lies outside the system's own lists: the emitters' places in
// the scene and the sound still waiting on its delay. The test holds on to both emitters so that
// it can look at them afterwards.
TEST_F(ParticlesTest, CleanUpLeavesNoEmitterNoParticleNoTypeAndNoWaitingWork) {
    auto scene = eng::newGroup();
    const int pop = app.rt().loadSound("pop.wav");
    auto sparkle = ps->createEmitter("E1", 100, 100, 0, false, false);
    auto burst = ps->createEmitter("E3", 348, 254, 0, true, true);
    scene->insert(sparkle);
    scene->insert(burst);
    ps->createParticleType("FairyDust", still());
    ps->createParticleType("BigSplat", still());
    ps->attachParticleType("E1", "FairyDust", 10, 500, 0);
    ps->attachParticleType("E3", "BigSplat", 30, 100, 0);
    ps->setEmitterSound("E3", pop, 1000);
    startNextFrame("E1", false);
    startNextFrame("E3", false);
    // Two frames are enough for particles to be out, while the sound, due 30 frames after the
    // start, is still waiting when the clean-up comes.
    app.frames(2);
    ASSERT_GT(ps->particleCount(), 0u);
    const std::size_t sounds = app.rt().playedSounds().size();

    ps->cleanUp();
    EXPECT_EQ(ps->emitterCount(), 0u);
    EXPECT_EQ(ps->typeCount(), 0u);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_EQ(ps->emitter("E1"), nullptr);
    EXPECT_TRUE(sparkle->removed());
    EXPECT_TRUE(burst->particles().empty());
    EXPECT_EQ(scene->numChildren(), 0u);
    // The names are gone too, so starting or attaching by an old name returns false and does
    // nothing.
    EXPECT_FALSE(ps->startEmitter("E3"));
    EXPECT_FALSE(ps->attachParticleType("E1", "FairyDust", 10, 500, 0));

    app.frames(60);
    EXPECT_EQ(app.rt().playedSounds().size(), sounds);  // the delayed pop never comes
    EXPECT_TRUE(burst->particles().empty());
    app.shot();

    // The system works afresh after a clean-up, as on the next visit.
    auto again = emitterWith(still(), 6);
    startNextFrame("E", true);
    app.frames(1);
    EXPECT_EQ(again->particles().size(), 6u);
}

// An emitter can vanish with its scene while the system still has it registered. The update has to
// drop it and carry on with the others.
TEST_F(ParticlesTest, RemovedEmitterGroupDoesNotBreakTheUpdate) {
    auto scene = eng::newGroup();
    auto e = emitterWith(still(), 30, 1000);
    scene->insert(e);
    auto other = ps->createEmitter("Other", 100, 100, 0, false, false);
    ps->attachParticleType("Other", "T", 30, 1000, 0);
    startNextFrame("E", false);
    startNextFrame("Other", false);
    app.frames(3);
    scene->removeSelf();  // the scene is left without a clean-up
    scene.reset();
    // The removed emitter is dropped during these updates, although the test still holds it: its
    // particles are cleared and its name is free.
    app.frames(10);
    app.shot();
    EXPECT_TRUE(e->particles().empty());
    EXPECT_EQ(ps->emitter("E"), nullptr);
    EXPECT_FALSE(ps->startEmitter("E"));
    EXPECT_EQ(ps->emitterCount(), 1u);
    // One particle a frame for 3 + 10 frames. An emitter outside the removed scene misses no
    // frame, and its 1000 ms of emission are not over yet.
    EXPECT_EQ(other->particles().size(), 13u);
}

// The missing image is reported while the type is set up, not for each particle or each drawing.
// The particles still exist and are counted; they just leave no mark on the screen.
TEST_F(ParticlesTest, AMissingParticleImageIsReportedOnceAndDrawsNothing) {
    const int errors = app.rt().errorCount();
    auto type = still();
    type.image = "nowhere.png";
    auto e = emitterWith(type, 3);
    EXPECT_EQ(app.rt().errorCount(), errors + 1);
    startNextFrame("E", true);
    app.frames(1);
    EXPECT_EQ(e->particles().size(), 3u);
    const auto shot = app.shot();
    // A second drawing, so that a report repeated with every drawing would show in the error
    // count.
    app.shot();
    expectPixelNear(pixelAt(shot, 240, 160), {0, 0, 0}, 0, "nothing drawn");
    EXPECT_EQ(app.rt().errorCount(), errors + 1);
    EXPECT_FALSE(ps->attachParticleType("E", "none", 1, 500, 0));
    EXPECT_FALSE(ps->attachParticleType("none", "T", 1, 500, 0));
}

// A released particle lives in the coordinates of the emitter's parent group. It ignores later
// moves of the emitter but follows the group.
TEST_F(ParticlesTest, ParticlesAreDrawnWhereTheyWereReleasedInTheirEmittersGroup) {
    auto scene = eng::newGroup();
    scene->x = 100;
    auto type = still();
    type.imageSize = {20, 20};
    auto e = emitterWith(type);
    scene->insert(e);
    // 140 inside a group at 100 is 240 on the screen.
    e->x = 140;
    startNextFrame("E", true);
    app.frames(1);
    expectPixelNear(pixelAt(app.shot(), 240, 160), {255, 255, 255}, 0, "released at the emitter");
    e->x = 0, e->y = 0;  // moved after the release
    auto shot = app.shot();
    expectPixelNear(pixelAt(shot, 240, 160), {255, 255, 255}, 0, "stays where released");
    expectPixelNear(pixelAt(shot, 100, 0), {0, 0, 0}, 0, "not at the moved emitter");
    // The particle stays at 140 within the group, so with the group at 0 it appears at 140 on the
    // screen.
    scene->x = 0;
    shot = app.shot();
    expectPixelNear(pixelAt(shot, 140, 160), {255, 255, 255}, 0, "moves with its group");
    expectPixelNear(pixelAt(shot, 240, 160), {0, 0, 0}, 0, "left the old place");

    ps->cleanUp();
    // The fifth argument decides whether the emitter shows a marker; neither emitter has been
    // started, so nothing else can colour these pixels.
    auto marked = ps->createEmitter("M", 60, 60, 0, true, false);
    auto plain = ps->createEmitter("P", 400, 60, 0, false, false);
    shot = app.shot();
    expectPixelNear(pixelAt(shot, 60, 60), {255, 255, 255}, 0, "marker of its own");
    expectPixelNear(pixelAt(shot, 400, 60), {0, 0, 0}, 0, "no marker");
}

TEST_F(ParticlesTest, BlendingAddsSubtractsAndFallsBackWhereTheRendererRefusesSubtraction) {
    // Not every renderer can subtract, so the test asks this one and picks the matching column of
    // expected colours.
    const bool subtracts = app.rt().backend().supportsBlend(eng::Blend::Subtract);
    struct Case {
        const char* what;
        eng::Blend blend;
        eng::Color colour;
        Rgb subtracted, fallenBack;  // over a background of 128 grey
    };
    const std::vector<Case> cases{
        {"normal", eng::Blend::Normal, {1, 0, 0, 1}, {255, 0, 0}, {255, 0, 0}},
        {"additive", eng::Blend::Add, {1, 0, 0, 1}, {255, 128, 128}, {255, 128, 128}},
        // Falling back, what lies below is multiplied by the colour's complement.
        {"subtractive white", eng::Blend::Subtract, {1, 1, 1, 1}, {0, 0, 0}, {0, 0, 0}},
        {"subtractive orange", eng::Blend::Subtract, {1, 0.5f, 0, 1}, {0, 0, 128}, {0, 64, 128}},
        {"subtractive sky", eng::Blend::Subtract, {0.25f, 0.5f, 1, 1}, {64, 0, 0}, {96, 64, 0}},
    };
    // Made before the emitters, so that the particles are drawn over it.
    auto back = eng::newRect(nullptr, 240, 160, 480, 320);
    back->fill = {0.5f, 0.5f, 0.5f, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto type = still();
        type.imageSize = {40, 40};
        type.blending = c.blend;
        type.startColour = c.colour;
        emitterWith(type);
        startNextFrame("E", true);
        app.frames(1);
        const auto shot = app.shot();
        expectPixelNear(pixelAt(shot, 240, 160), subtracts ? c.subtracted : c.fallenBack, 2, "particle");
        // The particle is 40 wide and ends at x 260, so 300 shows the untouched grey.
        expectPixelNear(pixelAt(shot, 300, 160), {128, 128, 128}, 1, "background");
        ps->cleanUp();
    }
}

// A plain TEST, because it needs to end one app and begin another, which the fixture's single app
// does not allow.
TEST(ParticleSystemLifetime, EachRuntimeHasItsOwnSystem) {
    // A weak pointer watches the emitter without keeping it alive. The local e is gone at the end
    // of the block as well, so expiry shows that the runtime's end released the system's own hold
    // on it.
    std::weak_ptr<eng::Emitter> first;
    {
        HeadlessApp app;
        auto e = eng::particles().createEmitter("E", 0, 0, 0, false, false);
        first = e;
        EXPECT_EQ(eng::particles().emitterCount(), 1u);
    }
    EXPECT_TRUE(first.expired());
    HeadlessApp app;
    EXPECT_EQ(eng::particles().emitterCount(), 0u);
    EXPECT_EQ(eng::particles().emitter("E"), nullptr);
}

}  // namespace
