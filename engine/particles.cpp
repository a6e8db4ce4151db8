/*
 * Runs particle effects: emitters on the stage release particles of named types, move them frame
 * by frame and draw them as tinted textures. A ParticleSystem finds types and emitters by name,
 * and its update calls advance on each live emitter, which first moves its particles, then
 * releases those due, then steps its clock. Time is kept as frame counts and turned into
 * milliseconds when needed. A particle copies its starting values at release but reads the rest
 * from its shared ParticleType, so changing a type's properties also affects particles in flight.
 * Draw picks a prepared texture near the size on screen.
 */
#include "engine/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/resample.h"
#include "engine/runtime.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr double kTimeSlack = 1e-6;  // ms; frame times are sums of thirds
constexpr int kMarkerSize = 16;

float radians(float degrees) { return degrees * kPi / 180.0f; }
float degrees(float radians) { return radians * 180.0f / kPi; }

// A random amount from 0 up to (not including) the amount; negative amounts go down.
float vary(std::mt19937& random, float amount) {
    // With no amount the generator is left untouched, so a property without variation does not
    // shift the random sequence of the others.
    if (amount == 0) return 0;
    float u = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    if (u >= 1) u = 0;  // float rounding can reach the upper end
    return u * amount;
}

// The heading of a direction given in degrees clockwise from straight up.
void heading(float angleDegrees, float& dx, float& dy) {
    // Screen y grows downwards, hence the minus on the cosine: 0 degrees gives (0, -1), straight
    // up, and 90 gives (1, 0), to the right. angleOf is the inverse and yields -180 to 180.
    dx = std::sin(radians(angleDegrees));
    dy = -std::cos(radians(angleDegrees));
}

// The angle, clockwise from straight up, of the vector (dx, dy).
float angleOf(float dx, float dy) { return degrees(std::atan2(dx, -dy)); }

float finiteOrZero(double v) { return std::isfinite(v) ? static_cast<float>(v) : 0.0f; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A thin ring with a dot in the middle, to show where a marked emitter stands.
Bitmap markerBitmap() {
    Bitmap b(kMarkerSize, kMarkerSize);
    // The centre is 7.5, between pixels, so the marker is symmetric. The ring takes distances
    // above 6 and up to 8; the dot takes the twelve pixels nearer than 1.6.
    const float c = (kMarkerSize - 1) / 2.0f;
    for (int y = 0; y < kMarkerSize; ++y)
        for (int x = 0; x < kMarkerSize; ++x) {
            const float d = std::hypot(x - c, y - c);
            if ((d > c - 1.5f && d <= c + 0.5f) || d < 1.6f) {
                std::uint8_t* p = b.pixel(x, y);
                p[0] = p[1] = p[2] = p[3] = 255;
            }
        }
    return b;
}

// Particles are kept in the coordinates of the emitter's parent, so moving or turning the emitter
// leaves those already released where they are. Without a parent the identity is used.
Affine groupTransform(const Object& o) { return o.parent() ? worldTransform(*o.parent()) : Affine{}; }

}  // namespace

// ---- ParticleType, Particle ----

namespace {

// A picture whose every shown pixel is white takes its colour from the tint.
bool isWhiteShape(const Bitmap& b) {
    // Slightly less than 255 still counts as white, which tolerates small rounding in the picture.
    // Fully transparent pixels are ignored, whatever colour they carry.
    constexpr int kWhite = 253;
    for (std::size_t i = 0; i < b.rgba.size(); i += 4)
        if (b.rgba[i + 3] != 0 && (b.rgba[i] < kWhite || b.rgba[i + 1] < kWhite || b.rgba[i + 2] < kWhite)) return false;
    return true;
}

// Premultiplied colours for the multiplying blend: a white shape keeps its
// opacity (the complement of the tint gives the colour at each draw), a
// coloured picture the complement of its colours.
Bitmap multipliedColours(const Bitmap& b, bool whiteShape) {
    // Example for a coloured picture at opacity 128: a channel of 255 becomes 0 and a channel of 0
    // becomes 128. Adding 127 before dividing by 255 rounds to the nearest value.
    Bitmap out(b.width, b.height);
    for (std::size_t i = 0; i < b.rgba.size(); i += 4) {
        const unsigned a = b.rgba[i + 3];
        for (std::size_t ch = 0; ch < 3; ++ch)
            out.rgba[i + ch] = static_cast<std::uint8_t>(whiteShape ? a : (a * (255u - b.rgba[i + ch]) + 127u) / 255u);
        out.rgba[i + 3] = static_cast<std::uint8_t>(a);
    }
    return out;
}

// The picture and its halvings, each the average of the one before, down to
// the last one at least kSmallest pixels across; each made a texture as
// `look` gives it.
template <class Look>
ParticleType::Sizes halvings(Bitmap picture, Look look) {
    constexpr int kSmallest = 8;
    ParticleType::Sizes sizes;
    for (;;) {
        if (auto t = rt().makeTexture(look(picture))) sizes.textures.push_back(std::move(t));
        // Both halves must reach the limit, so a 64 by 64 picture yields 64, 32, 16 and 8, while a
        // 64 by 12 one stays at its full size only.
        if (picture.width / 2 < kSmallest || picture.height / 2 < kSmallest) break;
        picture = shrunk(picture, picture.width / 2, picture.height / 2);
    }
    return sizes;
}

}  // namespace

const Texture* ParticleType::Sizes::across(float pixels) const {
    // The list runs from largest to smallest, so searching from the back finds the smallest
    // texture that still covers the wanted size. With sizes 64, 32, 16 and 8, a request for 20
    // gets 32; a request for 100 gets the largest, 64, which is then enlarged.
    if (textures.empty()) return nullptr;
    for (auto t = textures.rbegin(); t != textures.rend(); ++t)
        if (static_cast<float>(std::max((*t)->width(), (*t)->height())) >= pixels) return t->get();
    return textures.front().get();
}

const ParticleType::Sizes& ParticleType::texture() {
    // The cache is keyed by the image name, so assigning another name to the properties reloads at
    // the next call. Without a runtime the name is not recorded, which leaves the load to a later
    // call.
    if (loadedImage_ == properties.image || !Runtime::exists()) return texture_;
    // Tried once per image name, so a missing picture is reported once and drawn as nothing.
    loadedImage_ = properties.image;
    texture_ = {};
    auto picture = properties.image.empty() ? std::nullopt : rt().decodeFile(properties.image, Dir::Resource, true);
    // The explicit reference return type keeps the lambda from copying the whole bitmap for each
    // size.
    if (picture)
        texture_ = halvings(std::move(*picture), [](const Bitmap& b) -> const Bitmap& { return b; });
    if (texture_.textures.empty() && !properties.image.empty())
        rt().reportError("cannot load particle image '" + properties.image + "'");
    return texture_;
}

const ParticleType::MultipliedLook& ParticleType::multipliedLook() {
    if (lookImage_ == properties.image || !Runtime::exists()) return look_;
    lookImage_ = properties.image;
    look_ = {};
    auto picture = properties.image.empty() ? std::nullopt : rt().decodeFile(properties.image, Dir::Resource, true);
    if (!picture) {
        if (!properties.image.empty()) rt().reportError("cannot load particle image '" + properties.image + "'");
        return look_;
    }
    // Must be set before halvings runs, because its lambda reads look_.tinted for every size.
    // Deciding once on the full picture also keeps all sizes on the same kind of colouring.
    look_.tinted = isWhiteShape(*picture);
    look_.texture =
        halvings(std::move(*picture), [this](const Bitmap& b) { return multipliedColours(b, look_.tinted); });
    return look_;
}

double Particle::ageMs() const { return ageFrames * rt().frameMs(); }

Color Particle::colour() const {
    // The colour is computed from age rather than accumulated. A start of 0.2 with a change of 0.5
    // per second gives 0.7 after one second and stays at 1 from 1.6 seconds on.
    const float s = static_cast<float>(ageMs() / 1000.0);
    const Color& change = type->properties.colourChange;
    return Color{clamp01(startColour.r + change.r * s), clamp01(startColour.g + change.g * s),
                 clamp01(startColour.b + change.b * s), 1};
}

// ---- Emitter ----

bool Emitter::emitting() const {
    // Tells whether more particles may still be released, not whether some are visible. A looping
    // emitter that was not started as a one-shot counts until stopped; others count until each
    // attachment is done.
    if (!running_) return false;
    if (loops && !oneShot_) return true;
    return std::any_of(attachments_.begin(), attachments_.end(), [](const Attachment& a) { return !a.done; });
}

double Emitter::clockMs() const { return clockFrames_ * rt().frameMs(); }

void Emitter::start(bool oneShot) {
    // Restarting rewinds the clock and the attachments but keeps the particles already in flight.
    running_ = true;
    oneShot_ = oneShot;
    clockFrames_ = 0;
    for (auto& a : attachments_) a.released = 0, a.done = false;
    soundDue_ = false;
    if (!sound_) return;
    if (sound_->delay <= 0)
        rt().playSound(sound_->id);
    else
        soundDue_ = true;
}

void Emitter::stop() {
    // Only the release ends here; advance goes on moving the remaining particles until they
    // expire.
    running_ = false;
    for (auto& a : attachments_) a.done = true;
}

void Emitter::advance(std::mt19937& random, const Fit& fit) {
    // Moving comes before releasing, so a new particle is first drawn at its birth position with
    // age zero. The clock steps last, so the first advance after start sees time 0.
    moveParticles(fit);
    releaseDue(random);
    if (soundDue_ && sound_ && clockMs() + kTimeSlack >= sound_->delay) {
        // Only start sets this flag again, so a delayed sound is not repeated by each cycle of a
        // looping emitter.
        soundDue_ = false;
        rt().playSound(sound_->id);
    }
    ++clockFrames_;
}

void Emitter::moveParticles(const Fit& fit) {
    const auto frameSeconds = static_cast<float>(rt().frameMs() / 1000.0);
    const Affine group = groupTransform(*this);
    // Turns the visible area's corner from device pixels into content units: an offset of 40 at
    // factor 2 puts the left edge at -20.
    const float left = -fit.offsetX / fit.factor, top = -fit.offsetY / fit.factor;
    const float right = left + fit.visibleWidth, bottom = top + fit.visibleHeight;
    for (auto& p : particles_) {
        const ParticleProperties& t = p.type->properties;
        // The velocity is taken before speed and fall change, and the bounce tests below use this
        // same velocity. The fall is kept apart from the directed speed and is not scaled here,
        // since gravity is already scaled as it is added.
        const float vx = p.directionX * p.speed * p.effectScale;
        const float vy = p.directionY * p.speed * p.effectScale + p.fall;
        p.x += vx * frameSeconds;
        p.y += vy * frameSeconds;
        p.speed += t.speedChange * frameSeconds;
        p.fall += t.weight * kParticleGravity * p.effectScale * frameSeconds;
        ++p.ageFrames;
        // Both fade speeds are added to the opacity, so fading out takes a negative fadeOutSpeed:
        // at -2 per second a fully opaque particle vanishes in half a second.
        const bool fadingOut = p.ageMs() + kTimeSlack >= t.fadeOutDelay;
        p.alpha = clamp01(p.alpha + (fadingOut ? t.fadeOutSpeed : t.fadeInSpeed) * frameSeconds);
        p.scale = std::max(0.0f, p.scale + t.scaleGrowth * frameSeconds);
        if (t.maximumScale) p.scale = std::min(p.scale, *t.maximumScale);
        // The origin is the emitter's position at release, not its present one. A zero vector has
        // no heading, so a particle exactly on its origin falls through to the other rules.
        if (t.facesTheEmitter && (p.originX != p.x || p.originY != p.y))
            p.rotation = angleOf(p.originX - p.x, p.originY - p.y);
        else if (t.turnsWithItsMotion && (vx != 0 || vy != 0))
            p.rotation = angleOf(vx, vy);
        else
            p.rotation += t.rotationSpeed * frameSeconds;

        // The screen's edges are those of the visible area, in content units.
        float sx, sy;
        group.apply(p.x, p.y, sx, sy);
        // A bounce needs the particle to be past the edge and still moving outwards. Without the
        // second condition, one that is outside but on its way back would be turned round again.
        if (t.bouncesAtTheScreensEdges.horizontally && ((sx < left && vx < 0) || (sx > right && vx > 0))) {
            p.directionX = -p.directionX;
            p.speed *= t.bounciness;
        }
        // Both parts of the vertical motion are reversed and damped. With effect scale 1,
        // bounciness 0.5, a directed 100 downwards and a fall of 50, the next velocity is 75
        // upwards. Damping speed also slows the sideways motion, as both axes share it.
        if (t.bouncesAtTheScreensEdges.vertically && ((sy < top && vy < 0) || (sy > bottom && vy > 0))) {
            p.directionY = -p.directionY;
            p.speed *= t.bounciness;
            p.fall = -p.fall * t.bounciness;
        }
        if (t.removedOutsideTheScreen) {
            const float half =
                std::max(t.imageSize.width, t.imageSize.height) * p.scale * p.effectScale / 2;
            if (sx + half < left || sx - half > right || sy + half < top || sy - half > bottom)
                p.ageFrames = -1;  // marks it for removal below
        }
    }
    // Removal waits until the loop is over, because erasing inside it would invalidate the
    // iteration.
    std::erase_if(particles_, [](const Particle& p) {
        return p.ageFrames < 0 || p.ageMs() + kTimeSlack >= p.type->properties.lifeTime;
    });
}

void Emitter::releaseDue(std::mt19937& random) {
    if (!running_) return;
    if (loops && !oneShot_ && !attachments_.empty()) {
        double cycle = 0;
        for (const auto& a : attachments_) cycle = std::max(cycle, a.delay + a.emissionTime);
        // The cycle lasts until the latest attachment ends: delay 500 plus emission 1000 restarts
        // at 1500 ms. Rewinding before the loop below lets the new cycle release its first
        // particles in this same frame.
        if (cycle > 0 && clockMs() + kTimeSlack >= cycle) {
            clockFrames_ = 0;
            for (auto& a : attachments_) a.released = 0, a.done = false;
        }
    }
    for (auto& a : attachments_) {
        if (a.done) continue;
        const double e = clockMs() - a.delay;
        if (e + kTimeSlack < 0) continue;
        // For a one-shot the rate is read as a particle count and released at once when the delay
        // has passed; emissionTime plays no part.
        if (oneShot_) {
            release(a.type, static_cast<int>(std::lround(a.rate)), random);
            a.done = true;
            continue;
        }
        // The first particle goes at once, then one every 1000 / rate ms while the emission lasts.
        const int total = static_cast<int>(std::ceil(a.rate * a.emissionTime / 1000.0 - kTimeSlack));
        // At rate 10 for 1000 ms the total is 10: time 0 owes 1, time 250 owes floor(2.5) + 1 = 3,
        // and time 900 owes the tenth. Only the difference from those already released goes out,
        // so long frames catch up. The slack keeps rounding from delaying a particle by a frame or
        // adding an eleventh.
        const int due = std::min(total, static_cast<int>(std::floor(e * a.rate / 1000.0 + kTimeSlack)) + 1);
        release(a.type, due - a.released, random);
        a.released = std::max(a.released, due);
        if (a.released >= total) a.done = true;
    }
}

void Emitter::release(const std::shared_ptr<ParticleType>& type, int count, std::mt19937& random) {
    if (count <= 0 || !type) return;
    const ParticleProperties& t = type->properties;
    // The geometric mean of both scales gives one size factor: 4 by 1 yields 2, and a mirrored
    // emitter counts as unmirrored. Each particle keeps the value it was born with.
    const float effectScale = std::sqrt(std::fabs(xScale * yScale));
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.type = type;
        p.originX = x, p.originY = y;
        p.x = x, p.y = y;
        if (t.emissionShape == kEmitFromRing) {
            float ox, oy;
            heading(vary(random, 360), ox, oy);
            p.x += ox * t.emissionRadius * effectScale;
            p.y += oy * t.emissionRadius * effectScale;
        }
        const float base = t.usesTheEmitterRotation ? rotation : 0.0f;
        // The spread is centred on the base heading: a spread of 90 around 0 gives headings from
        // -45 up to 45.
        heading(base + vary(random, t.directionSpread) - t.directionSpread / 2, p.directionX, p.directionY);
        p.speed = t.startSpeed + vary(random, t.speedVariation);
        p.alpha = clamp01(t.startAlpha + vary(random, t.alphaVariation));
        p.scale = std::max(0.0f, t.startScale + vary(random, t.scaleVariation));
        if (t.maximumScale) p.scale = std::min(p.scale, *t.maximumScale);
        p.rotation = vary(random, t.rotationVariation);
        if (t.facesTheEmitter && (p.x != x || p.y != y)) p.rotation = angleOf(x - p.x, y - p.y);
        p.effectScale = effectScale;
        p.startColour = t.startColour;
        particles_.push_back(std::move(p));
    }
}

void Emitter::draw(DrawContext& ctx, const Affine& world, float alpha) {
    if (showsMarker) {
        if (!marker_ && Runtime::exists()) marker_ = rt().makeTexture(markerBitmap());
        if (marker_) {
            const float s = kMarkerSize;
            ctx.drawTexture(*marker_, 0, 0, s, s, -s / 2, -s / 2, s, s, world, Color{}, alpha);
        }
    }
    if (particles_.empty()) return;
    // Particles live in the group's coordinates, not the emitter's.
    const Affine group = groupTransform(*this);
    // Where the backend cannot subtract, the loop below multiplies by the complement instead.
    const bool subtracts = ctx.backend().supportsBlend(Blend::Subtract);
    const float devicePixels = rt().fit().factor;
    for (auto& p : particles_) {
        const ParticleProperties& t = p.type->properties;
        Blend blend = t.blending;
        Color colour = p.colour();
        const float w = t.imageSize.width * p.scale * p.effectScale;
        const float h = t.imageSize.height * p.scale * p.effectScale;
        const float cs = std::cos(radians(p.rotation)), sn = std::sin(radians(p.rotation));
        const Affine at = group * Affine{cs, sn, -sn, cs, p.x, p.y};
        // The length of the transform's x axis is its scale whatever the rotation. A 20 unit
        // particle in a group scaled by 1.5, at factor 2, covers 60 device pixels.
        const float across = std::max(w, h) * std::hypot(at.a, at.b) * devicePixels;
        const Texture* texture = nullptr;
        if (blend == Blend::Subtract && !subtracts) {
            const auto& look = p.type->multipliedLook();
            texture = look.texture.across(across);
            blend = Blend::Multiply;
            // A white shape takes the complement of its tint, so (1, 0.25, 0) becomes (0, 0.75,
            // 1). A coloured picture already holds its complement and is drawn without the
            // particle's colour.
            colour = look.tinted ? Color{1 - colour.r, 1 - colour.g, 1 - colour.b, 1} : Color{};
        } else {
            texture = p.type->texture().across(across);
        }
        if (!texture) continue;
        ctx.drawTexture(*texture, 0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()),
                        -w / 2, -h / 2, w, h, at, colour, alpha * p.alpha, blend);
    }
}

void Emitter::onRemoved() {
    // Everything is dropped here because callers may still hold the emitter; it then reports that
    // it is not emitting and has nothing left to release.
    particles_.clear();
    attachments_.clear();
    sound_.reset();
    soundDue_ = false;
    running_ = false;
    marker_.reset();
}

// ---- ParticleSystem ----

std::shared_ptr<Emitter> ParticleSystem::createEmitter(const std::string& name, float x, float y, float rotation,
                                                       bool showsMarker, bool loops) {
    // Names stay unique: an earlier emitter of this name is taken off the stage, with its
    // particles, before the new one is entered.
    std::erase_if(emitters_, [&name](const NamedEmitter& n) {
        if (n.name != name) return false;
        if (auto old = n.emitter.get()) old->removeSelf();
        return true;
    });
    auto e = std::make_shared<Emitter>();
    e->name = name;
    e->x = x, e->y = y, e->rotation = rotation;
    e->showsMarker = showsMarker;
    e->loops = loops;
    if (Runtime::exists()) rt().stage().insert(e);
    emitters_.push_back(NamedEmitter{name, e});
    return e;
}

std::shared_ptr<Emitter> ParticleSystem::emitter(const std::string& name) const {
    for (const auto& n : emitters_)
        if (n.name == name) return n.emitter.get();
    return nullptr;
}

std::shared_ptr<ParticleType> ParticleSystem::type(const std::string& name) const {
    for (const auto& t : types_)
        if (t->name == name) return t;
    return nullptr;
}

void ParticleSystem::createParticleType(const std::string& name, const ParticleProperties& properties) {
    // Remaking a type keeps the object, so emitters it is attached to take the new table.
    auto t = type(name);
    if (!t) {
        t = std::make_shared<ParticleType>();
        t->name = name;
        types_.push_back(t);
    }
    // Must precede the loading below, which reads the image name from these properties. With an
    // unchanged name the cached textures are kept.
    t->properties = properties;
    // The picture it will be drawn with is made now, not at its first burst.
    if (properties.blending == Blend::Subtract && !rt().backend().supportsBlend(Blend::Subtract))
        t->multipliedLook();
    else
        t->texture();
}

ParticleProperties* ParticleSystem::typeProperties(const std::string& name) {
    auto t = type(name);
    // The pointer leads into the live type, so edits act at once and a changed image is loaded at
    // the next draw. It must not be kept beyond cleanUp, which lets go of the types.
    return t ? &t->properties : nullptr;
}

bool ParticleSystem::attachParticleType(const std::string& emitterName, const std::string& typeName, float rate,
                                        double emissionTimeMs, double delayMs) {
    auto e = emitter(emitterName);
    auto t = type(typeName);
    if (!e || !t) return false;
    Emitter::Attachment a;
    a.type = t;
    // Negative, infinite and NaN values all become 0. A rate of 0 gives a total of 0, so a started
    // attachment is done without releasing anything once its delay has passed.
    a.rate = std::max(0.0f, finiteOrZero(rate));
    a.emissionTime = std::max(0.0f, finiteOrZero(emissionTimeMs));
    a.delay = std::max(0.0f, finiteOrZero(delayMs));
    e->attachments_.push_back(a);
    return true;
}

bool ParticleSystem::setEmitterScale(const std::string& emitterName, float scale) {
    auto e = emitter(emitterName);
    if (!e) return false;
    e->xScale = e->yScale = scale;
    return true;
}

bool ParticleSystem::setEmitterSound(const std::string& emitterName, int soundId, double delayMs,
                                     SoundOptions options) {
    auto e = emitter(emitterName);
    if (!e) return false;
    e->sound_ = Emitter::EmitterSound{soundId, std::max(0.0f, finiteOrZero(delayMs)), options};
    return true;
}

bool ParticleSystem::startEmitter(const std::string& emitterName, bool oneShot) {
    auto e = emitter(emitterName);
    if (!e) return false;
    e->start(oneShot);
    return true;
}

bool ParticleSystem::stopEmitter(const std::string& emitterName) {
    auto e = emitter(emitterName);
    if (!e) return false;
    e->stop();
    return true;
}

void ParticleSystem::forgetRemovedEmitters() {
    std::erase_if(emitters_, [](const NamedEmitter& n) { return !n.emitter; });
}

void ParticleSystem::update() {
    forgetRemovedEmitters();
    if (emitters_.empty()) return;
    // The fit is read once, so all emitters use the same screen edges in a frame. They also share
    // one random generator, so their order affects what each draws from it.
    const Fit fit = rt().fit();
    for (const auto& n : emitters_)
        if (auto e = n.emitter.get()) e->advance(random_, fit);
}

void ParticleSystem::cleanUp() {
    // The list is moved out first, so that anything reached through removeSelf finds an empty
    // system instead of changing the list being walked.
    auto emitters = std::move(emitters_);
    emitters_.clear();
    for (const auto& n : emitters)
        if (auto e = n.emitter.get()) e->removeSelf();
    types_.clear();
}

std::size_t ParticleSystem::emitterCount() const {
    // Emitters removed since the last update are still listed, so they are filtered out here.
    return static_cast<std::size_t>(
        std::count_if(emitters_.begin(), emitters_.end(), [](const NamedEmitter& n) { return bool(n.emitter); }));
}

std::size_t ParticleSystem::particleCount() const {
    std::size_t count = 0;
    for (const auto& n : emitters_)
        if (auto e = n.emitter.get()) count += e->particles().size();
    return count;
}

// The seed is the clock in whole seconds. Going through a 64-bit integer matters: a double too
// large for 32 bits cannot be converted directly with a defined result, whereas the integer simply
// wraps.
ParticleSystem::ParticleSystem() : ParticleSystem(static_cast<std::uint32_t>(static_cast<std::int64_t>(rt().clockSeconds()))) {}

ParticleSystem& particles() { return rt().service<ParticleSystem>(); }

}  // namespace eng
