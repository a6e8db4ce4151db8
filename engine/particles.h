#pragma once
// The particle system: named emitters that are display objects, particle
// types made from property tables, emitter sounds, one update per frame and
// a clean-up that removes every emitter and type.
//
// Units, chosen so that values look the same at any frame rate the game runs at:
// - times (emission time, delays, fade-out delay, life time): ms of game time;
//   each update is one frame of the game's frame time;
// - emission rate: particles per second of emission time; a one-shot burst
//   emits `rate` particles (rounded) at once;
// - speeds: content units per second; speed change: units per second, per second;
// - fade-in and fade-out speed: opacity per second; scale growth: size factor
//   per second; rotation speed: degrees per second; colour change: added to
//   each channel (0 to 1) per second;
// - weight: multiples of kParticleGravity, a downward pull on the screen;
// - directions: degrees clockwise from straight up; sizes: content units.
// An emitter's scale scales the whole effect: particle sizes, emission
// radius, speeds and the fall.
//
// Released particles stay where they were released: they live in the
// coordinates of the emitter's group and do not follow an emitter that is
// moved, turned or started again.
//
// Subtractive blending: where the renderer refuses a subtractive mode (SDL's
// software and desktop OpenGL renderers do; OpenGL ES 2 accepts it) what
// lies below minus the particle's colour c is drawn as what lies below times
// the complement 1 - c, with a multiplying blend that every renderer accepts:
// the same colours over white, a little lighter over darker pictures. A white
// picture takes c from its tint; a coloured one keeps its own colours.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/display.h"
#include "engine/fit.h"

namespace eng {

class Texture;

inline constexpr float kParticleGravity = 1000;  // content units per second squared at weight 1

// Where particles start.
enum EmissionShape : int {
    kEmitFromPoint = 0,  // all at the emitter
    kEmitFromRing = 2,   // on a circle of the emission radius around it
};

// A particle type's property table. Fields follow the order of the table the
// game writes, so designated initialisers can be used. A variation adds a
// random amount from 0 up to itself; a direction spread is centred on the
// emission direction.
struct ParticleProperties {
    std::string image;  // resource file
    struct Size {
        float width = 32, height = 32;
    } imageSize;
    float startSpeed = 0;
    float speedVariation = 0;
    float speedChange = 0;
    float directionSpread = 0;
    float startAlpha = 1;
    float alphaVariation = 0;
    float fadeInSpeed = 0;
    float fadeOutDelay = 0;
    float fadeOutSpeed = 0;
    float startScale = 1;
    float scaleVariation = 0;
    float scaleGrowth = 0;
    std::optional<float> maximumScale;  // caps the scale, also a start scale above it
    float weight = 0;
    float rotationVariation = 0;
    float rotationSpeed = 0;
    int emissionShape = kEmitFromPoint;  // unknown codes emit from the point
    float emissionRadius = 0;
    bool facesTheEmitter = false;
    bool turnsWithItsMotion = false;
    bool usesTheEmitterRotation = false;
    struct EdgeBounce {
        bool horizontally = false, vertically = false;
    } bouncesAtTheScreensEdges;
    float bounciness = 1;
    bool removedOutsideTheScreen = false;
    float lifeTime = 1000;
    Blend blending = Blend::Normal;
    Color colourChange{0, 0, 0, 0};  // alpha unused
    Color startColour{1, 1, 1, 1};   // alpha unused
};

// A named type: its table, which the game may change later, and its picture.
struct ParticleType {
    std::string name;
    ParticleProperties properties;
    // The picture and its halvings down to a few pixels, so that each
    // particle is drawn from one about its drawn size.
    struct Sizes {
        std::vector<std::shared_ptr<Texture>> textures;  // the whole picture first
        // The smallest that holds a draw `pixels` device pixels across (the
        // whole picture for 0), or none.
        const Texture* across(float pixels) const;
    };
    // The picture of properties.image, loaded again when the image changes.
    const Sizes& texture();
    // The picture drawn with a multiplying blend where subtraction is refused.
    struct MultipliedLook {
        Sizes texture;
        bool tinted = false;  // a white picture: the tint gives its colour
    };
    const MultipliedLook& multipliedLook();

private:
    Sizes texture_;
    std::optional<std::string> loadedImage_;
    MultipliedLook look_;
    std::optional<std::string> lookImage_;
};

// One live particle, in the coordinates of its emitter's group.
struct Particle {
    std::shared_ptr<ParticleType> type;
    float x = 0, y = 0;
    float originX = 0, originY = 0;  // where its emitter was when it was released
    float directionX = 0, directionY = -1;
    float speed = 0, fall = 0;
    float alpha = 1, scale = 1, rotation = 0;
    float effectScale = 1;  // the emitter's scale at release
    Color startColour;
    int ageFrames = 0;
    double ageMs() const;
    // The start colour moved on by the type's colour change, each channel kept within 0 to 1.
    Color colour() const;
};

// How an emitter's sound is played. The engine plays a sound once on a free
// channel, which is what channel 0 and 0 loops ask for.
struct SoundOptions {
    int channel = 0;
    int loops = 0;
};

class ParticleSystem;

// A display object that releases particles and draws them.
class Emitter : public Object {
public:
    Emitter() : Object(Kind::Emitter) {}
    bool showsMarker = false;
    bool loops = false;
    const std::vector<Particle>& particles() const { return particles_; }
    // Whether it is still releasing particles; a looping emitter is until stopped.
    bool emitting() const;
    void draw(DrawContext& ctx, const Affine& world, float alpha) override;

protected:
    void onRemoved() override;

private:
    friend class ParticleSystem;
    struct Attachment {
        std::shared_ptr<ParticleType> type;
        float rate = 0;
        double emissionTime = 0, delay = 0;
        int released = 0;
        bool done = true;
    };
    struct EmitterSound {
        int id = 0;
        double delay = 0;
        SoundOptions options;
    };

    void start(bool oneShot);
    void stop();
    void advance(std::mt19937& random, const Fit& fit);
    void moveParticles(const Fit& fit);
    void releaseDue(std::mt19937& random);
    void release(const std::shared_ptr<ParticleType>& type, int count, std::mt19937& random);
    double clockMs() const;

    std::vector<Attachment> attachments_;
    std::vector<Particle> particles_;
    std::optional<EmitterSound> sound_;
    bool soundDue_ = false;
    bool running_ = false;  // started and not stopped
    bool oneShot_ = false;
    int clockFrames_ = 0;  // updates since the last start
    std::shared_ptr<Texture> marker_;
};

class ParticleSystem {
public:
    // The seed fixes the random spreads, so a run with the same clock repeats.
    explicit ParticleSystem(std::uint32_t seed) : random_(seed) {}
    // Seeded from the running runtime's clock.
    ParticleSystem();

    // Makes an emitter on the stage (the game inserts it into its group);
    // an emitter of the same name is removed first.
    std::shared_ptr<Emitter> createEmitter(const std::string& name, float x, float y, float rotation,
                                           bool showsMarker, bool loops);
    // The emitter's display object, or nullptr when there is none (or it was removed).
    std::shared_ptr<Emitter> emitter(const std::string& name) const;

    // Makes (or remakes) a type; its picture is loaded now.
    void createParticleType(const std::string& name, const ParticleProperties& properties);
    // The type's table, for changing a property later; new particles take the change.
    ParticleProperties* typeProperties(const std::string& name);

    // False when the emitter or the type does not exist.
    bool attachParticleType(const std::string& emitterName, const std::string& typeName, float rate,
                            double emissionTimeMs, double delayMs);
    bool setEmitterScale(const std::string& emitterName, float scale);
    // The sound (an id from rt().loadSound; the game releases it) plays at every start after delayMs.
    bool setEmitterSound(const std::string& emitterName, int soundId, double delayMs, SoundOptions options = {});

    // A normal start releases each attached type by its rate over its emission
    // time, after its delay; a one-shot burst releases one burst of each.
    // Starting again restarts the emission; particles already out live on.
    bool startEmitter(const std::string& emitterName, bool oneShot = false);
    bool stopEmitter(const std::string& emitterName);

    // Advances every emitter and particle by one frame. The game calls it
    // from its per-frame step.
    void update();
    // Removes every emitter, with its particles, and every type.
    void cleanUp();

    std::size_t emitterCount() const;
    std::size_t typeCount() const { return types_.size(); }
    std::size_t particleCount() const;

private:
    struct NamedEmitter {
        std::string name;
        Handle<Emitter> emitter;
    };
    std::shared_ptr<ParticleType> type(const std::string& name) const;
    void forgetRemovedEmitters();

    std::vector<NamedEmitter> emitters_;  // in the order made
    std::vector<std::shared_ptr<ParticleType>> types_;
    std::mt19937 random_;
};

// The running runtime's particle system: one of its services, made on first
// use and ended with it.
ParticleSystem& particles();

}  // namespace eng
